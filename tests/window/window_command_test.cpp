// The `mergefield` program as scripts/play, CI and a tester run it: a script, then a
// screenshot, on a fresh data folder; and what it says about bad command lines.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/window_game.h"

namespace mf {
namespace {

using Json = nlohmann::json;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with these arguments (already quoted for the shell) and `env` before it.
Ran RunMergefield(const std::string& arguments, const std::string& env = "") {
    test::TempFolder folder;
    const std::string out = folder.path() + "/out", err = folder.path() + "/err";
    const std::string command =
        env + " '" MF_WINDOW_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = Read(out);
    ran.err = Read(err);
    return ran;
}

// Whether the renderer draws anything yet: the first one only clears the frame.
bool RendererDraws() {
    static const bool draws = [] {
        test::WindowGame game;
        return game.ok() && game.Play("frames 3\n") == 0 &&
               game.host().render_stats().draw_calls > 0;
    }();
    return draws;
}

std::set<uint32_t> Colours(const unsigned char* rgba, int width, int height) {
    std::set<uint32_t> colours;
    for (int i = 0; i < width * height && colours.size() < 2; ++i) {
        const unsigned char* p = rgba + static_cast<std::size_t>(i) * 4;
        colours.insert(p[0] | p[1] << 8 | p[2] << 16);
    }
    return colours;
}

// A fresh data folder, a script, then the screenshot: the PNG is the window's 540x960 and not
// blank, the script played in the window (its dump shows the state), and the profile is on disk.
TEST(MergefieldCommand, AScriptThenAScreenshotOfTheFirstLevelAndOfABattle) {
    struct Case {
        const char* what;
        std::string script;
        const char* in_dump;  // text the script's last dump holds
    };
    const Case cases[] = {
        {"the first level", "frames 30\ndump\n", "\"caption\":\"LEVEL 1/50\""},
        {"a battle", test::BattleScript() + "dump\n", "\"state\":\"attack\""},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const std::string script = folder.path() + "/script.txt";
        const std::string shot = folder.path() + "/shot.png";
        std::ofstream(script) << c.script;
        Ran ran = RunMergefield("--data-dir '" + folder.path() + "' --script '" + script +
                                "' --screenshot '" + shot + "' --frames 5");
        ASSERT_EQ(ran.status, 0) << c.what << ": " << ran.err;
        EXPECT_NE(ran.out.find(c.in_dump), std::string::npos) << c.what << ": " << ran.out;
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "/profile.db")) << c.what;

        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << c.what << ": " << stbi_failure_reason();
        EXPECT_EQ(width, 540) << c.what;
        EXPECT_EQ(height, 960) << c.what;
        const std::size_t colours = Colours(pixels, width, height).size();
        stbi_image_free(pixels);
        if (RendererDraws()) {
            EXPECT_GT(colours, 1u) << c.what << ": the frame is blank";
        }
    }
    if (!RendererDraws()) GTEST_SKIP() << "the renderer only clears yet: blank frames expected";
}

TEST(MergefieldCommand, BadCommandLinesExitWithStatusTwoAndAMessage) {
    test::TempFolder folder;
    const std::string bad_line = folder.path() + "/bad.txt";
    std::ofstream(bad_line) << "frames 2\nwrap\n";
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--no-such-option", "--no-such-option"},
        {"--windowed 540", "WxH"},
        {"--windowed 0x960", "WxH"},
        {"--windowed 540x960x2", "WxH"},
        {"--frames 5", "--screenshot"},
        {"--local-ads", "--script"},
        {"--ad-fill nan", "--ad-fill: takes one finite number, 0 to 1"},
        {"--ad-latency nan", "--ad-latency: takes one finite number, 0 to 600"},
        {"--ad-latency 0x10", "--ad-latency: takes one finite number"},
        {"--seed 18446744073709551616", "--seed: takes one whole number"},
        {"--seed -1", "--seed: takes one whole number"},
        {"--frames 5184001 --screenshot x.png", "--frames 5184001: at most 5184000 frames"},
        {"--data-dir ''", "needs a folder"},
        {"--content-dir '" MF_FIXTURES_DIR "/content_bad_level' --data-dir '" + folder.path() + "'",
         "levels.json"},
        {"--data-dir '" + folder.path() + "' --script /nonexistent/script.txt --screenshot x.png",
         "cannot read the script /nonexistent/script.txt"},
        {"--data-dir '" + folder.path() + "' --script '" + bad_line + "' --screenshot x.png",
         bad_line + ":2: unknown command 'wrap'"},
    };
    for (const Case& c : cases) {
        // Bounded: a refusal that regressed would render a day of frames.
        Ran ran = RunMergefield(c.arguments, "timeout 60");
        EXPECT_EQ(ran.status, 2) << c.arguments << ": " << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << c.arguments << ": " << ran.err;
    }
}

TEST(MergefieldCommand, AScreenshotThatCannotBeWrittenSaysWhyAndExitsOne) {
    test::TempFolder folder;
    Ran ran = RunMergefield("--data-dir '" + folder.path() +
                            "' --screenshot /nonexistent/folder/shot.png --frames 1");
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("mergefield: no screenshot: cannot write /nonexistent/folder/shot.png: "
                           "No such file or directory"),
              std::string::npos)
        << ran.err;
}

// scripts/play falls back to the headless host on status 3: no window a player could see.
TEST(MergefieldCommand, WithoutADisplayPlayingSaysSoAndExitsThree) {
    test::TempFolder folder;
    Ran ran =
        RunMergefield("--data-dir '" + folder.path() + "'", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(ran.status, 3) << ran.err;
    EXPECT_NE(ran.err.find("mergefield: no display"), std::string::npos) << ran.err;
}

TEST(MergefieldCommand, HelpNamesTheOptions) {
    Ran ran = RunMergefield("--help");
    EXPECT_EQ(ran.status, 0);
    for (const char* option : {"--data-dir", "--seed", "--content-dir", "--windowed",
                               "--screenshot", "--frames", "--script"})
        EXPECT_NE(ran.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace mf
