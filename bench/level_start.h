#pragma once

#include "board/level_control.h"
#include "board/level_view.h"
#include "platform/button.h"
#include "platform/scene_object.h"

namespace mf::bench {

// Starts the level's battle as a player does, with the start button's click: the benchmarks
// read the level through its view and change it only the ways a player can.
inline bool PressStart(const LevelView& level) {
    SceneObject* start = level ? level->btn_start.get() : nullptr;
    Button* button = start ? start->GetComponent<Button>() : nullptr;
    if (!button) return false;
    button->onClick.Invoke();
    return true;
}

}  // namespace mf::bench
