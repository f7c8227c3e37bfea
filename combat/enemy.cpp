#include "combat/enemy.h"

#include "board/level_control.h"
#include "board/level_sound.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Enemy::OnCreate() {
    StartRoutine(JoinNextFrame());
}

Routine Enemy::JoinNextFrame() {
    co_await NextFrame{};
    if (LevelControl* level = LevelControl::instance.get()) level->AddEnemy(*this);
    if (Animator* animator = anim.get()) animator->speed = anim_speed;
    if (animalType == animal_type::animal) PlayLevelSound(&SoundControl::enemy_spawn, 1.0f);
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
