/*
 * Feeds short scripts to a ScenarioRunner and checks the status (0 when the script ran through, 2
 * when it stopped early), the error text, the JSON dumps and the state of the headless host.
 * SceneRun ties one runner to its own host, profile and scene; a later Run on the same one carries
 * on where the last stopped. Tables that count frames from zero build a new SceneRun for each row.
 * The scene is built when a script first boots the host, so its results come out through two
 * globals, a click counter and a component pointer.
 */
#include "tools/scenario/scenario_runner.h"
#include "engine/headless_host.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/memory_store.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/text.h"
#include "screens/popup.h"
#include "tests/support/ui_builder.h"
#include "tools/scenario/quoted.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// A scene with one button that counts its clicks into a text, and a hidden button.
int g_clicks = 0;

// Positions are centres: btn_count at 200,200 with a size of 100 covers 150..250 both ways, and
// the pointer tests aim by that. Points such as 5,5 and 600,600 lie off it, so they can press
// without clicking.
void BuildButtonScene(World& world) {
    SceneObject& canvas = test::MakeCanvas(world, "canvas");
    SceneObject& button = test::MakeImage(canvas, "btn_count", {200, 200}, {100, 100});
    button.AddComponent<Button>().onClick.AddListener([] { ++g_clicks; });
    SceneObject& label = test::MakeImage(canvas, "txt_count", {600, 200}, {100, 50});
    label.AddComponent<Text>().text = "zero";
    SceneObject& hidden = test::MakeImage(canvas, "btn_hidden", {800, 800}, {100, 100});
    hidden.AddComponent<Button>();
    // Inactive from the start, so that a click by name has a button that exists but cannot be
    // found.
    hidden.SetActive(false);
}

// One runner over a fresh host and in-memory profile on a scene of its own; the click count
// starts at zero.
struct SceneRun {
    // The scene has to be registered before the host is constructed, so the registration happens
    // inside the host's initializer. The builder itself does not run here; the host calls it when
    // it boots.
    explicit SceneRun(void (*build)(World&) = BuildButtonScene, HeadlessOptions options = {})
        : host(Registered(scenes, build), options) {
        // The counter is global, so a second SceneRun made while the first is still in use would
        // wipe the first one's count.
        g_clicks = 0;
    }
    // The fixed name test.txt is what the expected messages begin with. Line numbers start again
    // at 1 with each call, while the host, the profile and the text in out and err carry over from
    // earlier calls.
    int Run(const std::string& script) {
        std::istringstream in(script);
        return runner.Run(in, "test.txt", err);
    }
    // Parses everything written to out so far, one JSON document to a line, so dumps of earlier
    // Run calls are included. A line that is not JSON makes the parser throw, which fails the
    // test.
    std::vector<Json> Dumps() const {
        std::vector<Json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }
    // Static because it is called while the SceneRun is still being constructed. It hands back the
    // registry it was given, which lets the host's initializer register and pass it in one
    // expression.
    static const SceneRegistry& Registered(SceneRegistry& scenes, void (*build)(World&)) {
        scenes.Register(0, "buttons", build);
        return scenes;
    }

    // The order of these members matters, since C++ constructs them as declared: scenes is filled
    // before host takes it, and runner comes last because its initializer names host, store and
    // out.
    SceneRegistry scenes;
    HeadlessHost host;
    MemoryStore store;
    std::ostringstream out, err;
    ScenarioRunner runner{host, store, out};
};

// GoogleTest makes a new fixture for each TEST_F, so each test starts with an unbooted host and an
// empty profile. Within one test the fixture's runner is shared, so table rows that run on it see
// the state earlier rows left.
class ScenarioRunnerTest : public ::testing::Test, protected SceneRun {
protected:
    explicit ScenarioRunnerTest(void (*build)(World&) = BuildButtonScene) : SceneRun(build) {}
    using SceneRun::Run;  // not the test's own Run
};

// The first dump comes before anything has stepped, so it shows frame 0 and no scene load. The
// trailing comment is cut from the string line along with the blanks before it, while the space
// inside the JSON stays.
TEST_F(ScenarioRunnerTest, StoreLinesBeforeTheFirstStepPrepareTheProfile) {
    ASSERT_EQ(Run("store int coin 250\n"
                  "store string current_team {\"positions\": []}  # spaces kept\n"
                  "dump\n"
                  "frames 2\n"
                  "dump\n"),
              0)
        << err.str();
    std::vector<Json> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["frame"], 0);
    EXPECT_EQ(dumps[0]["scene_loads"], 0) << "nothing boots before the first time step";
    EXPECT_EQ(dumps[1]["scene_loads"], 1);
    EXPECT_EQ(dumps[1]["frame"], 2);
    EXPECT_EQ(dumps[1]["profile"]["coin"], 250);
    EXPECT_EQ(dumps[1]["profile"]["current_team"], "{\"positions\": []}");
}

TEST_F(ScenarioRunnerTest, InvalidUtf8InAStoredTextDumpsAsReplacementCharacters) {
    ASSERT_EQ(Run("store string current_team a\xff\xc3z\ndump\n"), 0) << err.str();
    std::vector<Json> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    // Neither byte is valid UTF-8 here: 0xff never occurs in it, and 0xc3 opens a two-byte
    // character that the following z does not complete. Each becomes its own U+FFFD, written ef bf
    // bd.
    EXPECT_EQ(dumps[0]["profile"]["current_team"], "a\xef\xbf\xbd\xef\xbf\xbdz");
    EXPECT_EQ(store.GetString("current_team", ""), "a\xff\xc3z") << "the stored bytes stay";
}

// At 60 frames a second 0.5 s is 30 frames. 0.01 s is only 0.6 of a frame and still steps one
// whole frame, which gives 31.
TEST_F(ScenarioRunnerTest, SecondsAdvanceWholeFramesOfGameTime) {
    ASSERT_EQ(Run("seconds 0.5\ndump\nseconds 0.01\ndump\n"), 0) << err.str();
    std::vector<Json> dumps = Dumps();
    EXPECT_EQ(dumps[0]["frame"], 30);
    EXPECT_DOUBLE_EQ(dumps[0]["time"].get<double>(), 0.5);
    EXPECT_EQ(dumps[1]["frame"], 31);
}

TEST_F(ScenarioRunnerTest, ClickPressesTheVisibleButtonThroughThePointer) {
    // The leading frame is not needed for booting; it gives the scene a step before the first
    // click. Two clicks in a row have to count as two, so the pointer must be released between
    // them.
    ASSERT_EQ(Run("frames 1\nclick btn_count\nclick btn_count\ndump\n"), 0) << err.str();
    EXPECT_EQ(g_clicks, 2);
    Json dump = Dumps().at(0);
    // The list is by object name, while objects below gives the path from the root. Both leave out
    // btn_hidden, and the comparison is exact in content and order.
    EXPECT_EQ(dump["ui"]["visible"], (Json{"btn_count", "canvas", "txt_count"}));
    EXPECT_EQ(dump["ui"]["texts"]["txt_count"], "zero");
    EXPECT_EQ(dump["ui"]["objects"], (Json{"canvas", "canvas/btn_count", "canvas/txt_count"}))
        << "the hidden button is not listed";
}

// A click needs both the press and the release over the button. Pressing at 200,200 and releasing
// at 600,600 gives none, and neither does the reverse, while a move to 230,170 stays inside
// 150..250 and still clicks.
TEST(PointerLines, EachStepsOneFrameAndAPressAndReleaseOverAButtonClicksIt) {
    struct Case {
        const char* script;
        int clicks;
        // One frame for each pointer line plus those of a frames line: frames 1, press and release
        // make 3.
        int64_t frames_after;
        bool held_after;
    };
    const Case cases[] = {
        {"frames 1\npress 200 200\nrelease\n", 1, 3, false},
        // The first pointer line boots the scene, as the first time step does.
        {"press 200 200\nmove 230 170\nrelease\n", 1, 3, false},
        {"press 200 200\n", 0, 1, true},
        {"press 200 200\nmove 600 600\nrelease\n", 0, 3, false},
        {"press 600 600\nmove 200 200\nrelease\n", 0, 3, false},
        {"move 200 200\nmove 210 210\n", 0, 2, false},
        {"press 200.5 199.25\nrelease\npress 200 200\nrelease\n", 2, 4, false},
        // Both edges are on the screen.
        {"press 0 0\nrelease\npress 1080 1920\nmove 1080 0\nrelease\n", 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Made inside the loop so that both the frame number and g_clicks start at zero for the
        // row.
        SceneRun run;
        ASSERT_EQ(run.Run(c.script), 0) << run.err.str();
        EXPECT_EQ(g_clicks, c.clicks);
        EXPECT_EQ(run.host.world().time().frame(), c.frames_after);
        EXPECT_EQ(run.host.input().pointer().held, c.held_after);
    }
}

// One run serves all the lines, because each line's expected state depends on the one before.
// pressed and released last for a single frame, held lasts from press to release, and release,
// which takes no point, keeps the position of the last move.
TEST(PointerLines, TheLastLineOfAPressOrMoveSetsWhereTheFrameSeesThePointer) {
    SceneRun run;
    struct Line {
        const char* text;
        // Members a row does not name keep their defaults, so a flag that is not listed is
        // expected to be false.
        PointerState seen;
    };
    const Line lines[] = {
        {"press 10.5 20\n", {.pressed = true, .held = true, .position = {10.5f, 20}}},
        {"move 30 40.25\n", {.held = true, .position = {30, 40.25f}}},
        {"release\n", {.released = true, .position = {30, 40.25f}}},
        {"move 1 2\n", {.position = {1, 2}}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        ASSERT_EQ(run.Run(line.text), 0) << run.err.str();
        const PointerState& seen = run.host.input().pointer();
        EXPECT_EQ(seen.pressed, line.seen.pressed);
        EXPECT_EQ(seen.held, line.seen.held);
        EXPECT_EQ(seen.released, line.seen.released);
        EXPECT_EQ(seen.position.x, line.seen.position.x);
        EXPECT_EQ(seen.position.y, line.seen.position.y);
    }
}

// The checks fall into two stages. Words that do not parse, and a release with no press, are
// refused before the host boots; a point off the screen is refused after booting but before a
// frame is stepped, hence booted true with frame 0.
TEST(PointerLines, ABadPointerLineStopsTheRunAndStepsNothing) {
    struct Case {
        std::string script;
        std::string message;  // the whole of standard error
        // Counts the good lines before the bad one: frames 1, press and release leave 3 when the
        // second release is refused.
        int64_t frames_after = 0;
        bool booted = false;
    };
    // A quoted word is cut after 60 bytes and the three dots go inside the closing quote, so the
    // quote is part of this text.
    const std::string cut = std::string(60, 'x') + "...'";
    const Case cases[] = {
        {"press\n", "test.txt:1: press takes X Y, a screen point in pixels\n"},
        {"press 1\n", "test.txt:1: press takes X Y, a screen point in pixels\n"},
        {"press 1 2 3\n", "test.txt:1: press takes X Y, a screen point in pixels\n"},
        {"move 5\n", "test.txt:1: move takes X Y, a screen point in pixels\n"},
        {"release 5 5\n", "test.txt:1: release takes nothing after it\n"},
        {"press abc 5\n", "test.txt:1: press: X must be a finite number of pixels, not 'abc'\n"},
        {"press 5 nan\n", "test.txt:1: press: Y must be a finite number of pixels, not 'nan'\n"},
        {"move inf 5\n", "test.txt:1: move: X must be a finite number of pixels, not 'inf'\n"},
        {"move 5 -inf\n", "test.txt:1: move: Y must be a finite number of pixels, not '-inf'\n"},
        {"press 1e39 5\n", "test.txt:1: press: X must be a finite number of pixels, not '1e39'\n"},
        {"press 5, 5\n", "test.txt:1: press: X must be a finite number of pixels, not '5,'\n"},
        {"press 0x10 5\n", "test.txt:1: press: X must be a finite number of pixels, not '0x10'\n"},
        {"press " + std::string(1 << 20, 'x') + " 5\n",
         "test.txt:1: press: X must be a finite number of pixels, not '" + cut + "\n"},
        {"press 1081 5\n",
         "test.txt:1: press: '1081' '5' lies off the screen, 0..1080 by 0..1920 pixels\n", 0, true},
        {"press -0.5 5\n",
         "test.txt:1: press: '-0.5' '5' lies off the screen, 0..1080 by 0..1920 pixels\n", 0, true},
        {"move 5 1920.01\n",
         "test.txt:1: move: '5' '1920.01' lies off the screen, 0..1080 by 0..1920 pixels\n", 0,
         true},
        {"release\n", "test.txt:1: release: the pointer is not down\n"},
        {"frames 1\npress 5 5\nrelease\nrelease\n",
         "test.txt:4: release: the pointer is not down\n", 3, true},
        {"press 5 5\npress 6 6\n",
         "test.txt:2: press: the pointer is held down; release it first\n", 1, true},
        // A tap or a drag of their own cannot begin while a press holds the pointer.
        {"press 5 5\nclick btn_count\n",
         "test.txt:2: click: the pointer is held down; release it first\n", 1, true},
        {"press 5 5\ndrag 0 1\n", "test.txt:2: drag: the pointer is held down; release it first\n",
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 80));
        // A pointer held down by one row would change the message of the next, so no state may be
        // shared between rows.
        SceneRun run;
        EXPECT_EQ(run.Run(c.script), 2);
        EXPECT_EQ(run.err.str(), c.message);
        EXPECT_EQ(run.host.world().time().frame(), c.frames_after);
        EXPECT_EQ(run.host.booted(), c.booted);
        EXPECT_EQ(g_clicks, 0);
    }
}

// The seed can be replaced as often as wanted until the scene starts, and the last one counts: 7
// is the plain case, and 0 followed by 18446744073709551615 ends with the latter. Starting is what
// closes the door, not the number of frames, so frames 0 is enough.
TEST(SeedLine, ReseedsTheRandomNumbersBeforeTheSceneStartsAndIsRefusedAfter) {
    struct Case {
        std::string script;
        int status;
        // Refused rows expect 1, the seed the host has when no seed line took effect.
        uint64_t seed_after;
        std::string message;  // the whole of standard error
    };
    // Begins at the colon because the line number differs between rows; the rows put the script's
    // name and number in front.
    const std::string started =
        ": seed: the scene has started; a seed goes before every line that steps or aims "
        "(frames, seconds, click, drag, until, press, move, release)\n";
    const std::string usage = ": seed takes one whole number, 0..18446744073709551615\n";
    const Case cases[] = {
        {"seed 7\n", 0, 7, ""},
        {"store int coin 5\nseed 0\nscreen 540 960\nseed 18446744073709551615\nframes 1\n", 0,
         18446744073709551615u, ""},
        {"frames 1\nseed 7\n", 2, 1, "test.txt:2" + started},
        // Stepping no frame still starts the scene.
        {"frames 0\nseed 7\n", 2, 1, "test.txt:2" + started},
        {"press 5 5\nseed 7\n", 2, 1, "test.txt:2" + started},
        {"seed\n", 2, 1, "test.txt:1" + usage},
        {"seed 7 8\n", 2, 1, "test.txt:1" + usage},
        {"seed -1\n", 2, 1, "test.txt:1" + usage},
        {"seed +7\n", 2, 1, "test.txt:1" + usage},
        {"seed 1.5\n", 2, 1, "test.txt:1" + usage},
        {"seed 0x10\n", 2, 1, "test.txt:1" + usage},
        {"seed 18446744073709551616\n", 2, 1, "test.txt:1" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneRun run;
        EXPECT_EQ(run.Run(c.script), c.status);
        EXPECT_EQ(run.err.str(), c.message);
        EXPECT_EQ(run.host.world().random().seed(), c.seed_after);
    }
}

// Resizing moves the interface together with the pointer's coordinates. At 540 x 960 the button
// covers 75..125, so 100,100 hits it and 200,200, its place on the full screen, misses. Going back
// to 1080 x 1920 makes 200,200 hit again.
TEST(ScreenLine, SetsTheScreenTheInterfaceAndThePointerLinesUseBeforeOrAfterTheStart) {
    struct Case {
        const char* script;
        int clicks;
        Vec2 canvas;  // the canvas's screen after the run
    };
    // The button covers 150..250 of a 1080 x 1920 canvas: half that on a half-size screen.
    const Case cases[] = {
        {"screen 540 960\npress 100 100\nrelease\n", 1, {540, 960}},
        {"screen 540 960\npress 200 200\nrelease\n", 0, {540, 960}},
        {"frames 1\nscreen 540 960\npress 100 100\nrelease\n", 1, {540, 960}},
        {"frames 1\nscreen 540 960\nscreen 1080 1920\npress 200 200\nrelease\n", 1, {1080, 1920}},
        // Every edge 1..16384, fractions kept.
        {"screen 1 16384\nframes 1\n", 0, {1, 16384}},
        {"screen 16384 1\nframes 1\n", 0, {16384, 1}},
        {"screen 540.5 960.25\nframes 1\n", 0, {540.5f, 960.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneRun run;
        ASSERT_EQ(run.Run(c.script), 0) << run.err.str();
        EXPECT_EQ(g_clicks, c.clicks);
        // The canvas exists only in a booted scene, so each script above ends up stepping at least
        // one frame before this dereference. The fractions used, 0.5 and 0.25, are exact in a
        // float, which allows an equality test.
        EXPECT_EQ(run.host.world().FindComponent<Canvas>()->screen_size, c.canvas);
    }
}

// A size can fail in two ways with different messages: a word that is no finite number gets the
// usage text with both words quoted, and a number outside 1..16384 gets the range text. 0.5 and
// 16384.5 show that the bounds are compared without rounding.
TEST(ScreenLine, ABadScreenLineStopsTheRunAndThePointerLinesKeepToTheScreen) {
    struct Case {
        std::string script;
        std::string message;  // the whole of standard error
        int64_t frames_after = 0;
    };
    const std::string usage = ": screen takes W H, the screen's width and height in pixels";
    const Case cases[] = {
        {"screen\n", "test.txt:1" + usage + "\n"},
        {"screen 540\n", "test.txt:1" + usage + "\n"},
        {"screen 540 960 1\n", "test.txt:1" + usage + "\n"},
        {"screen wide 960\n", "test.txt:1" + usage + ", not 'wide' '960'\n"},
        {"screen 540 nan\n", "test.txt:1" + usage + ", not '540' 'nan'\n"},
        {"screen inf 960\n", "test.txt:1" + usage + ", not 'inf' '960'\n"},
        {"screen 1e39 960\n", "test.txt:1" + usage + ", not '1e39' '960'\n"},
        {"screen 0 960\n", "test.txt:1: screen: '0' '960': each edge is 1..16384 pixels\n"},
        {"screen 540 0.5\n", "test.txt:1: screen: '540' '0.5': each edge is 1..16384 pixels\n"},
        {"screen -540 960\n", "test.txt:1: screen: '-540' '960': each edge is 1..16384 pixels\n"},
        {"screen 16385 960\n", "test.txt:1: screen: '16385' '960': each edge is 1..16384 pixels\n"},
        {"frames 1\nscreen 540 16384.5\n",
         "test.txt:2: screen: '540' '16384.5': each edge is 1..16384 pixels\n", 1},
        {"screen 540 960\npress 541 5\n",
         "test.txt:2: press: '541' '5' lies off the screen, 0..540 by 0..960 pixels\n"},
        {"frames 1\nscreen 540 960\nmove 5 961\n",
         "test.txt:3: move: '5' '961' lies off the screen, 0..540 by 0..960 pixels\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneRun run;
        EXPECT_EQ(run.Run(c.script), 2);
        EXPECT_EQ(run.err.str(), c.message);
        EXPECT_EQ(run.host.world().time().frame(), c.frames_after);
    }
    // The size a bad line names is not taken.
    SceneRun run;
    // The second line stops the script, so its press is never reached.
    EXPECT_EQ(run.Run("screen 540 960\nscreen 16385 5\npress 540 960\n"), 2);
    // The same run goes on at 540 x 960, whose far corner is still on the screen. Had the refused
    // size been taken, y 960 would lie off a screen 5 pixels high.
    EXPECT_EQ(run.Run("press 540 960\n"), 0) << run.err.str();
}

// A screen that the scene opens by itself after a while, as the game opens its end screens.
class LaterPopup : public Popup {};

// Opens its popup once, in the first frame whose game time has reached seconds, and notes that
// frame so the tests can compare it with where an until line stopped.
class OpenAfter : public Component {
public:
    float seconds = 1;
    Ref<Popup> popup;
    // Minus one means not opened yet. Any other value also keeps OnFrame from calling Show again.
    int64_t opened_frame = -1;

protected:
    void OnFrame() override {
        if (opened_frame >= 0 || world().time().time() < seconds) return;
        // The reference may be empty, in which case nothing is shown but the frame is still
        // recorded.
        if (Popup* screen = popup.get()) screen->Show();
        opened_frame = world().time().frame();
    }
};

// Set by BuildPopupScene when a host boots, and owned by that host's world. Read it only after the
// run that built it has booted and while that run is alive; each further popup scene overwrites
// it.
OpenAfter* g_opener = nullptr;

// Extends the button scene instead of replacing it, so the canvas it looks up is sure to exist.
// The screen is hidden at the end, and the opener lives on an object outside it so that hiding the
// screen does not deactivate the opener too.
void BuildPopupScene(World& world) {
    BuildButtonScene(world);
    SceneObject* canvas = world.Find("canvas");
    SceneObject& screen = test::MakeImage(*canvas, "screen", {540, 960}, {800, 800});
    // An until line finds the screen by the class name LaterPopup, not by the object's name, which
    // is "screen" and shows up in the object paths.
    Popup& popup = screen.AddComponent<LaterPopup>();
    // Same-named parts under two parents: the paths tell them apart.
    for (const char* part : {"left", "right"})
        test::MakeImage(test::MakeImage(screen, part, {0, 0}, {10, 10}), "check", {0, 0}, {5, 5});
    screen.SetActive(false);
    SceneObject& opener = world.CreateObject("opener");
    g_opener = &opener.AddComponent<OpenAfter>();
    g_opener->popup = popup;
}

// Hands its own builder up through the fixture. Tests here that need a frame count per row still
// make a separate SceneRun and must pass the same builder to it.
class UntilTest : public ScenarioRunnerTest {
protected:
    UntilTest() : ScenarioRunnerTest(BuildPopupScene) {}
};

TEST_F(UntilTest, UntilScreenStepsToTheFrameTheScreenOpensAndNoFurther) {
    ASSERT_EQ(Run("until screen LaterPopup\ndump\nuntil screen LaterPopup\ndump\n"), 0)
        << err.str();
    std::vector<Json> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    // The popup is due after one second, around frame 60. The bound is loose because game time in
    // floating point may reach 1 a frame early or late; the exact frame is taken from the
    // component instead.
    EXPECT_GT(g_opener->opened_frame, 50);
    EXPECT_EQ(dumps[0]["frame"], g_opener->opened_frame);
    // Braces around a single string make a JSON array with one element, which is the form the dump
    // uses.
    EXPECT_EQ(dumps[0]["ui"]["popups"], Json{"LaterPopup"});
    EXPECT_EQ(dumps[1]["frame"], g_opener->opened_frame) << "an open screen is reached at once";
    const Json& objects = dumps[0]["ui"]["objects"];
    for (const char* path : {"canvas/screen/left/check", "canvas/screen/right/check"})
        EXPECT_NE(std::find(objects.begin(), objects.end(), path), objects.end()) << path;
}

// The time allowed is turned into frames at 60 a second and used up in full: 0.5 s gives 30, and
// one frame followed by 2 s gives 121. Without max the wait is 120 s, or 7200 frames, and max 0
// gives up without stepping.
TEST_F(UntilTest, UntilFailsWithItsLineWhenTheTimeRunsOut) {
    struct Case {
        const char* script;
        int64_t frames_after;
        const char* message;
    };
    const Case cases[] = {
        {"until screen LaterPopup max 0.5\n", 30,
         "test.txt:1: until screen 'LaterPopup': no such screen opened after '0.5' seconds of "
         "game time\n"},
        // The scene has no level: nothing ever decides it.
        {"frames 1\nuntil win max 2\n", 121,
         "test.txt:2: until win: the level is undecided after '2' seconds of game time\n"},
        {"until screen WinPopup\n", 7200,
         "test.txt:1: until screen 'WinPopup': no such screen opened after '120' seconds"},
        {"until lose max 0\n", 0, "test.txt:1: until lose: the level is undecided after '0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneRun fresh(BuildPopupScene);
        EXPECT_EQ(fresh.Run(c.script), 2);
        EXPECT_EQ(fresh.host.world().time().frame(), c.frames_after);
        // Only the start is compared, since some rows leave off the end of the message.
        EXPECT_EQ(fresh.err.str().rfind(c.message, 0), 0u) << fresh.err.str();
    }
}

TEST_F(UntilTest, ABadUntilLineStepsNothing) {
    struct Case {
        std::string script;
        std::string message;
        // Below zero leaves the runner without a limit.
        int64_t frame_limit = -1;
    };
    const Case cases[] = {
        {"until\n", "test.txt:1: until takes 'win', 'lose' or 'screen NAME'"},
        {"until draw\n", "test.txt:1: until takes 'win', 'lose' or 'screen NAME'"},
        {"until screen\n", "test.txt:1: until takes 'win', 'lose' or 'screen NAME'"},
        {"until win 5\n", "test.txt:1: until: max takes one number of seconds"},
        {"until win max\n", "test.txt:1: until: max takes one number of seconds"},
        {"until win max -1\n", "test.txt:1: until: max takes one number of seconds"},
        {"until win max nan\n", "test.txt:1: until: max takes one number of seconds"},
        {"until win max 1 2\n", "test.txt:1: until: max takes one number of seconds"},
        {"until screen A B\n", "test.txt:1: until: max takes one number of seconds"},
        {"until lose max 86400.5\n",
         "test.txt:1: until: max '86400.5': at most 86400 seconds, a day of game time"},
        {"until screen " + std::string(1 << 16, 'x') + " max 1e300\n",
         "test.txt:1: until: max '1e300': at most"},
        // The frames it may take count against the run's limit, whether it needs them or not.
        {"until screen LaterPopup\n",
         "test.txt:1: past the run's frame limit: 0 of 100 frames stepped, this command steps "
         "7200",
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 80));
        SceneRun fresh(BuildPopupScene);
        if (c.frame_limit >= 0) fresh.runner.set_frame_limit(c.frame_limit);
        EXPECT_EQ(fresh.Run(c.script), 2);
        EXPECT_EQ(fresh.host.world().time().frame(), 0);
        EXPECT_EQ(fresh.err.str().rfind(c.message, 0), 0u) << fresh.err.str().substr(0, 300);
        // Holds even for the row whose screen name is 65536 bytes long: the message must not carry
        // the whole name.
        EXPECT_LT(fresh.err.str().size(), 300u);
    }
}

// The 90 frames that 1.5 s may take fit under the limit of 100, so the command is allowed to
// begin. It stops early, at around frame 60, and the ten frames after it still fit.
TEST_F(UntilTest, UntilWithinTheFrameLimitPlaysToItsGoal) {
    runner.set_frame_limit(100);
    ASSERT_EQ(Run("until screen LaterPopup max 1.5\nframes 10\n"), 0) << err.str();
    EXPECT_EQ(host.world().time().frame(), g_opener->opened_frame + 10);
}

TEST_F(ScenarioRunnerTest, ABadLineStopsTheRunAndNamesItsLine) {
    struct Case {
        std::string script;
        std::string message;  // the start of what goes to standard error
    };
    // Long enough that echoing it in full would break the 300-byte check below at once.
    const std::string megabyte(1 << 20, 'x');
    const std::string cut = std::string(60, 'x') + "...'";
    const Case cases[] = {
        {"frames 1\nclick btn_hidden\n", "test.txt:2: no visible button named 'btn_hidden'"},
        {"# comment\n\nwarp 3\n", "test.txt:3: unknown command 'warp'"},
        {"frames -1\n", "test.txt:1: frames takes one whole number"},
        {"frames 1.5\n", "test.txt:1: frames takes one whole number"},
        {"seconds soon\n", "test.txt:1: seconds takes one number"},
        {"store int coin 3000000000\n",
         "test.txt:1: store: coin takes a 32-bit integer, not \"3000000000\"\n"},
        // The checks of `profile set`: known keys, each of its own type and range.
        {"store string coin 500\n", "test.txt:1: store: coin holds an integer, not a text\n"},
        {"store int current_team 5\n", "test.txt:1: store: current_team holds a text, not an"},
        {"store int coins 5\n", "test.txt:1: store: \"coins\" is not a key of the profile"},
        {"store int coin -1\n", "test.txt:1: store: coin cannot be negative\n"},
        {"store int level_unlock 50\n", "test.txt:1: store: level_unlock takes 0 to 49, not 50\n"},
        {"store int sound 2\n", "test.txt:1: store: sound takes 0 to 1, not 2\n"},
        {"store int coin 1 2\n", "test.txt:1: store int takes one KEY and one VALUE\n"},
        {"store string " + megabyte + " x\n",
         "test.txt:1: store: \"" + std::string(60, 'x') + "...\" is not"},
        {"store float coin 1\n", "test.txt:1: store takes 'int KEY VALUE'"},
        {"dump now\n", "test.txt:1: dump takes nothing"},
        // A bad line is quoted cut short, never echoed in full.
        {megabyte + "\n", "test.txt:1: unknown command '" + cut + "\n"},
        {"frames 1\nclick " + megabyte + "\n", "test.txt:2: no visible button named '" + cut},
        // A line that would retitle the terminal is shown escaped, for a command, a value and
        // a profile key alike.
        {"\x1b]0;owned\x07\n", "test.txt:1: unknown command '\\u001b]0;owned\\u0007'\n"},
        {"press \x1b[2J 5\n",
         "test.txt:1: press: X must be a finite number of pixels, not '\\u001b[2J'\n"},
        {"store int coin \x1b[2J\n",
         "test.txt:1: store: coin takes a 32-bit integer, not \"\\u001b[2J\"\n"},
        {"store int \x9b"
         "2J 1\n",
         "test.txt:1: store: \"\xef\xbf\xbd"
         "2J\" is not a key of the profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quoted(c.script));
        // All rows share the fixture's runner, and its error stream keeps what earlier rows wrote.
        // Without this reset the message would no longer start at position 0.
        err.str("");
        EXPECT_EQ(Run(c.script), 2);
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str().substr(0, 300);
        EXPECT_LT(err.str().size(), 300u) << "one short line of error";
    }
}

// Every command reads its numbers with one grammar: decimal only, an optional '-', no '+', no
// hex, no words for infinity or not-a-number. Whole numbers (frames, seed, cells) take no
// fraction or exponent on top of that.
TEST(NumberGrammar, EveryCommandReadsItsNumbersAlike) {
    struct Command {
        std::string before, after;
        // Chosen to tell a refusal of the number itself from a later one: screen has "takes W H"
        // here, while an edge out of range is reported as "screen:" with the words quoted.
        std::string refusal;  // the start of the message for a word that is no number
        bool whole;
    };
    const Command commands[] = {
        {"seconds ", "", "test.txt:1: seconds takes one number", false},
        {"until win max ", "", "test.txt:1: until: max takes one number", false},
        {"press ", " 5", "test.txt:1: press: X must be a finite number", false},
        {"tap 5 ", "", "test.txt:1: tap: Y must be a finite number", false},
        {"move ", " 5", "test.txt:1: move: X must be a finite number", false},
        {"screen ", " 960", "test.txt:1: screen takes W H", false},
        {"frames ", "", "test.txt:1: frames takes one whole number", true},
        {"seed ", "", "test.txt:1: seed takes one whole number", true},
        {"drag ", " 1", "test.txt:1: drag: FROM must be a cell", true},
    };
    // Each is accepted by some common number parser or begins with a number: "8," and "8f" have
    // text left over after the 8, and 1e400 is well formed but too large for a double.
    const char* const refused_everywhere[] = {
        "0x1p3", "0x8", "0X8", "+8", "8,", "8f", "nan", "inf", "-inf", "infinity", "1e400",
    };
    const char* const decimals[] = {"8", "8.5", "8e0", ".5", "8."};
    for (const Command& command : commands) {
        for (const char* word : refused_everywhere) {
            const std::string line = command.before + word + command.after;
            SCOPED_TRACE(line);
            SceneRun run;
            EXPECT_EQ(run.Run(line + "\n"), 2);
            EXPECT_EQ(run.err.str().rfind(command.refusal, 0), 0u) << run.err.str();
            EXPECT_EQ(run.host.world().time().frame(), 0);
        }
        for (const char* word : decimals) {
            const bool whole = std::string(word) == "8";
            const std::string line = command.before + word + command.after;
            SCOPED_TRACE(line);
            SceneRun run;
            // The status is left unchecked, because a number that reads well can still be refused
            // for what it asks. For example until win max 8 runs out of time, and screen .5 960
            // has an edge below 1.
            run.Run(line + "\n");
            const bool refused = run.err.str().rfind(command.refusal, 0) == 0;
            // Refusal is expected only where a whole number is needed and the word is not plain 8.
            // Even 8e0 and "8.", which equal 8, are refused there.
            EXPECT_EQ(refused, command.whole && !whole) << run.err.str();
        }
    }
}

// The script's name is echoed with every complaint, escaped as the lines are.
TEST(ScenarioRunnerName, IsShownWithItsControlBytesEscaped) {
    SceneRun run;
    std::istringstream in("warp\n");
    // Calls the runner directly because SceneRun::Run always gives the name test.txt.
    EXPECT_EQ(run.runner.Run(in, "a\x1b]0;owned\x07.txt", run.err), 2);
    EXPECT_EQ(run.err.str(), "a\\u001b]0;owned\\u0007.txt:1: unknown command 'warp'\n");
}

// The bound is 86400 seconds of game time, so the frames allowed depend on the rate: 86400 at 1
// fps and 60 times that, 5184000, at 60 fps. Numbers too long for 64 bits must still get the same
// answer as merely large ones, and a long negative one the usage text.
TEST(ScenarioRunnerBounds, OneCommandStepsAtMostADayOfGameTime) {
    constexpr int64_t kNoLimit = -1;
    struct Case {
        int fps;
        const char* script;
        int status;
        int64_t frames_after;  // the host's frame when the run ends
        const char* message;   // the start of the error, when refused
        // A run's frame limit of 0 reports how many frames a command within the bound asks.
        int64_t frame_limit = kNoLimit;
    };
    const Case cases[] = {
        {1, "frames 86400\n", 0, 86400, ""},
        {1, "seconds 86400\n", 2, 0,
         "test.txt:1: past the run's frame limit: 0 of 0 frames "
         "stepped, this command steps 86400\n",
         0},
        // 1/50 s as a float is a little short: the day's seconds still step the day's frames.
        {50, "seconds 86400\n", 2, 0,
         "test.txt:1: past the run's frame limit: 0 of 0 frames "
         "stepped, this command steps 4320000\n",
         0},
        {1, "frames 86401\n", 2, 0,
         "test.txt:1: frames '86401': at most 86400 frames, a day of game time at 1 fps"},
        {1, "seconds 86400.5\n", 2, 0,
         "test.txt:1: seconds '86400.5': at most 86400 seconds, a day of game time"},
        {60, "frames 5184001\n", 2, 0, "test.txt:1: frames '5184001': at most 5184000 frames"},
        {60, "frames 1000000000000\n", 2, 0, "test.txt:1: frames '1000000000000': at most"},
        {60, "frames 123456789012345678901234567890\n", 2, 0, "test.txt:1: frames '1234"},
        {60, "frames -123456789012345678901234567890\n", 2, 0, "test.txt:1: frames takes one"},
        {60, "seconds 1e17\n", 2, 0, "test.txt:1: seconds '1e17': at most 86400 seconds"},
        {60, "seconds 1e300\n", 2, 0, "test.txt:1: seconds '1e300': at most"},
        {60, "seconds 1e400\n", 2, 0, "test.txt:1: seconds takes one number"},
        {60, "seconds inf\n", 2, 0, "test.txt:1: seconds takes one number"},
        {60, "seconds nan\n", 2, 0, "test.txt:1: seconds takes one number"},
        {60, "seconds -0.5\n", 2, 0, "test.txt:1: seconds takes one number"},
        {60, "frames 2\nseconds 1e-300\n", 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The rate is fixed when the host is constructed, so each row needs a host of its own.
        SceneRun run(BuildButtonScene, HeadlessOptions{.fps = c.fps});
        if (c.frame_limit != kNoLimit) run.runner.set_frame_limit(c.frame_limit);
        EXPECT_EQ(run.Run(c.script), c.status);
        EXPECT_EQ(run.host.world().time().frame(), c.frames_after);
        EXPECT_EQ(run.err.str().rfind(c.message, 0), 0u) << run.err.str();
    }
}

TEST_F(ScenarioRunnerTest, AScriptThatFailsToReadIsAnError) {
#ifdef _LIBCPP_VERSION
    GTEST_SKIP() << "libc++'s file streams take a failed read for the end of the file: no badbit";
#endif
    // A folder opens as a stream; its first read fails.
    std::ifstream folder(testing::TempDir());
    // Checks that the folder did open, so that the error tested below comes from the first read
    // and not from a failed open.
    ASSERT_TRUE(folder.is_open());
    EXPECT_EQ(runner.Run(folder, "scripts", err), 2);
    EXPECT_EQ(err.str(), "scripts: cannot read the script after line 0\n");
}

// Each store line is written as soon as it is accepted, and a later bad line undoes nothing. The
// run stops at that line, so coin stays 5 and never becomes 9.
TEST_F(ScenarioRunnerTest, TheStoreKeepsWhatRanBeforeTheBadLine) {
    EXPECT_EQ(Run("store int coin 5\nstore int level_unlock x\nstore int coin 9\n"), 2);
    EXPECT_EQ(store.GetInt("coin", -1), 5);
    EXPECT_FALSE(store.HasKey("level_unlock"));
}

TEST_F(ScenarioRunnerTest, AFrameLimitRefusesTheCommandThatWouldPassItWithoutStepping) {
    struct Case {
        int64_t limit;
        const char* script;
        int status;
        int64_t frames_after;  // the host's frame when the run ends
        const char* message;   // the start of the error, when refused
    };
    const Case cases[] = {
        {10, "frames 10\n", 0, 10, ""},
        {10, "frames 11\n", 2, 0, "test.txt:1: past the run's frame limit: 0 of 10"},
        {10, "frames 4\nseconds 0.1\n", 0, 10, ""},
        {10, "frames 4\nseconds 0.11\n", 2, 4,
         "test.txt:2: past the run's frame limit: 4 of 10 frames stepped, this command steps 7"},
        {10, "frames 4\nframes 6\nframes 0\nframes 1\n", 2, 10, "test.txt:4: past"},
        {3, "frames 1\nclick btn_count\nclick btn_count\n", 2, 3, "test.txt:3: past"},
        {0, "click btn_count\n", 2, 0, "test.txt:1: past the run's frame limit: 0 of 0"},
        {11, "drag 0 1\n", 2, 0,
         "test.txt:1: past the run's frame limit: 0 of 11 frames "
         "stepped, this command steps 12"},
        {0, "press 5 5\n", 2, 0,
         "test.txt:1: past the run's frame limit: 0 of 0 frames stepped, this command steps 1"},
        {0, "move 5 5\n", 2, 0, "test.txt:1: past the run's frame limit: 0 of 0"},
        {2, "press 5 5\nmove 6 6\nrelease\n", 2, 2,
         "test.txt:3: past the run's frame limit: 2 of 2 frames stepped, this command steps 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneRun limited;
        limited.runner.set_frame_limit(c.limit);
        EXPECT_EQ(limited.Run(c.script), c.status);
        EXPECT_EQ(limited.host.world().time().frame(), c.frames_after);
        EXPECT_EQ(limited.err.str().rfind(c.message, 0), 0u) << limited.err.str();
        // Using the frame count as a sign of booting works because no row here boots without
        // stepping, as a lone frames 0 would.
        EXPECT_EQ(limited.host.booted(), c.frames_after > 0) << "a refused command boots nothing";
    }
}

}  // namespace
}  // namespace mf
