// A level played through the pointer feed from device events, as a window plays it, recorded
// as it goes; the recording replayed by the scenario runner on a fresh host and a fresh profile
// folder ends in the same state and the same step hash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/record/pointer_feed.h"
#include "app/record/script_recorder.h"
#include "engine/profile_store.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/rect_transform.h"
#include "tests/board/headless_game.h"
#include "tests/support/temp_folder.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/scenario/step_hash.h"

namespace mf {
namespace {

using Json = nlohmann::json;
using test::TempFolder;

// The game on a host, with its profile in a folder and its step hash watching from the start.
struct Game {
    explicit Game(uint64_t seed) : host(scenes, HeadlessOptions{.seed = seed}) {
        // A fresh process: the push start-up runs again.
        FireBaseRemote::ResetProcessState();
        EXPECT_TRUE(profile.persistent) << profile.warning;
        host.world().services().Provide<KeyValueStore>(profile.store.get());
        host.world().services().Provide<SceneContent>(&test::ShippedContent());
    }
    KeyValueStore& store() { return *profile.store; }
    // The state as the runner dumps it, without the ad requests and analytics events: whoever
    // took them last (the recorder, or an earlier dump) decides which show.
    Json State() {
        std::ostringstream ignored;
        ScenarioRunner runner(host, store(), ignored);
        Json dump = Json::parse(runner.Dump());
        dump.erase("ads");
        dump.erase("analytics");
        return dump;
    }

    TempFolder folder;
    ProfileStore::Opened profile = ProfileStore::Open(folder.path());
    SceneRegistry scenes = [] {
        SceneRegistry registry;
        RegisterScenes(registry);
        return registry;
    }();
    HeadlessHost host;
    StepHash hash{host.world()};
};

// A player at the window: device events go to the feed, every frame is recorded.
class Player {
public:
    explicit Player(Game& game) : game_(game), recorder_(script_) {
        feed_.set_sink(&recorder_);
        recorder_.Begin(
            {.made_by = "a test", .seed = 7, .screen = {1080, 1920}, .profile = &game.store()});
        Resize({1080, 1920});
    }

    void Resize(Vec2 pixels) {
        game_.host.SetScreenSize(pixels);
        feed_.SetScreenSize(pixels);
        recorder_.ScreenChanged(pixels);
    }
    // One frame, exactly as the window steps it.
    void Frame() {
        feed_.Apply(game_.host.input());
        game_.host.StepFrame();
        std::vector<ScriptedAdSdk::Request> asked = game_.host.ads().TakeRequests();
        requests_.insert(requests_.end(), asked.begin(), asked.end());
        recorder_.AfterFrame(asked);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Until every event has had its frame, and one more.
    void Settle() {
        while (!feed_.idle()) Frame();
        Frame();
    }
    // A quick click: down and up between two frames.
    void Click(const std::string& button) {
        const Vec2 at = ButtonCentre(button);
        feed_.Down(at);
        feed_.Up(at);
        Settle();
    }
    PointerFeed& feed() { return feed_; }
    ScriptRecorder& recorder() { return recorder_; }
    std::string script() const { return script_.str(); }
    const std::vector<ScriptedAdSdk::Request>& requests() const { return requests_; }

    Vec2 ButtonCentre(const std::string& name) {
        for (Button* button : game_.host.world().FindComponents<Button>()) {
            if (button->object().name() != name) continue;
            const Rect rect = button->object().GetComponent<RectTransform>()->ScreenRect();
            return (rect.min + rect.max) * 0.5f;
        }
        ADD_FAILURE() << "no visible button " << name;
        return {};
    }
    Vec2 OnScreen(Vec3 world) {
        const Vec3 at = Camera::main(game_.host.world())->WorldToScreenPoint(world);
        return {at.x, at.y};
    }

private:
    Game& game_;
    PointerFeed feed_;
    std::ostringstream script_;
    ScriptRecorder recorder_;
    std::vector<ScriptedAdSdk::Request> requests_;
};

// The middle of the collider a unit is picked up by.
Vec3 Middle(const Ally& unit) {
    for (std::size_t i = 0; i < unit.object().component_count(); ++i) {
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&unit.object().component(i)))
            return unit.object().transform().TransformPoint(capsule->shape.center);
        if (auto* box = dynamic_cast<const BoxCollider*>(&unit.object().component(i)))
            return unit.object().transform().TransformPoint(box->shape.center);
        if (auto* sphere = dynamic_cast<const SphereCollider*>(&unit.object().component(i)))
            return unit.object().transform().TransformPoint(sphere->shape.center);
    }
    return unit.transform().position();
}

LevelControl& Level() {
    return *LevelControl::instance;
}

int CellOf(const Ally& ally) {
    return Level().grid->IndexOf(ally.grid.get());
}

// The first two allies of one kind and tier, apart from `not_on`.
std::pair<Ally*, Ally*> Twins() {
    std::vector<Ally*> allies;
    for (const Ref<Ally>& ally : Level().allies)
        if (ally) allies.push_back(ally.get());
    for (Ally* a : allies)
        for (Ally* b : allies)
            if (a != b && a->animalType == b->animalType && a->evolution == b->evolution)
                return {a, b};
    return {nullptr, nullptr};
}

// Frames the written part of a script steps: one a pointer line, N a `frames N`.
int64_t WrittenFrames(const std::string& script) {
    int64_t frames = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("press ", 0) == 0 || line.rfind("move ", 0) == 0 || line == "release")
            ++frames;
        if (line.rfind("frames ", 0) == 0) frames += std::stoll(line.substr(7));
    }
    return frames;
}

struct Replayed {
    int status = -1;
    std::string err;
    Json state;
    uint64_t hash = 0;
    int64_t steps = 0;
    std::vector<ScriptedAdSdk::Request> requests;
    std::vector<std::string> sounds;  // "clip@frame"
};

std::vector<std::string> Sounds(const RecordedAudio& audio) {
    std::vector<std::string> sounds;
    for (const RecordedAudio::Played& played : audio.played())
        sounds.push_back(std::string(played.clip) + "@" + std::to_string(played.frame));
    return sounds;
}

// On a fresh host seeded otherwise and a fresh profile folder, as `mergefield-sim run` plays it.
// One host at a time: the scene's singletons belong to the scene last loaded.
Replayed Replay(const std::string& script) {
    Game game(1);
    std::ostringstream out, err;
    ScenarioRunner runner(game.host, game.store(), out);
    std::istringstream in(script);
    Replayed replayed;
    replayed.status = runner.Run(in, "recorded.txt", err);
    replayed.err = err.str();
    replayed.state = game.State();
    replayed.hash = game.hash.value();
    replayed.steps = game.hash.steps();
    replayed.requests = game.host.ads().requests();
    replayed.sounds = Sounds(game.host.audio());
    return replayed;
}

bool SameRequests(const std::vector<ScriptedAdSdk::Request>& a,
                  const std::vector<ScriptedAdSdk::Request>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].where != b[i].where || a[i].answered != b[i].answered)
            return false;
    return true;
}

TEST(RecordReplay, ALevelPlayedThroughTheFeedReplaysToTheSameStateAndHash) {
    std::string script, killed_here;
    Replayed recorded;
    int64_t recorded_frames = 0;
    {
        Game game(7);
        game.store().SetInt("coin", 100);
        game.store().SetInt("level_unlock", 2);
        game.store().SetString("current_team", test::TeamOf({test::Animal(0, 2)}));
        std::string error;
        ASSERT_TRUE(game.store().Commit(error)) << error;

        Player player(game);
        player.Frames(3);  // the level loads, its units join
        player.Click("buy_animal");
        player.Frames(2);

        // Drag the bought animal onto its twin: moves that come several to a frame, and a lift
        // away from the last of them.
        auto [from, onto] = Twins();
        ASSERT_TRUE(from && onto) << player.script();
        const int target = CellOf(*onto);
        const Vec2 start = player.OnScreen(Middle(*from));
        const Vec2 end = player.OnScreen(Level().grid->Cell(target)->transform().position());
        player.feed().Down(start);
        player.Frame();
        for (int i = 1; i <= 8; ++i) {
            player.feed().Move(start + (end - start) * (i / 10.0f));
            if (i % 2 == 0) player.Frame();
        }
        player.feed().Up(end);
        player.Settle();
        const Json merged = game.State()["level"]["allies"];
        ASSERT_EQ(merged.size(), 1u) << merged.dump();
        EXPECT_EQ(merged[0]["tier"], "e2");
        // The first e2 is a tier never reached: its screen covers the board until closed,
        // once it has popped to full size.
        player.Frames(15);
        player.Click("btn_new_level_ok");

        // A rewarded video, watched to its end.
        game.host.ads().ScriptRewarded(true);
        player.Click("buy_human_ads");
        player.Frames(2);
        ASSERT_EQ(game.State()["level"]["allies"].size(), 2u);

        // The window is resized before the battle: the buttons move with the interface.
        player.Resize({540, 960});
        player.Frames(1);
        player.Click("btn_start");
        for (int frame = 0; Level().winstatus == winstatus::none; ++frame) {
            ASSERT_LT(frame, 120 * 60) << "the battle is decided within two minutes";
            player.Frame();
            if (frame == 200) killed_here = player.script();
        }
        player.Frames(90);  // the end screen opens
        player.recorder().Finish();
        script = player.script();
        recorded_frames = player.recorder().frames();
        recorded.state = game.State();
        recorded.hash = game.hash.value();
        recorded.steps = game.hash.steps();
        recorded.requests = player.requests();
        recorded.sounds = Sounds(game.host.audio());
    }
    ASSERT_NE(recorded.state["level"]["winstatus"], "none");

    // The lines a session is written in, each where it belongs.
    for (const char* line : {"\nseed 7\n", "\nscreen 1080 1920\n", "\nstore int coin 100\n",
                             "\nscreen 540 960\n", "\nad rewarded complete\nrelease\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << " in\n" << script;
    EXPECT_LT(script.find("\nstore int level_unlock 2\n"), script.find("\nframes 3\n"));
    EXPECT_NE(
        script.find("# end of the recording: " + std::to_string(recorded_frames) + " frames\n"),
        std::string::npos);
    EXPECT_EQ(WrittenFrames(script), recorded_frames);

    const Replayed replayed = Replay(script);
    ASSERT_EQ(replayed.status, 0) << replayed.err << script;
    EXPECT_EQ(replayed.state, recorded.state);
    EXPECT_EQ(replayed.hash, recorded.hash);
    EXPECT_EQ(replayed.steps, recorded.steps);
    EXPECT_GT(replayed.steps, 100);
    EXPECT_TRUE(SameRequests(replayed.requests, recorded.requests));
    EXPECT_EQ(replayed.sounds, recorded.sounds);
    EXPECT_FALSE(recorded.sounds.empty());

    // A window killed mid-battle leaves a script that plays up to a second before it.
    const Replayed cut = Replay(killed_here);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.state["frame"], WrittenFrames(killed_here));
    EXPECT_GE(WrittenFrames(killed_here), 3 + 200 - ScriptRecorder::kDefaultIdleRunFrames);
}

}  // namespace
}  // namespace mf
