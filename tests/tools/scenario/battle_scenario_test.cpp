// The runner's commands for playing levels out, on the real game scene: until, the checked
// drag, the units' positions and phases in the dump, and the step hash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/memory_store.h"
#include "platform/input.h"
#include "scene/game_scene.h"
#include "screens/popup.h"
#include "tests/board/headless_game.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/scenario/step_hash.h"

namespace mf {
namespace {

using Json = nlohmann::json;
using test::Animal;
using test::Human;
using test::TeamOf;

SceneRegistry GameScenes() {
    SceneRegistry scenes;
    RegisterScenes(scenes);
    return scenes;
}

// One host over a fresh profile that several scripts play on in turn, so that a test can
// reach into the scene between them; the step hash watches from the start.
class GameRun {
public:
    explicit GameRun(uint64_t seed = 7) : host_(scenes_, HeadlessOptions{.seed = seed}) {
        // A fresh process: the push start-up runs again.
        FireBaseRemote::ResetProcessState();
        host_.world().services().Provide<KeyValueStore>(&store);
        host_.world().services().Provide<SceneContent>(&test::ShippedContent());
    }

    // The run's status; the error lines gather in err().
    int Play(const std::string& script) {
        std::istringstream in(script);
        return runner_.Run(in, "play.txt", err_);
    }
    std::vector<Json> Dumps() const {
        std::vector<Json> dumps;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }
    Json LastDump() const { return Dumps().back(); }
    std::string err() const { return err_.str(); }
    World& world() { return host_.world(); }
    const StepHash& hash() const { return hash_; }

    MemoryStore store;

private:
    SceneRegistry scenes_ = GameScenes();
    HeadlessHost host_;
    std::ostringstream out_, err_;
    ScenarioRunner runner_{host_, store, out_};
    StepHash hash_{host_.world()};
};

// A team saved on a level past the first lesson, so that the board takes any move.
std::string TeamScript(std::initializer_list<team_position> team) {
    return "store int level_unlock 2\nstore string current_team " + TeamOf(team) + "\n";
}

// Decides the level the way the last removal does, at a set time and without a battle, so
// that `until` can be held to exact frames.
class DecideLevel : public Component {
public:
    winstatus outcome = winstatus::win;
    float at_seconds = 2;
    int64_t coin = 35;
    int64_t decided_frame = -1;

protected:
    void OnFrame() override {
        LevelControl* level = LevelControl::instance.get();
        if (decided_frame >= 0 || !level || world().time().time() < at_seconds) return;
        level->winstatus = outcome;
        level->coin = coin;
        decided_frame = world().time().frame();
    }
};

TEST(UntilOutcome, StepsToTheFrameTheLevelIsDecidedOrStopsWhenItGoesTheOtherWay) {
    struct Case {
        winstatus outcome;
        const char* goal;
        int status;
        const char* message;  // the start of the error, when refused
    };
    const Case cases[] = {
        {winstatus::win, "win", 0, ""},
        {winstatus::lose, "lose", 0, ""},
        {winstatus::win, "lose", 2,
         "play.txt:1: until lose: the level was decided the other way (win) after "},
        {winstatus::lose, "win max 30", 2,
         "play.txt:1: until win: the level was decided the other way (lose) after "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        GameRun run;
        ASSERT_EQ(run.Play(TeamScript({Animal(0, 2)}) + "frames 3\n"), 0) << run.err();
        DecideLevel& decider = run.world().CreateObject("decider").AddComponent<DecideLevel>();
        decider.outcome = c.outcome;
        EXPECT_EQ(run.Play(std::string("until ") + c.goal + "\ndump\n"), c.status);
        EXPECT_EQ(run.err().rfind(c.message, 0), 0u) << run.err();
        EXPECT_EQ(run.world().time().frame(), decider.decided_frame) << "not a frame further";
        if (c.status != 0) continue;
        const Json level = run.LastDump()["level"];
        EXPECT_EQ(level["winstatus"], c.goal);
        EXPECT_EQ(level["coin"], 35);
    }
}

TEST(UntilOutcome, AnUndecidedLevelRunsOutTheTimeAndNamesTheLine) {
    GameRun run;
    EXPECT_EQ(run.Play(TeamScript({Animal(0, 2)}) + "frames 3\nuntil win max 1.5\ndump\n"), 2);
    EXPECT_EQ(run.err(),
              "play.txt:4: until win: the level is undecided after '1.5' seconds of game time\n");
    EXPECT_EQ(run.world().time().frame(), 3 + 90);
    EXPECT_TRUE(run.Dumps().empty()) << "the run stopped at the until line";
}

// The new-tier screen the merge opens, under a class name of its own.
class NewTierPopup : public Popup {};

TEST(UntilScreen, TheScreenTheGameOpensOnANewTierIsSeenByItsClassName) {
    GameRun run;
    ASSERT_EQ(run.Play(TeamScript({Animal(0, 2), Animal(0, 3)}) + "frames 3\n"), 0) << run.err();
    SceneObject& screen = run.world().CreateObject("new_tier");
    Popup& popup = screen.AddComponent<NewTierPopup>();
    popup.Hide();
    LevelControl::instance->new_level_popup = popup;
    ASSERT_EQ(run.Play("until screen NewTierPopup max 1\n"), 2) << "no screen before the merge";
    const int64_t before = run.world().time().frame();
    ASSERT_EQ(run.Play("drag 3 2\nuntil screen NewTierPopup max 0\ndump\n"), 0) << run.err();
    EXPECT_EQ(run.world().time().frame(), before + 12) << "open when the drag ends";
    EXPECT_EQ(run.LastDump()["ui"]["popups"], Json{"NewTierPopup"});
}

TEST(CheckedDrag, PressesTheUnitsMiddleSoAMidTierUnitInFrontDoesNotTakeThePress) {
    // Cell 7 is the cell in front of cell 2, nearer the camera; a tier-5 unit there hides the
    // feet of the unit on cell 2, not its middle.
    GameRun run;
    ASSERT_EQ(run.Play(TeamScript({Animal(0, 2), Human(4, 7)}) + "frames 3\ndrag 2 3\ndump\n"), 0)
        << run.err();
    Json allies = run.LastDump()["level"]["allies"];
    ASSERT_EQ(allies.size(), 2u);
    for (const Json& ally : allies) {
        if (ally["kind"] == "animal") {
            EXPECT_EQ(ally["grid"], 3);
            EXPECT_EQ(ally["pos"], Json::parse("[2.2,-5.6]"));
        } else {
            EXPECT_EQ(ally["grid"], 7);
            EXPECT_EQ(ally["pos"], Json::parse("[0.0,-7.8]"));
        }
        EXPECT_EQ(ally["state"], "idle");
    }
}

TEST(CheckedDrag, ATallUnitInFrontThatTakesThePressStopsTheRunAndNothingMoves) {
    GameRun run;
    const std::string team = TeamScript({Animal(0, 2), Animal(10, 7)});
    ASSERT_EQ(run.Play(team + "frames 3\n"), 0) << run.err();
    const std::string saved = run.store.GetString("current_team", "");
    EXPECT_EQ(run.Play("drag 2 3\n"), 2);
    EXPECT_EQ(run.err(),
              "play.txt:1: drag: the press on the animal e1 on cell 2 picked up the animal e11 "
              "on cell 7; the run stops with the pointer held\n");
    EXPECT_EQ(run.world().time().frame(), 4) << "it stops on the press";
    EXPECT_EQ(run.store.GetString("current_team", ""), saved);
}

// Writes down what the pointer did each frame as pointer lines, the way a recording of a
// player's session does: a press with its point, a move a frame while held, the release, and
// `frames 1` for a frame the pointer is up.
class PointerRecorder : public Component {
public:
    std::vector<PointerState> seen;
    std::string script;

protected:
    void OnFrame() override {
        const PointerState& pointer = world().services().Find<Input>()->pointer();
        seen.push_back(pointer);
        if (pointer.pressed)
            script += "press " + Point(pointer.position) + "\n";
        else if (pointer.released)
            script += "release\n";
        else if (pointer.held)
            script += "move " + Point(pointer.position) + "\n";
        else
            script += "frames 1\n";
    }

private:
    // The shortest text that reads back as the same float.
    static std::string Point(Vec2 at) {
        char text[64];
#if defined(__cpp_lib_to_chars)
        char* end = std::to_chars(text, text + sizeof text, at.x).ptr;
        *end++ = ' ';
        end = std::to_chars(end, text + sizeof text, at.y).ptr;
#else
        // The browser build's library has no floating to_chars: nine digits read back the same.
        char* end = text + std::snprintf(text, sizeof text, "%.9g %.9g", at.x, at.y);
#endif
        return std::string(text, end);
    }
};

// "animal e2 on 2 at [0.0,-5.6]" for each ally of a dump, in dump order.
std::vector<std::string> Board(const Json& dump) {
    std::vector<std::string> board;
    for (const Json& ally : dump["level"]["allies"])
        board.push_back(ally["kind"].get<std::string>() + " " + ally["tier"].get<std::string>() +
                        " on " + std::to_string(ally["grid"].get<int>()) + " at " +
                        ally["pos"].dump());
    return board;
}

// What one run of a gesture left: the pointer lines it recorded and the game after it.
struct Gestured {
    std::string lines;               // the gesture's frames only
    std::vector<PointerState> seen;  // every frame from the gesture on
    Json dump;
    uint64_t hash = 0;
};

// One host at a time: the level flow's instance belongs to the scene last loaded.
Gestured PlayGesture(const std::string& setup, const std::string& gesture) {
    GameRun run;
    EXPECT_EQ(run.Play(setup + "frames 3\n"), 0) << run.err();
    auto& recorder = run.world().CreateObject("recorder").AddComponent<PointerRecorder>();
    EXPECT_EQ(run.Play(gesture), 0) << run.err() << gesture;
    Gestured played;
    played.lines = recorder.script;
    EXPECT_EQ(run.Play("frames 3\ndump\n"), 0) << run.err();
    played.seen = recorder.seen;
    played.dump = run.LastDump();
    played.hash = run.hash().value();
    return played;
}

TEST(PointerLines, APressMoveReleaseScriptRecordedFromADragOrAClickReplaysToTheSameGame) {
    struct Case {
        std::string setup;
        std::string gesture;
        std::vector<std::string> board_after;  // so that the gesture is seen to do something
    };
    const Case cases[] = {
        {TeamScript({Animal(0, 2), Animal(0, 3)}), "drag 3 2\n", {"animal e2 on 2 at [0.0,-5.6]"}},
        {TeamScript({Animal(0, 2), Human(1, 7)}),
         "drag 2 4\n",
         {"animal e1 on 4 at [4.4,-5.6]", "human e2 on 7 at [0.0,-7.8]"}},
        {TeamScript({Animal(0, 2), Human(4, 7)}),
         "drag 2 3\n",
         {"animal e1 on 3 at [2.2,-5.6]", "human e5 on 7 at [0.0,-7.8]"}},
        // The way off the board crosses cells 7 and 2 and lets go beyond them.
        {TeamScript({Animal(0, 12)}), "drag 12 off\n", {"animal e1 on 12 at [0.0,-10.0]"}},
        {"store int coin 100\n" + TeamScript({Animal(0, 2)}),
         "click buy_animal\n",
         {"animal e1 on 2 at [0.0,-5.6]", "animal e1 on 6 at [-2.2,-7.8]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        const Gestured original = PlayGesture(c.setup, c.gesture);
        EXPECT_EQ(original.lines.rfind("press ", 0), 0u) << original.lines;
        const Gestured replayed = PlayGesture(c.setup, original.lines);
        EXPECT_EQ(replayed.lines, original.lines);
        ASSERT_EQ(replayed.seen.size(), original.seen.size());
        for (std::size_t i = 0; i < original.seen.size(); ++i) {
            EXPECT_EQ(replayed.seen[i].position.x, original.seen[i].position.x) << "frame " << i;
            EXPECT_EQ(replayed.seen[i].position.y, original.seen[i].position.y) << "frame " << i;
            EXPECT_EQ(replayed.seen[i].held, original.seen[i].held) << "frame " << i;
        }
        EXPECT_EQ(replayed.dump, original.dump);
        EXPECT_EQ(replayed.hash, original.hash);
        EXPECT_EQ(Board(original.dump), c.board_after);
    }
}

TEST(UnitDump, DeadAndVictoriousUnitsShowTheirPhase) {
    GameRun run;
    ASSERT_EQ(run.Play(TeamScript({Animal(0, 2), Human(0, 4)}) + "frames 3\n"), 0) << run.err();
    LevelControl& level = *LevelControl::instance;
    level.allies.at(0)->dead = true;
    level.allies.at(1)->win = true;
    ASSERT_EQ(run.Play("dump\n"), 0) << run.err();
    const Json allies = run.LastDump()["level"]["allies"];
    EXPECT_EQ(allies[0]["state"], "dead");
    EXPECT_EQ(allies[1]["state"], "victory");
    EXPECT_EQ(run.LastDump()["level"]["enemies"][0]["state"], "idle");
}

TEST(UnitDump, UnitsInTheFightWalkAndAttack) {
    GameRun run;
    ASSERT_EQ(run.Play("store int level_unlock 5\nstore string current_team " +
                       TeamOf({Animal(4, 2), Human(2, 4)}) +
                       "\nframes 3\nclick btn_start\nframes 10\ndump\n"),
              0)
        << run.err();
    const Json allies = run.LastDump()["level"]["allies"];
    EXPECT_EQ(allies[0]["state"], "walk");
    EXPECT_EQ(allies[1]["state"], "attack");  // a shooter aims from the start
}

// A level bought into and started.
std::string BattleScript(std::initializer_list<team_position> team) {
    return "store int coin 100\n" + TeamScript(team) +
           "frames 3\n"
           "click buy_animal\n"
           "click buy_human\n"
           "frames 3\n"
           "dump\n"
           "click btn_start\n"
           "seconds 2\n";
}

struct Played {
    uint64_t hash = 0;
    int64_t steps = 0;
    Json allies;  // as the script's dump saw them
};

Played PlayBattle(uint64_t seed, std::initializer_list<team_position> team) {
    GameRun run(seed);
    EXPECT_EQ(run.Play(BattleScript(team)), 0) << run.err();
    return {run.hash().value(), run.hash().steps(), run.Dumps().at(0)["level"]["allies"]};
}

TEST(StepHash, TheSameSeedAndScriptHashTheSame) {
    Played first = PlayBattle(7, {Animal(0, 2)});
    Played second = PlayBattle(7, {Animal(0, 2)});
    EXPECT_GT(first.steps, 100);
    EXPECT_EQ(first.allies.size(), 3u);
    EXPECT_EQ(second.hash, first.hash);
    EXPECT_EQ(second.steps, first.steps);
}

TEST(StepHash, AnotherSeedOrAUnitOnAnotherCellChangesTheHash) {
    Played base = PlayBattle(7, {Animal(0, 2)});
    Played moved = PlayBattle(7, {Animal(0, 1)});
    EXPECT_NE(moved.hash, base.hash);
    EXPECT_EQ(moved.steps, base.steps);
    // The seed picks the cells the bought units land on.
    Played reseeded = PlayBattle(8, {Animal(0, 2)});
    ASSERT_NE(reseeded.allies, base.allies) << "pick a seed that places the units elsewhere";
    EXPECT_NE(reseeded.hash, base.hash);
}

TEST(StepHash, ASeedLineBeforeTheStartPlaysAsTheHostsSeed) {
    Played seeded = PlayBattle(7, {Animal(0, 2)});
    GameRun run(1);
    ASSERT_EQ(run.Play("seed 7\n" + BattleScript({Animal(0, 2)})), 0) << run.err();
    EXPECT_EQ(run.Dumps().at(0)["level"]["allies"], seeded.allies);
    EXPECT_EQ(run.hash().value(), seeded.hash);
    EXPECT_NE(PlayBattle(1, {Animal(0, 2)}).hash, seeded.hash) << "pick seeds that differ";
}

TEST(StepHash, AHashLineNamesTheHashAndTheSteps) {
    GameRun run;
    ASSERT_EQ(run.Play("frames 5\n"), 0) << run.err();
    Json line = Json::parse(run.hash().Line());
    EXPECT_EQ(line["fixed_steps"], run.hash().steps());
    std::string hex = line["hash"];
    EXPECT_EQ(hex.size(), 16u);
    EXPECT_EQ(std::stoull(hex, nullptr, 16), run.hash().value());
}

}  // namespace
}  // namespace mf
