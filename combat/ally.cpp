/*
 * Carries a player's unit from its cell through battle to its removal from the roster. Join lists
 * it among the living, Dead moves it to the dead and Drop takes it off the lists; without a roster
 * the lists are left alone. The targeting overrides narrow the base's generic opponents to Enemy.
 */
#include "combat/ally.h"

#include "combat/enemy.h"
#include "feedback/sound_control.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Ally::OnCreate() {
    // A unit that entered the battle before its creation step keeps its battle set-up.
    if (!start_attack) UseBattleCollider(false);
    Combatant::OnCreate();
}

void Ally::UseBattleCollider(bool battle) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < object().component_count() && seen < 2; ++i) {
        auto* collider = dynamic_cast<Collider*>(&object().component(i));
        if (!collider) continue;
        // The first collider found serves outside battle and the second in it: with battle true
        // the first goes off and the second on. Any further ones are left as they are.
        collider->set_enabled(seen == 0 ? !battle : battle);
        ++seen;
    }
}

void Ally::Drop() {
    if (UnitRoster* lists = roster.get()) lists->DropAlly(*this);
}

void Ally::Join() {
    // Killed before its first frame was out (a reinforcement, say): already among the dead.
    if (dead) return;
    if (UnitRoster* lists = roster.get()) lists->AddAlly(*this);
}

void Ally::SetData(const UnitStats& stats) {
    if (SceneObject* model = body.get()) {
        Transform& t = model->transform();
        // Read before the model is rescaled, because the tween has to end at this size.
        Vec3 rest = t.local_scale();
        t.set_local_scale(rest * kPopScale);
        world().tweens().Scale(t, rest, kPopSeconds);
    }
    Combatant::SetData(stats);
}

Enemy* Ally::getNearestEnemy() const {
    return roster ? NearestLiving(roster->enemies(), transform().position()) : nullptr;
}

Combatant* Ally::NearestOpponent() const {
    return getNearestEnemy();
}

bool Ally::opponents_left() const {
    return roster && !roster->enemies().empty();
}

Combatant* Ally::OpponentOf(SceneObject& other) const {
    return other.GetComponent<Enemy>();
}

Combatant* Ally::engaged() const {
    return enemy_attack_to.get();
}

void Ally::set_engaged(Combatant* opponent) {
    // The cast is unchecked, so the opponent must be an Enemy or null, as NearestOpponent and
    // OpponentOf return.
    enemy_attack_to = static_cast<Enemy*>(opponent);
}

void Ally::set_walk_target(Combatant* opponent) {
    enemy_move_to = static_cast<Enemy*>(opponent);
}

void Ally::TakeDamage(int32_t hit, bool byArrow) {
    if (!TakesHits()) return;  // a dead unit takes no more hits
    curhp -= hit;
    SlideHealthBar();
    PlayHitSound(byArrow);
    // Health may pass below zero: a hit of 8 on 5 leaves -3, which still counts as dead.
    if (curhp <= 0) Dead();
    Vibrate();
}

void Ally::Dead() {
    // Set before RemoveAlly, so listener code run from there already sees the unit as dead, and a
    // later Join returns early instead of listing it as living again.
    dead = true;
    PlayDeathEffects();
    if (UnitRoster* lists = roster.get()) lists->RemoveAlly(*this, true);
    PlayDeathSound();
    HideHealthBar();
    StopBodyTweens();
    ScheduleAnimatorStop();
}

void Ally::Spawn(SceneObject& cell) {
    // Remembered as the place OnPointerPressed puts the unit back to.
    grid = cell;
    transform().set_position(cell.transform().position());
}

void Ally::OnPointerPressed() {
    const UnitRoster* lists = roster.get();
    if (start_attack || (lists && lists->IsPointerOverUIElement(world()))) return;
    // A unit still held lost its release over the interface: it goes back to its cell first.
    if (Ally* held = current.get()) {
        if (SceneObject* cell = held->grid.get())
            held->transform().set_position(cell->transform().position());
    }
    current = *this;
    SoundControl::Play(&SoundControl::click, 0.7f);
}

}  // namespace mf
