#include "combat/enemy.h"

#include "combat/unit_sound.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Enemy::OnCreate() {
    StartRoutine(JoinNextFrame());
}

void Enemy::OnDestroy() {
    if (UnitRoster* lists = roster.get()) lists->DropEnemy(*this);
}

Routine Enemy::JoinNextFrame() {
    co_await NextFrame{};
    if (UnitRoster* lists = roster.get()) lists->AddEnemy(*this);
    if (Animator* animator = anim.get()) animator->speed = anim_speed;
    if (animalType == animal_type::animal) PlayUnitSound(&SoundControl::enemy_spawn, 1.0f);
}

void Enemy::SetData(const UnitStats& stats) {
    hp = stats.hp;
    damage = stats.damage;
    attack_dur = stats.attack_dur;
    move_speed = stats.move_speed;
    if (WorldBar* bar = hp_fill.get()) bar->set_fill_amount(1);
}

void Enemy::StartAttack() {
    dead = false;
    start_attack = true;
    curhp = hp;
}

void Enemy::Victory() {
    win = true;
}

}  // namespace mf
