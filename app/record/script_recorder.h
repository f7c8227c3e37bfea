#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "app/record/pointer_feed.h"
#include "engine/doubles/scripted_ad_sdk.h"
#include "platform/key_value_store.h"
#include "platform/math.h"

namespace mf {

// What a recording starts from.
struct RecordingStart {
    // What made it, for the header: "mergefield --record session.txt".
    std::string_view made_by = "mergefield --record";
    // The seed the game's random numbers were made with.
    uint64_t seed = 1;
    // The screen's size in pixels (a window's drawable area) as the first frame shows it.
    Vec2 screen{1080, 1920};
    // The profile as the game starts from it, before the scene boots; nullptr writes none.
    const KeyValueStore* profile = nullptr;
};

// Writes a session of play as a scenario script that `mergefield-sim run` replays to the same
// state and step hash (see docs/scenarios.md, "Recordings"). In order: a header comment,
// `seed`, `screen`, the starting profile as `store` lines, then one line for every frame with a
// pointer transition (`press X Y`, `move X Y`, `release`), `frames N` for runs of frames
// without one, `screen W H` where the size changes, and each ad request's outcome
// (`ad rewarded complete|fail`, `ad interstitial shown|none`) just before the line of the
// frame that made the request. Points are written as the shortest text that reads back as the
// same float, so whole pixels stay whole.
//
// Every line is flushed as it is written, and a run of frames without a transition is written
// at the latest every `idle_run_frames` frames, so a window that is killed leaves a script
// that replays what it played up to then. Finish (or the destructor) writes the rest.
//
// Per frame, in this order: ScreenChanged (when the size may have changed), BeforeFrame with
// the feed's step (or let the feed call it as its sink), the host's step, AfterFrame with the
// ad requests the frame made. The stream must outlive the recorder.
class ScriptRecorder final : public FeedSink {
public:
    // About a second of frames at 60 fps.
    static constexpr int64_t kDefaultIdleRunFrames = 60;

    explicit ScriptRecorder(std::ostream& out, int64_t idle_run_frames = kDefaultIdleRunFrames);
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder() override;

    // Writes the header, the seed, the screen and the profile; once, before the first frame.
    void Begin(const RecordingStart& start);
    // The screen's size from the next frame on; a line only when it differs from the last.
    // Sizes under a pixel are ignored, as the runtime ignores them (a minimised window).
    void ScreenChanged(Vec2 pixels);
    // The pointer's transition for the frame about to be stepped.
    void BeforeFrame(const FeedStep& step);
    void OnFeedStep(const FeedStep& step) override { BeforeFrame(step); }
    // After the frame has stepped: the ad requests it made (`host.ads().TakeRequests()`).
    void AfterFrame(std::span<const ScriptedAdSdk::Request> requests);
    // Writes the trailing frames and a closing comment; later calls do nothing.
    void Finish();

    // Frames recorded so far.
    int64_t frames() const { return frames_; }
    // False once a write failed (the disk is full, the file went away); logged once.
    bool ok() const { return !failed_; }

private:
    void Line(std::string_view text);
    void WriteIdleRun();
    void WriteProfile(const KeyValueStore& profile);
    void WriteScreen(Vec2 pixels);

    std::ostream& out_;
    int64_t idle_run_frames_;
    bool begun_ = false;
    bool finished_ = false;
    bool frame_open_ = false;
    bool failed_ = false;
    FeedStep step_;
    int64_t idle_ = 0;  // frames stepped without a transition, not yet written
    int64_t frames_ = 0;
    Vec2 screen_{};
};

}  // namespace mf
