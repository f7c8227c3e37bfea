#include "board/shop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/level_ui.h"
#include "board/tutorial_guide.h"
#include "platform/ads.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/panel_money.h"
#include "screens/utils.h"

namespace mf {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The bonus caption shows the dearer offer the coins cover, and is left alone otherwise.
void SetBonusCaption(const Ref<Text>& caption, int32_t coins, int32_t price) {
    Text* t = caption.get();
    if (!t) return;
    const int32_t p7 = Shop::BonusPrice(price, Shop::kBonusPrice7);
    const int32_t p4 = Shop::BonusPrice(price, Shop::kBonusPrice4);
    if (coins >= p7)
        t->set_text(Utils::GetNumberAroundString(p7));
    else if (coins >= p4)
        t->set_text(Utils::GetNumberAroundString(p4));
}

}  // namespace

int32_t Shop::Price(animal_type kind, int32_t level, int32_t count) {
    // Stored counters are not trusted to stay small: the square of any 32-bit count fits 64
    // bits, and it is capped before it is multiplied, so no step can overflow.
    const double power = std::min(std::pow(2.0, static_cast<double>(level)), double(kInt32Max));
    const int64_t square = int64_t{count} * count;
    const int64_t growth = std::min(square, kInt32Max) * kPriceGrowth;
    int64_t raw = std::min<int64_t>(static_cast<int64_t>(power) + growth, kInt32Max);
    // The free first animal counts as a spawn, so the first animal bought costs 2.
    if (kind == animal_type::animal && count == 1) raw = 2;
    return Utils::GetNumberAround(static_cast<int32_t>(raw));
}

int32_t Shop::BonusPrice(int32_t price, float multiplier) {
    // In double, which holds every 32-bit price times the multiplier exactly; capped before
    // it is cast back.
    const double product = static_cast<double>(price) * static_cast<double>(multiplier);
    if (!(product > 0)) return 0;
    if (product >= static_cast<double>(kInt32Max)) return static_cast<int32_t>(kInt32Max);
    return static_cast<int32_t>(product);
}

void Shop::ShowBoardFull() {
    ShopSide& animal = side(animal_type::animal);
    ShopSide& human = side(animal_type::human);
    SetActive(animal.buy, false);
    SetActive(animal.notbuy, false);
    SetActive(human.buy, false);
    SetActive(human.notbuy, false);
    SetActive(txt_all_positio_filled, true);
    SetActive(animal.bonus, false);
    SetActive(human.bonus, false);
    SetActive(animal.ads, false);
    SetActive(human.ads, false);
}

void Shop::UpdatePrice() {
    PlayerProfile player = level_.profile();
    ShopSide& animal = side(animal_type::animal);
    ShopSide& human = side(animal_type::human);
    animal.price = Price(animal_type::animal, player.animal_level(), player.animal_spawn_count());
    human.price = Price(animal_type::human, player.human_level(), player.human_spawn_count());
    SetCaption(animal.txt_price, Utils::GetNumberAroundString(animal.price));
    SetCaption(human.txt_price, Utils::GetNumberAroundString(human.price));
    const int32_t coins = player.coin();
    SetBonusCaption(human.txt_bonus, coins, human.price);
    SetBonusCaption(animal.txt_bonus, coins, animal.price);
    UpdateButtonBuy();
}

void Shop::UpdateButtonBuy() {
    ShopSide& animal = side(animal_type::animal);
    ShopSide& human = side(animal_type::human);
    SetActive(txt_all_positio_filled, false);
    // The video offers stand apart from the tutorial's gate, as they always have.
    SetActive(animal.ads, true);
    SetActive(human.ads, true);
    PlayerProfile player = level_.profile();
    // During the first two levels the tutorial shows the one button to press.
    if (player.level_unlock() <= 1 && player.animal_level() == 1 && player.human_level() == 1) {
        for (const Ref<SceneObject>* button :
             {&animal.buy, &animal.notbuy, &human.buy, &human.notbuy, &animal.bonus, &human.bonus})
            SetActive(*button, false);
        return;
    }
    const int32_t coins = player.coin();
    UpdateSide(coins, animal);
    UpdateSide(coins, human);
}

void Shop::UpdateSide(int32_t coins, const ShopSide& side) {
    const bool affordable = coins >= side.price;
    SetActive(side.buy, affordable);
    SetActive(side.notbuy, !affordable);
    if (!affordable) {
        SetActive(side.bonus, false);
        return;
    }
    const bool bonus_level = level_.profile().level_unlock() >= kBonusFromLevel;
    if (bonus_level && coins >= BonusPrice(side.price, kBonusPrice7)) {
        SetActive(side.icon4, false);
        SetActive(side.icon7, true);
        SetActive(side.bonus, true);
    } else if (bonus_level && coins >= BonusPrice(side.price, kBonusPrice4)) {
        SetActive(side.icon4, true);
        SetActive(side.icon7, false);
        SetActive(side.bonus, true);
    } else {
        SetActive(side.bonus, false);
    }
}

void Shop::BuyWithCoins(animal_type kind) {
    const bool animal = kind == animal_type::animal;
    const int32_t price = side(kind).price;
    PlayerProfile player = level_.profile();
    if (player.coin() < price) {
        level_.Notice("Not enough money");
        return;
    }
    const std::vector<SceneObject*> free = level_.FreeCells();
    // Nowhere to stand: nothing is charged and nothing is made.
    if (free.empty()) return;
    player.set_coin(player.coin() - price);
    if (PanelMoney* panel = level_.panel_money.get()) panel->CountCoin(player.coin());
    UpdatePrice();
    if (free.size() == 1) level_.deactiveIfAllPositionFilled();

    // The tutorial levels put the bought unit where their arrows point.
    const int lesson_cell = animal ? 11 : 1;
    const bool lesson = animal ? player.level_unlock() == 1 && level_.roster.allies().size() == 2
                               : player.level_unlock() == 0 && level_.roster.allies().size() == 1;
    SceneObject* cell = level_.grid ? level_.grid->Cell(lesson_cell) : nullptr;
    if (!lesson || std::find(free.begin(), free.end(), cell) == free.end())
        cell = level_.PickCell(free);
    level_.SpawnAlly(*cell, evolution::e1, kind, true, false);
    if (animal)
        level_.Guide().OnClickBuyAnimal();
    else
        level_.Guide().OnClickBuyHuman();
}

void Shop::BuyBonus(animal_type kind) {
    const ShopSide& bought = side(kind);
    const bool tier7 = bought.icon7 && bought.icon7->active_self();
    const int32_t cost = BonusPrice(bought.price, tier7 ? kBonusPrice7 : kBonusPrice4);
    PlayerProfile player = level_.profile();
    if (player.coin() < cost) {
        level_.Notice("Not enough money");
        return;
    }
    const std::vector<SceneObject*> free = level_.FreeCells();
    if (free.empty()) return;
    player.set_coin(player.coin() - cost);
    level_.SpawnAlly(*level_.PickCell(free), tier7 ? evolution::e7 : evolution::e4, kind, true,
                     false);
    if (PanelMoney* panel = level_.panel_money.get()) panel->CountCoin(player.coin());
    UpdatePrice();
    if (free.size() == 1) level_.deactiveIfAllPositionFilled();
    level_.Guide().OnClickBuyAnimal();
}

void Shop::BuyByAds(animal_type kind, std::string_view where) {
    const std::vector<SceneObject*> free = level_.FreeCells();
    if (free.empty()) return;
    AdsFacade* ads = level_.world().services().Find<AdsFacade>();
    if (!ads) {
        level_.Notice("Try again");
        return;
    }
    std::vector<Ref<SceneObject>> kept(free.begin(), free.end());
    // The answer may come after this level is gone; it then does nothing.
    Ref<Shop> self(this);
    ads->ShowRewardedVideo(
        [self, kind, kept] {
            if (Shop* shop = self.get()) shop->GrantAdUnit(kind, kept);
        },
        [self] {
            if (Shop* shop = self.get()) shop->level_.Notice("Try again");
        },
        where);
}

void Shop::GrantAdUnit(animal_type kind, const std::vector<Ref<SceneObject>>& kept) {
    const std::vector<SceneObject*> cells = level_.StillFree(kept);
    // Every kept cell was taken while the video played: nowhere to stand, and the player is
    // told so instead of getting a unit on top of another.
    if (cells.empty()) {
        ShowBoardFull();
        return;
    }
    if (cells.size() == 1) level_.deactiveIfAllPositionFilled();
    level_.SpawnAlly(*level_.PickCell(cells), evolution::e1, kind, true, false);
}

}  // namespace mf
