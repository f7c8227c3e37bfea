#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/animal_type.h"
#include "platform/ref.h"
#include "platform/text.h"

namespace mf {

class LevelControl;
class SceneObject;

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

    int32_t price_animal = 0;
    int32_t price_human = 0;
    Ref<SceneObject> buy_human, notbuy_human, buy_animal, notbuy_animal, buy_human2, buy_animal2;
    Ref<SceneObject> txt_all_positio_filled;
    // The offers of a free unit for a video; not offered while the board is full.
    Ref<SceneObject> buy_animal_ads, buy_human_ads;
    Ref<Text> txt_human, txt_animal, txt_human2, txt_animal2;
    Ref<Text> txt_notbuy_human, txt_notbuy_animal;
    Ref<SceneObject> i_animal4, i_animal7, i_human4, i_human7;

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
    void UpdateSide(int32_t coins, int32_t price, SceneObject* buy, SceneObject* notbuy,
                    SceneObject* bonus, SceneObject* icon4, SceneObject* icon7);

    LevelControl& level_;
};

}  // namespace mf
