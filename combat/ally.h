#pragma once

#include <cstdint>

#include "combat/unit_roster.h"
#include "data/animal_type.h"
#include "data/evolution.h"
#include "data/unit_stats.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/pointer_press_listener.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/world_bar.h"

namespace mf {

class SceneObject;

// A player unit on the board. Kind and tier come with its template; stats and its roster
// arrive right after it is made, and it joins the roster's living list one frame later.
// Before the battle a touch on it picks it up for the board to drag.
class Ally : public Component, public PointerPressListener {
public:
    static constexpr float kPopScale = 0.2f;
    static constexpr float kPopSeconds = 0.5f;
    static constexpr float kAnimSpeed = 1.5f;

    // The unit the player is holding, or nothing.
    static inline Ref<Ally> current;

    animal_type animalType = animal_type::animal;
    mf::evolution evolution = mf::evolution::e1;
    int32_t hp = 0;
    int32_t curhp = 0;
    int32_t damage = 0;
    float attack_dur = 1;
    float move_speed = 4;
    // The visible model under the root.
    Ref<SceneObject> body;
    Ref<WorldBar> hp_fill;
    Ref<Animator> anim;
    bool dead = false;
    bool start_attack = false;
    bool attacking = false;
    bool win = false;
    // The board cell the unit stands on.
    Ref<SceneObject> grid;
    float anim_speed = kAnimSpeed;
    // The level's unit lists, set by whoever made the unit; empty once the level is gone.
    Ref<UnitRoster> roster;

    void SetData(const UnitStats& stats);
    // Enters the battle; the fighting itself comes with the combat behaviour.
    void StartAttack();
    void Victory();
    // Sets the cell and stands on it.
    void Spawn(SceneObject& cell);
    // A touch began on the selection collider: pick this unit up.
    void OnPointerPressed() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    Routine JoinNextFrame();
    // Touches land on the first collider before the battle; the second takes the hits in it.
    void UseBattleCollider(bool battle);
};

}  // namespace mf
