#pragma once

#include <cstdint>

#include "combat/unit_roster.h"
#include "data/animal_type.h"
#include "data/evolution.h"
#include "data/unit_stats.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/world_bar.h"

namespace mf {

class SceneObject;

// An opponent on the field. Kind and tier come with its template; stats and its roster
// arrive right after it is placed, and it joins the roster's living list one frame later.
class Enemy : public Component {
public:
    static constexpr float kAnimSpeed = 1.5f;

    animal_type animalType = animal_type::animal;
    mf::evolution evolution = mf::evolution::e1;
    int32_t hp = 0;
    int32_t curhp = 0;
    int32_t damage = 0;
    float attack_dur = 1;
    float move_speed = 4;
    Ref<SceneObject> body;
    Ref<WorldBar> hp_fill;
    bool dead = false;
    bool start_attack = false;
    bool attacking = false;
    Ref<Animator> anim;
    bool win = false;
    float anim_speed = kAnimSpeed;
    // The level's unit lists, set by whoever placed the unit; empty once the level is gone.
    Ref<UnitRoster> roster;

    void SetData(const UnitStats& stats);
    // Enters the battle; the fighting itself comes with the combat behaviour.
    void StartAttack();
    void Victory();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    Routine JoinNextFrame();
};

}  // namespace mf
