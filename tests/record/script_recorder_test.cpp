/*
 * Drives a script recorder with hand-made frames, ad requests, screen sizes and profiles, and
 * compares the text it writes. Begin writes the head of the script, then each frame is a
 * BeforeFrame with its pointer step and an AfterFrame with the ads asked for, and Finish closes
 * the text. Frames without a transition are gathered into runs, so much of the checking is about
 * what ends a run and in which order the lines then come. The starting profile is also replayed
 * through the scenario runner into an empty store.
 */
#include "app/record/script_recorder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/scene_registry.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Kind = FeedStep::Kind;
using Request = ScriptedAdSdk::Request;

// Gives the host a scene to register; the replay test expects that it is not started.
void EmptyScene(World&) {}

// Compared character for character, including the "test" passed as `made_by`, so a change to the
// recorder's opening text must be made here too.
constexpr const char* kHeader =
    "# A session of mergefield, recorded by test.\n"
    "# Replay it headless on a throw-away profile: mergefield-sim run FILE --memory --hash\n"
    "# (or --data-dir on a fresh folder; the store lines set the profile it started from).\n";

// A recorder into a string, begun on seed 7 and a 540 x 960 screen with no profile.
struct Recording {
    explicit Recording(int64_t idle_run_frames = ScriptRecorder::kDefaultIdleRunFrames)
        : recorder(text, idle_run_frames) {
        recorder.Begin({.made_by = "test", .seed = 7, .screen = {540, 960}});
    }
    // The default step has no transition and counts towards a run of idle frames. Requests come
    // after the step because they are known only once the frame has run.
    void Frame(FeedStep step = {}, std::vector<Request> requests = {}) {
        recorder.BeforeFrame(step);
        recorder.AfterFrame(requests);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // What was written after the header, seed and screen lines.
    std::string Body() const {
        std::string all = text.str();
        const std::string start = std::string(kHeader) + "seed 7\nscreen 540 960\n";
        EXPECT_EQ(all.substr(0, start.size()), start);
        // The min keeps substr from throwing when the text is shorter than the expected start; the
        // failed comparison above then reports it.
        return all.substr(std::min(start.size(), all.size()));
    }

    // Declared before the recorder, which is constructed on it and writes to it.
    std::ostringstream text;
    ScriptRecorder recorder;
};

TEST(ScriptRecorder, WritesALineForEachTransitionAndOneForEachRunOfFramesWithout) {
    Recording rec;
    rec.Frames(2);
    rec.Frame({Kind::Press, {10.5f, 20}});
    // Coordinates are written without float noise: 0.1f comes out as 0.1. A release is written
    // without its position.
    rec.Frame({Kind::Move, {0.1f, 1919.75f}});
    rec.Frame({Kind::Move, {33, 44}});
    rec.Frame({Kind::Release, {33, 44}});
    rec.Frames(3);
    EXPECT_EQ(rec.Body(), "frames 2\npress 10.5 20\nmove 0.1 1919.75\nmove 33 44\nrelease\n")
        << "the trailing run waits for a frame with a transition, or the end";
    rec.recorder.Finish();
    // A second Finish must add neither another run nor another end line.
    rec.recorder.Finish();
    EXPECT_EQ(rec.Body(),
              "frames 2\npress 10.5 20\nmove 0.1 1919.75\nmove 33 44\nrelease\nframes 3\n"
              "# end of the recording: 9 frames\n");
    EXPECT_EQ(rec.recorder.frames(), 9);
}

TEST(ScriptRecorder, AnAdOutcomeLandsJustBeforeTheLineOfTheFrameThatAskedForIt) {
    using K = ScriptedAdSdk::Kind;
    // The third value is the outcome, written as complete or fail for a video and as shown or none
    // for an interstitial.
    const Request complete{K::Rewarded, "buy_animal_start", true, true, K::Rewarded};
    const Request failed{K::Rewarded, "buy_human_start", false, true, K::Rewarded};
    const Request shown{K::Interstitial, {}, true, true, K::Interstitial};
    const Request none{K::Interstitial, {}, false, true, K::Interstitial};
    const Request banner{K::Banner, {}, true};
    // Nothing was loaded: the request failed without a show, and replays so without a line.
    const Request unshown{K::Rewarded, "buy_animal_start", false};
    // No video loaded, so an interstitial stood in: its outcome is the one to script.
    const Request backup{K::Rewarded, "buy_ally_in_battle", true, true, K::Interstitial};
    struct Case {
        const char* name;
        FeedStep step;
        std::vector<Request> requests;
        const char* body;  // two idle frames, the frame, two more, the end
    };
    // An outcome line ends the idle run before it but is not a frame. In the second case 2 idle
    // frames are written, then the outcome, then the asking frame joins the 2 after it as `frames
    // 3`.
    const Case cases[] = {
        {"on the release of a click",
         {Kind::Release, {5, 5}},
         {complete},
         "frames 2\nad rewarded complete\nrelease\nframes 2\n"},
        {"in a frame without a transition, which starts the next run",
         {},
         {failed},
         "frames 2\nad rewarded fail\nframes 3\n"},
        {"several in one frame, in the order asked",
         {Kind::Press, {1, 2}},
         {shown, banner, none, complete},
         "frames 2\nad interstitial shown\nad interstitial none\nad rewarded complete\n"
         "press 1 2\nframes 2\n"},
        {"a banner has no outcome to write", {}, {banner}, "frames 5\n"},
        {"a request that reached no show has none either", {}, {unshown}, "frames 5\n"},
        {"a backup interstitial is written as the interstitial it was",
         {Kind::Release, {5, 5}},
         {backup},
         "frames 2\nad interstitial shown\nrelease\nframes 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec;
        rec.Frames(2);
        rec.Frame(c.step, c.requests);
        rec.Frames(2);
        rec.recorder.Finish();
        EXPECT_EQ(rec.Body(), std::string(c.body) + "# end of the recording: 5 frames\n");
    }
}

TEST(ScriptRecorder, AScreenLineComesWhereTheSizeChangesAndOnlyThen) {
    Recording rec;
    rec.Frames(2);
    // An unchanged size does not even split the run: 2 + 1 frames come out as `frames 3`.
    rec.recorder.ScreenChanged({540, 960});  // as it was
    rec.Frames(1);
    rec.recorder.ScreenChanged({1280.5f, 720});
    rec.recorder.ScreenChanged({0, 0});  // minimised: the size stays
    rec.Frame({Kind::Press, {1, 1}});
    // Had the zero size been stored, this would count as a change and write a second screen line.
    rec.recorder.ScreenChanged({1280.5f, 720});
    rec.Frames(1);
    rec.recorder.Finish();
    EXPECT_EQ(rec.Body(),
              "frames 3\nscreen 1280.5 720\npress 1 1\nframes 1\n"
              "# end of the recording: 5 frames\n");
}

TEST(ScriptRecorder, AKilledSessionLeavesEveryFrameButTheLastFewWritten) {
    Recording rec(60);
    // 150 frames fill two runs of 60; the other 30 are still held back and would be lost if the
    // session ended here. The press below forces them out ahead of its own line.
    rec.Frames(150);
    EXPECT_EQ(rec.Body(), "frames 60\nframes 60\n") << "written as play goes, not at the end";
    rec.Frame({Kind::Press, {3, 4}});
    EXPECT_EQ(rec.Body(), "frames 60\nframes 60\nframes 30\npress 3 4\n");
}

TEST(ScriptRecorder, AFailedWriteIsReportedAndNothingElseHappens) {
    // A stream without a buffer is in a failed state from the start, so every write to it fails.
    std::ostream broken(nullptr);
    ScriptRecorder recorder(broken);
    recorder.Begin({});
    recorder.BeforeFrame({Kind::Press, {1, 1}});
    recorder.AfterFrame({});
    recorder.Finish();
    EXPECT_FALSE(recorder.ok());
    // Frames are still counted, so a broken output does not disturb the caller's loop.
    EXPECT_EQ(recorder.frames(), 1);
}

// Begin alone writes the stored values, so no frame is needed to see them.
std::string ProfileLines(const KeyValueStore& profile) {
    std::ostringstream text;
    ScriptRecorder recorder(text);
    recorder.Begin({.made_by = "test", .seed = 7, .screen = {540, 960}, .profile = &profile});
    return text.str();
}

TEST(ScriptRecorder, TheStartingProfileReplaysIntoAFreshStore) {
    MemoryStore profile;
    profile.SetInt("coin", 300);
    profile.SetInt("level_unlock", 6);
    profile.SetInt("ads_count", 2);
    profile.SetString("current_team", R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})");
    profile.SetString("Notification.LanguageCode", " en\tx");  // inner spaces are kept
    const std::string script = ProfileLines(profile);

    SceneRegistry scenes;
    scenes.Register(0, "empty", EmptyScene);
    HeadlessHost host(scenes);
    MemoryStore fresh;
    std::ostringstream out, err;
    ScenarioRunner runner(host, fresh, out);
    std::istringstream in(script);
    ASSERT_EQ(runner.Run(in, "recorded.txt", err), 0) << err.str() << script;
    // The host was made without a seed, so the 7 comes from the script.
    EXPECT_EQ(host.world().random().seed(), 7u);
    EXPECT_FALSE(host.booted()) << "nothing before the first frame starts the scene";
    // Compares the complete contents, so a key lost, added or altered on the way fails.
    EXPECT_EQ(fresh.Entries(), profile.Entries()) << script;
}

TEST(ScriptRecorder, AStoredValueTheRunnerWouldRefuseIsLeftOutSayingWhy) {
    struct Case {
        const char* key;
        bool is_int;
        int32_t number;
        const char* text;
        const char* comment;
    };
    // Some expected comments stop partway through the message, as they are searched for as
    // substrings.
    const Case cases[] = {
        {"not_a_key", true, 1, "",
         "# not replayed: the stored not_a_key (\"not_a_key\" is not a key"},
        // The key's line break is shown escaped in the message, as every echoed text is.
        {"two\nlines", true, 1, "", "# not replayed: the stored two lines (\"two\\nlines\" is not"},
        {"coin", true, -5, "", "# not replayed: the stored coin (coin cannot be negative)\n"},
        {"music", false, 0, "on", "# not replayed: the stored music (music holds an integer, not"},
        {"current_team", false, 0, "a # b",
         "# not replayed: the stored current_team (it holds a '#')\n"},
        {"current_team", false, 0, "a\nb", "(it holds a line break)\n"},
        {"current_team", false, 0, "ab ", "(it ends in a space)\n"},
        {"current_team", false, 0, "ab\r", "(it ends in a space)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        MemoryStore profile;
        // `is_int` picks which of `number` and `text` is stored; the other is ignored.
        if (c.is_int)
            profile.SetInt(c.key, c.number);
        else
            profile.SetString(c.key, c.text);
        const std::string script = ProfileLines(profile);
        EXPECT_NE(script.find(c.comment), std::string::npos) << script;
        // The profile holds this one value, so no store line at all may appear.
        EXPECT_EQ(script.find("\nstore "), std::string::npos) << script;
        // Searching back from size - 2 skips the final newline and finds the start of the last
        // line; 16 is the length of the expected prefix. A line break leaking from a key or value
        // would leave a last line that begins otherwise.
        EXPECT_EQ(script.substr(script.rfind('\n', script.size() - 2) + 1, 16), "# not replayed: ")
            << "one line:\n"
            << script;
    }
}

}  // namespace
}  // namespace mf
