#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "app/window/window_host.h"
#include "engine/profile_store.h"
#include "platform/button.h"
#include "platform/rect_transform.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/board/headless_game.h"
#include "tests/support/temp_folder.h"
#include "tools/scenario/scenario_runner.h"

namespace mf::test {

// The game in a window on a fresh profile file in a temporary folder, with the sim's fixed
// clock, so that scripts play as they do headless. Ads come from the local network and show
// in the overlay, as in free play, unless `scripted_ads` asks for the sim's scripted ones.
class WindowGame {
public:
    explicit WindowGame(uint64_t seed = 7, int width = 540, int height = 960,
                        bool scripted_ads = false, StartScene start = StartScene::Game) {
        RegisterScenes(scenes_, start);
        // A fresh process: the push start-up runs again.
        FireBaseRemote::ResetProcessState();
        profile_ = ProfileStore::Open(folder_.path());
        EXPECT_TRUE(profile_.persistent) << profile_.warning;
        WindowHostOptions options;
        options.window.width = width;
        options.window.height = height;
        options.window.vsync = false;
        options.seed = seed;
        options.sounds_folder = std::string(MF_CONTENT_DIR) + "/sounds";
        options.fixed_clock = true;
        options.scripted_ads = scripted_ads;
        std::string error;
        host_ = WindowHost::Create(scenes_, options, error);
        EXPECT_NE(host_, nullptr) << error;
        if (!host_) return;
        host_->world().services().Provide<KeyValueStore>(profile_.store.get());
        host_->world().services().Provide<SceneContent>(&ShippedContent());
        runner_ = std::make_unique<ScenarioRunner>(*host_, *profile_.store, out_);
    }

    bool ok() const { return host_ != nullptr; }
    WindowHost& host() { return *host_; }
    World& world() { return host_->world(); }
    KeyValueStore& store() { return *profile_.store; }
    const std::string& folder() const { return folder_.path(); }

    // Plays a script through the scenario runner; the run's status, errors in err().
    int Play(const std::string& script) {
        std::istringstream in(script);
        return runner_->Run(in, "play.txt", err_);
    }
    std::string err() const { return err_.str(); }
    std::string out() const { return out_.str(); }
    // The host goes (and the profile file is closed) before the folder is read again.
    void Close() {
        runner_.reset();
        host_.reset();
        profile_.store.reset();
    }

private:
    TempFolder folder_;
    SceneRegistry scenes_;
    // Before the host: the world may read the profile while it tears down.
    ProfileStore::Opened profile_;
    std::unique_ptr<WindowHost> host_;
    std::ostringstream out_, err_;
    std::unique_ptr<ScenarioRunner> runner_;
};

// A drawable pixel (origin bottom-left) as the window point a mouse event carries.
inline SDL_Event MouseButton(WindowHost& host, Uint32 type, Vec2 pixel) {
    const Vec2 window = host.window().window_size();
    const Vec2 drawable = host.drawable_size();
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<int>(pixel.x * window.x / drawable.x);
    event.button.y = static_cast<int>((drawable.y - pixel.y) * window.y / drawable.y);
    return event;
}

// The centre of the visible button of that name, in drawable pixels: the game's own, raised
// by the banner's strip under the game's area while one is up.
inline Vec2 ButtonCentre(WindowHost& host, std::string_view name) {
    for (Button* button : host.world().FindComponents<Button>())
        if (button->object().name() == name)
            return button->object().GetComponent<RectTransform>()->ScreenRect().center() +
                   Vec2{0, host.ad_overlay().banner_height()};
    ADD_FAILURE() << "no button named " << name;
    return {};
}

// A quick click of the mouse on the button, through SDL's event queue: down and up before the
// next frame, then a few frames for the game to act on it.
inline void MouseClick(WindowHost& host, std::string_view button) {
    const Vec2 at = ButtonCentre(host, button);
    SDL_Event down = MouseButton(host, SDL_MOUSEBUTTONDOWN, at);
    SDL_Event up = MouseButton(host, SDL_MOUSEBUTTONUP, at);
    EXPECT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    EXPECT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    host.StepFrames(4);
}

// A level bought into and started: two units bought beside the saved one, then the fight.
inline std::string BattleScript() {
    return "store int coin 100\n"
           "store int level_unlock 2\n"
           "store string current_team {\"positions\":[{\"type\":0,\"evolution\":0,"
           "\"index_pos\":2}]}\n"
           "frames 3\n"
           "click buy_animal\n"
           "click buy_human\n"
           "frames 3\n"
           "click btn_start\n"
           "seconds 2\n";
}

}  // namespace mf::test
