#pragma once

#include <vector>

#include "platform/ref.h"

namespace mf {

class Ally;
class Enemy;
class World;

// What a fighting unit may ask of the level's unit lists. Whoever makes a unit hands it one;
// the unit holds it by a weak handle, so a unit that outlives its level (a scene reload, a
// test) finds it empty and asks nothing.
class UnitRoster : public Tracked {
public:
    // Lists the unit as living, once; the unit calls it one frame after it was made.
    virtual void AddAlly(Ally& ally) = 0;
    virtual void AddEnemy(Enemy& enemy) = 0;
    // The unit leaves the living list; with isDead it is listed among the dead as well. Called
    // by a unit that dies.
    virtual void RemoveAlly(Ally& ally, bool isDead) = 0;
    virtual void RemoveEnemy(Enemy& enemy, bool isDead) = 0;
    // The unit is going away: it leaves every list, living or dead, and decides nothing.
    // Called from the unit's destroy step.
    virtual void DropAlly(Ally& ally) = 0;
    virtual void DropEnemy(Enemy& enemy) = 0;

    // The living units of each side, in the order they joined; no entry outlives its unit.
    virtual const std::vector<Ref<Ally>>& allies() const = 0;
    virtual const std::vector<Ref<Enemy>>& enemies() const = 0;

    // Whether the pointer is over an interface element (the screens' test), so that a press
    // on a button never picks up the unit under it: combat links no screens.
    virtual bool IsPointerOverUIElement(const World& world) const = 0;

protected:
    ~UnitRoster() override = default;
};

}  // namespace mf
