#pragma once

#include <cstdint>

#include "platform/ref.h"

namespace mf {

// Where the coins of a hit on a living enemy are paid: the level's total, the balance and the
// coin panel. Handed to every enemy with its roster and held the same way, by a weak handle.
class CoinPurse : public Tracked {
public:
    virtual void EarnCoins(int32_t coins) = 0;

protected:
    ~CoinPurse() override = default;
};

}  // namespace mf
