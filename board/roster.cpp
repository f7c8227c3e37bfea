/*
 * Keeps a level's living, dead and arriving lists. A player unit passes from arriving to living
 * and, if killed, to dead, while an enemy joins the living directly. Adding skips a unit already
 * listed and removing accepts one that is not, so repeated calls leave no duplicates.
 */
#include "board/roster.h"

#include <algorithm>

#include "combat/ally.h"
#include "combat/enemy.h"
#include "screens/utils.h"

namespace mf {
namespace {

template <class T>
bool Holds(const std::vector<Ref<T>>& list, const T& unit) {
    return std::find(list.begin(), list.end(), &unit) != list.end();
}

// Also sweeps out any entry whose unit is gone, so that the lists hold live units only.
template <class T>
void Erase(std::vector<Ref<T>>& list, const T& unit) {
    // Sweeping stale handles here matters to the empty() checks after a removal: one left behind
    // would make a beaten side look alive.
    std::erase_if(list, [&](const Ref<T>& entry) { return !entry || entry.get() == &unit; });
}

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& unit) {
    if (!Holds(list, unit)) list.emplace_back(unit);
}

}  // namespace

void Roster::Expect(Ally& ally) {
    AddOnce(arriving_, ally);
}

void Roster::AddAlly(Ally& ally) {
    Erase(arriving_, ally);
    AddOnce(allies_, ally);
    if (listener_) listener_->OnAllyJoined(ally);
}

void Roster::AddEnemy(Enemy& enemy) {
    AddOnce(enemies_, enemy);
}

void Roster::RemoveAlly(Ally& ally, bool isDead) {
    Erase(allies_, ally);
    if (listener_) listener_->OnAllyLeft(ally, isDead);
    // Arriving units do not count: with the last living ally removed and one still arriving, the
    // side is reported empty.
    if (allies_.empty() && listener_) listener_->OnLastAllyRemoved();
    if (isDead) AddOnce(allies_dead_, ally);
}

void Roster::RemoveEnemy(Enemy& enemy, bool isDead) {
    Erase(enemies_, enemy);
    if (enemies_.empty() && listener_) listener_->OnLastEnemyRemoved();
    if (isDead) AddOnce(enemies_dead_, enemy);
}

// Unlike RemoveAlly, this never raises OnLastAllyRemoved, even when it empties the living list.
void Roster::DropAlly(Ally& ally) {
    Erase(allies_, ally);
    Erase(allies_dead_, ally);
    Erase(arriving_, ally);
    if (listener_) listener_->OnAllyDropped(ally);
}

void Roster::DropEnemy(Enemy& enemy) {
    Erase(enemies_, enemy);
    Erase(enemies_dead_, enemy);
}

bool Roster::IsPointerOverUIElement(const World& world) const {
    return Utils::IsPointerOverUIElement(world);
}

}  // namespace mf
