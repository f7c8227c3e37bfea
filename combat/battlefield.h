#pragma once

#include <cstdint>
#include <vector>

#include "platform/ref.h"

namespace mf {

class Ally;
class Enemy;

// The level a unit fights in, as the unit sees it: the living lists it aims from and the
// calls it reports to. The level hands it to every unit it makes, so combat needs nothing of
// the level flow beyond this. Outlived by no unit: both belong to the one scene.
class Battlefield {
public:
    virtual ~Battlefield() = default;

    virtual const std::vector<Ref<Ally>>& living_allies() const = 0;
    virtual const std::vector<Ref<Enemy>>& living_enemies() const = 0;
    // A new unit joins its side's living list (one frame after it was made).
    virtual void AddAlly(Ally& ally) = 0;
    virtual void AddEnemy(Enemy& enemy) = 0;
    // A unit leaves its living list; a dead one is listed among the dead.
    virtual void RemoveAlly(Ally& ally, bool isDead) = 0;
    virtual void RemoveEnemy(Enemy& enemy, bool isDead) = 0;
    // A hit on a living enemy earned the player these coins.
    virtual void EarnCoins(int32_t coins) = 0;
};

}  // namespace mf
