#pragma once

#include <cstdint>

#include "board/level_control.h"
#include "combat/ally.h"
#include "combat/enemy.h"

namespace mf {

// The runner's one way into the level's unit lists: the dump, the drag, the summary and the
// step hash read units through these, so a change to how the level keeps them lands here.
// Entries whose unit is gone are skipped.

template <class Visit>
void ForEachAlly(const LevelControl& level, Visit&& visit) {
    for (const Ref<Ally>& ref : level.allies)
        if (Ally* ally = ref.get()) visit(*ally);
}

template <class Visit>
void ForEachEnemy(const LevelControl& level, Visit&& visit) {
    for (const Ref<Enemy>& ref : level.enemies)
        if (Enemy* enemy = ref.get()) visit(*enemy);
}

// Every unit of the level, living and dead: the living allies and enemies, then the dead of
// each side. `visit` takes an Ally& or an Enemy&.
template <class Visit>
void ForEachUnit(const LevelControl& level, Visit&& visit) {
    ForEachAlly(level, visit);
    ForEachEnemy(level, visit);
    for (const Ref<Ally>& ref : level.allies_dead)
        if (Ally* ally = ref.get()) visit(*ally);
    for (const Ref<Enemy>& ref : level.enemies_dead)
        if (Enemy* enemy = ref.get()) visit(*enemy);
}

// Hit points now: full until the unit enters the battle, then what it has left.
template <class Unit>
int32_t CurrentHp(const Unit& unit) {
    return unit.start_attack ? unit.curhp : unit.hp;
}

// The unit's phase as the dump names it: an engaged or shooting unit attacks, an animal on
// its way to a target walks.
template <class Unit>
const char* UnitState(const Unit& unit) {
    if (unit.dead) return "dead";
    if (unit.win) return "victory";
    if (unit.attacking || unit.shooting()) return "attack";
    if (unit.walking()) return "walk";
    return "idle";
}

}  // namespace mf
