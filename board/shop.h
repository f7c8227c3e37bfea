#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/animal_type.h"
#include "platform/ref.h"
#include "platform/text.h"

namespace mf {

class LevelControl;
class SceneObject;

// One kind's side of the shop: the price of an e1 unit, the buy button and the one shown
// instead when the coins fall short, the bonus button with its tier icons, their captions,
// and the offer of a free unit for a video.
struct ShopSide {
    int32_t price = 0;
    Ref<SceneObject> buy, notbuy, bonus;
    Ref<Text> txt_price, txt_notbuy, txt_bonus;
    // The visible one decides the tier the bonus button buys.
    Ref<SceneObject> icon4, icon7;
    // Not offered while the board is full.
    Ref<SceneObject> ads;
};

// The shop of a level: the price of an e1 unit of each kind, the shop's buttons, captions and
// tier icons, and the six ways to buy a unit. It sells onto its level's board through the
// level's placement (free cells, SpawnAlly) and pays from the stored coins.
class Shop : public Tracked {
public:
    static constexpr float kBonusPrice4 = 48;
    static constexpr float kBonusPrice7 = 640;
    static constexpr int32_t kPriceGrowth = 16;
    static constexpr int32_t kBonusFromLevel = 6;

    // The level the shop sells into; it holds the shop and outlives it.
    explicit Shop(LevelControl& level) : level_(level) {}

    // The two sides, indexed by kind: the animal's first; any other kind value is the human.
    std::array<ShopSide, 2> sides;
    ShopSide& side(animal_type kind) { return sides[SideIndex(kind)]; }
    const ShopSide& side(animal_type kind) const { return sides[SideIndex(kind)]; }
    static std::size_t SideIndex(animal_type kind) { return kind == animal_type::animal ? 0 : 1; }
    Ref<SceneObject> txt_all_positio_filled;

    // The price of an e1 unit for a highest tier number and a spawn count.
    static int32_t Price(animal_type kind, int32_t level, int32_t count);
    // The bonus price: the price times the multiplier, truncated, capped at the 32-bit range.
    static int32_t BonusPrice(int32_t price, float multiplier);

    void UpdatePrice();
    void UpdateButtonBuy();
    // Hides the buy buttons and the video offers, and shows the full-board notice.
    void ShowBoardFull();
    void BuyAnimal() { BuyWithCoins(animal_type::animal); }
    void BuyBow() { BuyWithCoins(animal_type::human); }
    void BuyAnimal2() { BuyBonus(animal_type::animal); }
    void BuyBow2() { BuyBonus(animal_type::human); }
    void BuyAnimalByAds() { BuyByAds(animal_type::animal, "buy_animal_start"); }
    void BuyBowByAds() { BuyByAds(animal_type::human, "buy_human_start"); }

private:
    void BuyWithCoins(animal_type kind);
    void BuyBonus(animal_type kind);
    void BuyByAds(animal_type kind, std::string_view where);
    void GrantAdUnit(animal_type kind, const std::vector<Ref<SceneObject>>& kept);
    void UpdateSide(int32_t coins, const ShopSide& side);

    LevelControl& level_;
};

}  // namespace mf
