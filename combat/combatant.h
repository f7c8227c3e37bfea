#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/rotation.h"
#include "combat/unit_roster.h"
#include "data/animal_type.h"
#include "data/evolution.h"
#include "data/unit_stats.h"
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/particle_effect.h"
#include "platform/physics.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/world_bar.h"

namespace mf {

class Arrow;
class SceneObject;

// What the player's units and the opponents share: stats, flags, clips, target choice and
// walking, the close-combat and shooting routines, and the steps of a hit and a death that
// are the same on both sides. `Ally` and `Enemy` add what differs and name the opponent.
class Combatant : public Component, public ContactListener {
public:
    static constexpr float kAnimSpeed = 1.5f;
    static constexpr float kThrowSpeed = 25;
    static constexpr float kNoTarget = 100000;
    static constexpr float kReleaseAnimTime = 0.7f;  // over anim_speed: the shot's wind-up
    static constexpr float kRecoil = 1;
    static constexpr float kRecoilSeconds = 0.1f;
    static constexpr float kHealthSlideSeconds = 0.2f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    animal_type animalType = animal_type::animal;
    mf::evolution evolution = mf::evolution::e1;
    int32_t hp = 0;
    int32_t curhp = 0;
    int32_t damage = 0;
    float attack_dur = 1;
    float move_speed = 4;
    float throw_speed = kThrowSpeed;
    Ref<SceneObject> throw_position;
    std::vector<Ref<Arrow>> throw_objects;
    Rotation<Ref<Arrow>> throw_objects_queue;
    // The visible model under the root.
    Ref<SceneObject> body;
    Ref<WorldBar> hp_fill;
    Ref<ParticleEffect> atk_par;
    Ref<ParticleEffect> machine_dead_par;
    bool dead = false;
    bool start_attack = false;
    bool attacking = false;
    Ref<Animator> anim;
    // Clip names of the animator; an empty name is a clip the unit does not have.
    std::string idle, walk, die, victory;
    std::vector<std::string> attacks;
    bool win = false;
    float anim_speed = kAnimSpeed;
    RoutineHandle ieMeleAttack;  // never assigned
    RoutineHandle ieAttacking;
    Vec3 atk_pos{};

    // The level's unit lists, handed over by whoever made the unit; empty once the level is
    // gone, and then the unit asks nothing.
    Ref<UnitRoster> roster;

    void SetData(const UnitStats& stats);
    void StartAttack();
    void Victory();
    void TakeDamageByArrow(int32_t damage, Vec3 pos);
    virtual void TakeDamage(int32_t damage, bool byArrow) = 0;
    virtual void Dead() = 0;

    // The other side: its tag (a view, so that a unit touching its own side is told apart by
    // the length), and the unit of a body tagged so, if any.
    virtual std::string_view opponent_tag() const = 0;
    virtual Combatant* OpponentOf(SceneObject& other) const = 0;
    // The nearest living opponent, or nothing.
    virtual Combatant* NearestOpponent() const = 0;
    virtual bool opponents_left() const = 0;
    bool ally_side() const { return ally_side_; }
    // What the unit did in its latest frame, for tools: walked toward a target; is shooting.
    bool walking() const { return walking_; }
    bool shooting() const { return shooting_; }

    void OnContactBegin(const Contact& contact) override { Touching(contact); }
    void OnContactStay(const Contact& contact) override { Touching(contact); }
    void OnContactEnd(const Contact& contact) override;

protected:
    explicit Combatant(bool ally_side) : ally_side_(ally_side) {}
    void OnCreate() override;
    void OnFrame() override;

    // The side's names for the opponent of the running engagement and the one walked to.
    virtual Combatant* engaged() const = 0;
    virtual void set_engaged(Combatant* opponent) = 0;
    virtual void set_walk_target(Combatant* opponent) = 0;
    // Joins the side's living list; then, once the animator runs at anim_speed, Joined.
    virtual void Join() = 0;
    virtual void Joined() {}
    // The unit is going away: off every list, deciding nothing.
    virtual void Drop() = 0;
    void OnDestroy() override;
    virtual void EnterBattle() {}

    // The shared steps of a hit and a death.
    bool TakesHits() const { return curhp > 0; }
    void SlideHealthBar();
    void PlayHitSound(bool byArrow);
    void Vibrate();
    void PlayDeathEffects();
    void PlayDeathSound();
    void HideHealthBar();
    void StopBodyTweens();
    void ScheduleAnimatorStop();

    // The close-combat routine (IENearAttack / IEAttack) and the shooting one (IEMeleAttack).
    Routine CloseCombat(Ref<Combatant> opponent);
    Routine Shoot();

private:
    Routine JoinNextFrame();
    void Touching(const Contact& contact);
    void Face(Vec3 from, Vec3 target);
    bool Play(const std::string& clip);
    const std::string& RandomAttack();

    bool ally_side_;
    bool walking_ = false;
    bool shooting_ = false;
    // What the last turn of the body was worked out from, and the local rotation it gave.
    struct Facing {
        float yaw = 0;
        Quat parent_rotation{};
        Quat local{};
        bool set = false;
    };
    Facing faced_;
};

// The unit of `list` nearest to `from`, skipping the dead: ties go to the earlier one, and
// nothing at kNoTarget or beyond is chosen.
template <class T>
T* NearestLiving(const std::vector<Ref<T>>& list, Vec3 from) {
    float best = Combatant::kNoTarget;
    T* nearest = nullptr;
    for (const Ref<T>& ref : list) {
        T* unit = ref.get();
        if (unit == nullptr || unit->dead) continue;
        const float distance = Distance(from, unit->transform().position());
        if (distance < best) {
            best = distance;
            nearest = unit;
        }
    }
    return nearest;
}

}  // namespace mf
