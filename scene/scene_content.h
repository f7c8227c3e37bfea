#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "data/game_content.h"
#include "platform/audio.h"
#include "scene/layout.h"

namespace mf {

// Everything the game scene is built from: the stat and level tables, the layout and the
// sound clips. The host loads it once and provides it as a service; it must outlive the world.
struct SceneContent {
    GameContent game;
    Layout layout;
    // A deque, so that the scene's pointers to clips stay valid.
    std::deque<AudioClip> clips;

    SceneContent() = default;
    SceneContent(const SceneContent&) = delete;
    SceneContent& operator=(const SceneContent&) = delete;

    // The clip of that name, or nullptr (the effect is then silent).
    const AudioClip* Clip(std::string_view name) const;

    // Reads stats.json, levels.json, layout.json and sounds/clips.txt from `folder`; a
    // failure names the file and what is wrong in it.
    static bool Load(std::string_view folder, SceneContent& content, std::string& error);
    static bool ParseClips(std::string_view text, std::string_view file,
                           std::deque<AudioClip>& clips, std::string& error);
};

}  // namespace mf
