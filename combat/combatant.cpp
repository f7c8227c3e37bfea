#include "combat/combatant.h"

#include <algorithm>
#include <cmath>

#include "combat/arrow.h"
#include "feedback/sound_control.h"
#include "feedback/vibration.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

constexpr float kAnimatorStopBeforeEnd = 0.6f;
constexpr int64_t kHitVibrationMs = 100;
// The model thrown over when a human unit is destroyed: onto its side, turned about its own
// front-to-back axis from the way it faced, so it lies within its cell. With +y up and +z
// forward, the angles (180, 90, 180) would only turn it a quarter about y, left standing.
constexpr Vec3 kFallenHuman{0, 0, 90};
constexpr float kFallDelay = 0.1f;
// It topples rather than snaps, and lands with a small bounce.
constexpr float kFallSeconds = 0.35f;

// Stricter than ==: 0.0 and -0.0 count as different. Such a mismatch costs Face one extra
// computation, not a wrong turn.
bool SameBits(Quat a, Quat b) {
    return FloatBits(a.w) == FloatBits(b.w) && FloatBits(a.x) == FloatBits(b.x) &&
           FloatBits(a.y) == FloatBits(b.y) && FloatBits(a.z) == FloatBits(b.z);
}

// Only the look turns: the body carries no collider, so where the unit stands and what
// touches it stay as they were.
void ThrowOver(SceneObject& model) {
    Transform& t = model.transform();
    const Quat fallen = t.local_rotation() * Quat::Euler(kFallenHuman);
    model.world()
        .tweens()
        .LocalRotate(t, fallen.EulerAngles(), kFallSeconds)
        .SetEase(Ease::OutBounce)
        .SetUpdate(TimeMode::Real);
}

// Lands exactly on the goal once it is within one step, so a unit does not overshoot. With a gap
// of 2 and a step of 0.08 the gap is scaled by 0.04.
Vec3 StepTowards(Vec3 from, Vec3 to, float max_step) {
    const Vec3 gap = to - from;
    const float distance = Distance(from, to);
    if (distance <= max_step || distance == 0) return to;
    return from + gap * (max_step / distance);
}

}  // namespace

void Combatant::OnCreate() {
    throw_objects_queue.Assign(throw_objects);
    StartRoutine(JoinNextFrame());
}

void Combatant::OnDestroy() {
    Drop();
}

// Every other component of the scene has made its creation step by then.
Routine Combatant::JoinNextFrame() {
    co_await NextFrame{};
    Join();
    if (Animator* animator = anim.get()) animator->speed = anim_speed;
    Joined();
}

// Leaves curhp alone: StartAttack copies hp into it, and a unit whose curhp is still 0 fails
// TakesHits.
void Combatant::SetData(const UnitStats& stats) {
    hp = stats.hp;
    damage = stats.damage;
    attack_dur = stats.attack_dur;
    move_speed = stats.move_speed;
    if (WorldBar* bar = hp_fill.get()) bar->set_fill_amount(1);
}

void Combatant::StartAttack() {
    dead = false;
    start_attack = true;
    curhp = hp;
    EnterBattle();
    if (animalType == animal_type::human) StartRoutine(Shoot());
}

void Combatant::Victory() {
    win = true;
    if (animalType == animal_type::animal && !victory.empty()) Play(victory);
}

void Combatant::TakeDamageByArrow(int32_t hit, Vec3 pos) {
    TakeDamage(hit, true);
    if (ParticleEffect* flash = atk_par.get()) flash->Play(pos);
}

// The frame step: a fighting animal walks to the nearest living opponent until an
// engagement holds it.
void Combatant::OnFrame() {
    walking_ = false;
    if (!start_attack || attacking || dead || animalType != animal_type::animal) return;
    Combatant* target = NearestOpponent();
    // Passed on even when null, so the side does not keep a former target.
    set_walk_target(target);
    if (target == nullptr) return;
    walking_ = true;
    if (Animator* animator = anim.get()) {
        const AnimationClip* playing = animator->current();
        if (playing == nullptr || playing->name != walk || !animator->playing()) Play(walk);
    }
    const Vec3 from = transform().position();
    const Vec3 to = target->transform().position();
    Face(from, to);
    transform().set_position(StepTowards(from, to, move_speed * world().time().delta()));
}

// Most frames face the way the last one did (a unit walking straight, a shooter aiming at one
// that stands): the turn, three sines and cosines, is only worked out again when the heading,
// the parent's rotation or the body's own rotation has changed since.
void Combatant::Face(Vec3 from, Vec3 target) {
    SceneObject* model = body.get();
    if (model == nullptr) return;
    // Height is ignored and yaw counts from +Z: a target straight along +Z gives 0, one along +X
    // gives 90.
    const float yaw = std::atan2(target.x - from.x, target.z - from.z) * kRadiansToDegrees;
    Transform& t = model->transform();
    const Transform* parent = t.parent();
    const Quat parent_rotation = parent ? parent->rotation() : Quat::Identity();
    if (faced_.set && FloatBits(yaw) == FloatBits(faced_.yaw) &&
        SameBits(parent_rotation, faced_.parent_rotation) &&
        SameBits(t.local_rotation(), faced_.local))
        return;
    t.set_euler_angles({0, yaw, 0});
    // The local rotation is read back after the turn, so one set from elsewhere later differs from
    // it and forces a new turn.
    faced_ = {yaw, parent_rotation, t.local_rotation(), true};
}

bool Combatant::Play(const std::string& clip) {
    Animator* animator = anim.get();
    return animator != nullptr && !clip.empty() && animator->Play(clip);
}

const std::string& Combatant::RandomAttack() {
    static const std::string kNone;
    if (attacks.empty()) return kNone;
    const auto count = static_cast<int32_t>(attacks.size());
    return attacks[static_cast<std::size_t>(world().random().Range(0, count))];
}

// An engagement starts while the body touches a living or dead opponent's; one at a time.
void Combatant::Touching(const Contact& contact) {
    // Runs for contact begin and stay alike, so an animal still touching after an engagement ends
    // can start another.
    if (animalType != animal_type::animal || dead || attacking || contact.other == nullptr) return;
    if (contact.other->tag() != opponent_tag()) return;
    Combatant* opponent = OpponentOf(*contact.other);
    // Set before the routine starts, so the next contact report cannot open a second engagement.
    // With a null opponent CloseCombat clears it again.
    attacking = true;
    set_engaged(opponent);
    ieAttacking = StartRoutine(CloseCombat(opponent));
    if (contact.point_count > 0) atk_pos = contact.points[0].point;
}

void Combatant::OnContactEnd(const Contact& contact) {
    if (animalType != animal_type::animal || dead || contact.other == nullptr) return;
    if (contact.other->tag() != opponent_tag()) return;
    Combatant* opponent = engaged();
    // Parting from some other opponent leaves the running engagement alone.
    if (opponent == nullptr || &opponent->object() != contact.other) return;
    set_engaged(nullptr);
    attacking = false;
    // Without this the routine would go on striking an opponent no longer in touch.
    StopRoutine(ieAttacking);
}

Routine Combatant::CloseCombat(Ref<Combatant> opponent) {
    // One randomly drawn clip sets the rhythm of the whole engagement, though each strike draws
    // its own. With attack_dur 1 and a clip of 0.4 s the unit counts down 0.6 s, strikes and waits
    // 0.4 s: one strike a second. A clip longer than attack_dur leaves no countdown.
    const float atk_dur = anim ? anim->ClipLength(RandomAttack()) : 0;
    float dur = attack_dur - atk_dur;
    for (;;) {
        while (dur > 0 && opponent && !opponent->dead) {
            dur -= world().time().delta();
            co_await NextFrame{};
        }
        // A destroyed opponent counts as a dead one.
        Combatant* target = opponent.get();
        // The unit's own death ends the routine here too, since OnContactEnd ignores a dead unit.
        if (target == nullptr || target->dead || dead) {
            opponent.Reset();
            attacking = false;
            co_return;
        }
        Face(transform().position(), target->transform().position());
        Play(RandomAttack());
        target->TakeDamage(damage, false);
        if (ParticleEffect* flash = atk_par.get()) flash->Play(atk_pos);
        if (animalType == animal_type::animal) SoundControl::Play(&SoundControl::fireball, 0.9f);
        co_await WaitSeconds{atk_dur};
        dur = attack_dur - atk_dur;
    }
}

// Cleared however the routine ends: by itself, or with its unit. A named namespace, not a
// type local to Shoot: the routine's frame holds it, and a unity build (MF_UNITY) wants the
// frame's fields to have linkage.
namespace combatant_shoot {
struct Shooting {
    explicit Shooting(bool& flag) : flag_(flag) { flag_ = true; }
    ~Shooting() { flag_ = false; }
    bool& flag_;
};
}  // namespace combatant_shoot

Routine Combatant::Shoot() {
    combatant_shoot::Shooting shooting(shooting_);
    const float delay = kReleaseAnimTime / anim_speed;
    Ref<Combatant> target = NearestOpponent();
    for (;;) {
        float dur = attack_dur - delay;
        bool retarget = false;
        while (dur > 0) {
            Combatant* aimed = target.get();
            if (aimed == nullptr) co_return;  // nobody to aim at: for good
            if (aimed->dead) {
                target = NearestOpponent();
                retarget = true;
                break;
            }
            dur -= world().time().delta();
            Face(transform().position(), aimed->transform().position());
            co_await NextFrame{};
        }
        if (retarget) continue;  // the countdown starts again in full

        if (dead || !opponents_left()) {
            attacking = false;
            co_return;
        }
        if (!target || target->dead) continue;
        if (SceneObject* model = body.get()) {
            // The body kicks back as the arrow leaves, then returns.
            world().timers().After(
                *model, delay,
                [model] {
                    Transform& t = model->transform();
                    model->world()
                        .tweens()
                        .LocalMoveAxis(t, Axis::Z, t.local_position().z - kRecoil, kRecoilSeconds)
                        .OnComplete([model] {
                            model->world().tweens().LocalMoveAxis(model->transform(), Axis::Z, 0,
                                                                  kRecoilSeconds);
                        });
                },
                TimeMode::Game);
        }
        co_await WaitSeconds{delay};

        if (dead || !opponents_left()) {
            attacking = false;
            co_return;
        }
        Combatant* aimed = target.get();
        if (aimed == nullptr || throw_objects_queue.empty()) continue;
        SoundControl::Play(&SoundControl::bowing, 0.2f);
        Arrow* arrow = throw_objects_queue.TakeHead().get();
        const Vec3 launch =
            throw_position ? throw_position->transform().position() : transform().position();
        const Vec3 aim = aimed->transform().position();
        if (arrow != nullptr) arrow->SetMove(ally_side_, launch, aim, damage, throw_speed);
        Face(launch, aim);
    }
}

void Combatant::SlideHealthBar() {
    WorldBar* bar = hp_fill.get();
    if (bar == nullptr) return;
    // The hp test avoids a division by zero, and the clamp absorbs a last hit that took curhp
    // below 0: 50 of 200 gives 0.25, -30 of 200 gives 0.
    const float to =
        hp > 0 ? std::clamp(static_cast<float>(curhp) / static_cast<float>(hp), 0.0f, 1.0f) : 0.0f;
    // A slide still running would compete with the new one for the same fill. The new one starts
    // from whatever the bar shows now.
    world().tweens().Kill(*bar);
    world().tweens().Value(*bar, bar->fill_amount, to, kHealthSlideSeconds,
                           [bar](float value) { bar->set_fill_amount(value); });
}

void Combatant::PlayHitSound(bool byArrow) {
    if (byArrow)
        SoundControl::Play(&SoundControl::takedamage_bowing, 0.3f);
    else
        SoundControl::Play(&SoundControl::takedamage, 0.7f);
}

void Combatant::Vibrate() {
    Vibration::Vibrate(world(), kHitVibrationMs);
}

void Combatant::PlayDeathEffects() {
    if (win) return;  // the winning side falls without a show
    if (animalType == animal_type::human) {
        if (ParticleEffect* smoke = machine_dead_par.get()) smoke->Play();
        if (Animator* animator = anim.get()) animator->set_enabled(false);
        if (SceneObject* model = body.get())
            world().timers().After(
                *model, kFallDelay, [model] { ThrowOver(*model); }, TimeMode::Real);
        return;
    }
    Play(die);
}

void Combatant::PlayDeathSound() {
    if (animalType == animal_type::human) {
        SoundControl::Play(&SoundControl::machine_destroy, 0.35f);
        return;
    }
    SoundControl* sound = SoundControl::instance.get();
    // A tier without a sound stays silent; a negative one turns into a huge index and fails the
    // same test.
    const auto tier = static_cast<std::size_t>(evolution);
    if (sound != nullptr && tier < sound->animal_dies.size())
        sound->PlayShot(sound->animal_dies[tier], 0.7f);
}

void Combatant::HideHealthBar() {
    if (WorldBar* bar = hp_fill.get()) bar->object().SetActive(false);
}

void Combatant::StopBodyTweens() {
    if (SceneObject* model = body.get()) world().tweens().Kill(*model);
}

// Stopping the animator shortly before the death clip ends freezes the body in its fall.
void Combatant::ScheduleAnimatorStop() {
    // A 2 s clip stops the animator after 1.4 s. A clip under 0.6 s, or no animator, gives a delay
    // of 0.
    const float length = anim ? anim->ClipLength(die) : 0;
    world().timers().After(
        *this, std::max(0.0f, length - kAnimatorStopBeforeEnd),
        [this] {
            if (Animator* animator = anim.get()) animator->set_enabled(false);
        },
        TimeMode::Real);
}

}  // namespace mf
