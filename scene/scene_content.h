#pragma once

#include <string>
#include <string_view>

#include "data/game_content.h"
#include "platform/audio.h"
#include "scene/clip_table.h"
#include "scene/layout.h"
#include "scene/theme.h"

namespace mf {

// Everything the game scene is built from: the stat and level tables, the layout, the
// interface's theme and the sound clips. The host loads it once and provides it as a service;
// it must outlive the world.
struct SceneContent {
    GameContent game;
    Layout layout;
    Theme theme;
    // Loaded once; the scene keeps pointers to its clips.
    ClipTable clips;
    // The music loops, from sounds/music.txt (NAME.ogg beside it).
    ClipTable music;

    SceneContent() = default;
    SceneContent(const SceneContent&) = delete;
    SceneContent& operator=(const SceneContent&) = delete;

    // The clip of that name, or nullptr (the effect is then silent).
    const AudioClip* Clip(std::string_view name) const { return clips.Find(name); }
    // The music loop of that name, or nullptr (the game is then without music).
    const AudioClip* Music(std::string_view name) const { return music.Find(name); }

    // Reads stats.json, levels.json, layout.json, theme.json, sounds/clips.txt and
    // sounds/music.txt from
    // `folder`; a failure names the file and what is wrong in it.
    static bool Load(std::string_view folder, SceneContent& content, std::string& error);
};

}  // namespace mf
