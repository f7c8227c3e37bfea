// A session in the window as a player has it: the mouse plays, closing the window ends it,
// and what was played is on disk afterwards.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/window/window_session.h"
#include "platform/button.h"
#include "platform/rect_transform.h"
#include "tests/window/window_game.h"

namespace mf {
namespace {

using test::ButtonCentre;
using test::MouseButton;
using test::WindowGame;

const std::string kLevelTwo =
    "store int coin 100\n"
    "store int level_unlock 2\n"
    "store string current_team {\"positions\":[{\"type\":0,\"evolution\":0,\"index_pos\":2}]}\n"
    "frames 3\n";

int UnitsInTeam(const std::string& team) {
    int count = 0;
    for (std::size_t at = team.find("index_pos"); at != std::string::npos;
         at = team.find("index_pos", at + 1))
        ++count;
    return count;
}

// The buy button clicked with the mouse, through SDL's event queue: the game buys a unit.
TEST(WindowSession, TheMouseBuysAUnitThroughTheWindowsEvents) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play(kLevelTwo), 0) << game.err();
    WindowHost& host = game.host();
    const int64_t coin = game.store().GetInt("coin", 0);
    const Vec2 buy = ButtonCentre(game.host(), "buy_animal");

    SDL_Event down = MouseButton(host, SDL_MOUSEBUTTONDOWN, buy);
    SDL_Event up = MouseButton(host, SDL_MOUSEBUTTONUP, buy);
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    host.StepFrame();
    ASSERT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    host.StepFrames(3);
    EXPECT_LT(game.store().GetInt("coin", 0), coin);
    EXPECT_EQ(UnitsInTeam(game.store().GetString("current_team", "")), 2);
}

// While a script plays, the mouse does not reach the game: a person watching cannot change
// what the script does.
TEST(WindowSession, TheMouseDoesNotReachTheGameWhileAScriptPlays) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play(kLevelTwo), 0) << game.err();
    WindowHost& host = game.host();
    const Vec2 buy = ButtonCentre(game.host(), "buy_animal");
    SDL_Event down = MouseButton(host, SDL_MOUSEBUTTONDOWN, buy);
    SDL_Event up = MouseButton(host, SDL_MOUSEBUTTONUP, buy);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    test::TempFolder folder;
    const std::string script = folder.path() + "/wait.txt";
    std::ofstream(script) << "frames 5\n";
    std::ostringstream out, err;
    ASSERT_EQ(PlayScript(host, game.store(), true, script, out, err), 0) << err.str();
    EXPECT_EQ(UnitsInTeam(game.store().GetString("current_team", "")), 1);
}

// Closing the window, or Escape, ends play; the quit's commit takes what the last frame's
// did not, and the purchase made before is on disk when the profile is opened again.
TEST(WindowSession, ClosingTheWindowOrEscapeEndsPlayWithTheProfileOnDisk) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    for (const SDL_Event& close : {quit, escape}) {
        WindowGame game;
        ASSERT_TRUE(game.ok());
        ASSERT_EQ(game.Play(kLevelTwo + "click buy_animal\nframes 2\n"), 0) << game.err();
        const int64_t coin = game.store().GetInt("coin", 0);
        ASSERT_LT(coin, 100);
        // As if the game changed a value after the last frame's commit.
        game.store().SetInt("level_unlock", 3);
        SDL_Event event = close;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        PlayUntilClosed(game.host());
        EXPECT_TRUE(game.host().quit_requested());
        std::ostringstream err;
        EXPECT_TRUE(SaveAtQuit(game.store(), true, err)) << err.str();
        game.Close();

        ProfileStore::Opened again = ProfileStore::Open(game.folder());
        ASSERT_TRUE(again.persistent) << again.warning;
        EXPECT_EQ(again.store->GetInt("coin", -1), coin);
        EXPECT_EQ(again.store->GetInt("level_unlock", -1), 3);
        EXPECT_EQ(UnitsInTeam(again.store->GetString("current_team", "")), 2);
    }
}

// A window closed while a script plays ends the script there: nothing more is stepped.
TEST(WindowSession, AWindowClosedDuringAScriptEndsIt) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    test::TempFolder folder;
    const std::string script = folder.path() + "/long.txt";
    std::ofstream(script) << "frames 3\nseconds 3600\nframes 5\n";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    std::ostringstream out, err;
    PlayScript(game.host(), game.store(), true, script, out, err);
    EXPECT_TRUE(game.host().quit_requested());
    EXPECT_EQ(game.world().time().frame(), 0);
}

}  // namespace
}  // namespace mf
