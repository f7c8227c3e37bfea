// The shop of the level controller: prices, the state of the shop buttons and the six ways
// to buy a unit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/level_ui.h"
#include "board/tutorial_guide.h"
#include "combat/ally.h"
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
    const int32_t p7 = LevelControl::BonusPrice(price, LevelControl::kBonusPrice7);
    const int32_t p4 = LevelControl::BonusPrice(price, LevelControl::kBonusPrice4);
    if (coins >= p7)
        t->set_text(Utils::GetNumberAroundString(p7));
    else if (coins >= p4)
        t->set_text(Utils::GetNumberAroundString(p4));
}

}  // namespace

int32_t LevelControl::Price(animal_type kind, int32_t level, int32_t count) {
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

int32_t LevelControl::BonusPrice(int32_t price, float multiplier) {
    // In double, which holds every 32-bit price times the multiplier exactly; capped before
    // it is cast back.
    const double product = static_cast<double>(price) * static_cast<double>(multiplier);
    if (!(product > 0)) return 0;
    if (product >= static_cast<double>(kInt32Max)) return static_cast<int32_t>(kInt32Max);
    return static_cast<int32_t>(product);
}

void LevelControl::UpdatePrice() {
    PlayerProfile player = profile();
    price_animal = Price(animal_type::animal, player.animal_level(), player.animal_spawn_count());
    price_human = Price(animal_type::human, player.human_level(), player.human_spawn_count());
    SetCaption(txt_animal, Utils::GetNumberAroundString(price_animal));
    SetCaption(txt_human, Utils::GetNumberAroundString(price_human));
    const int32_t coins = player.coin();
    SetBonusCaption(txt_human2, coins, price_human);
    SetBonusCaption(txt_animal2, coins, price_animal);
    UpdateButtonBuy();
}

void LevelControl::UpdateButtonBuy() {
    SetActive(txt_all_positio_filled, false);
    PlayerProfile player = profile();
    // During the first two levels the tutorial shows the one button to press.
    if (player.level_unlock() <= 1 && player.animal_level() == 1 && player.human_level() == 1) {
        for (const Ref<SceneObject>* button :
             {&buy_animal, &notbuy_animal, &buy_human, &notbuy_human, &buy_animal2, &buy_human2})
            SetActive(*button, false);
        return;
    }
    const int32_t coins = player.coin();
    UpdateSide(coins, price_animal, buy_animal.get(), notbuy_animal.get(), buy_animal2.get(),
               i_animal4.get(), i_animal7.get());
    UpdateSide(coins, price_human, buy_human.get(), notbuy_human.get(), buy_human2.get(),
               i_human4.get(), i_human7.get());
}

void LevelControl::UpdateSide(int32_t coins, int32_t price, SceneObject* buy, SceneObject* notbuy,
                              SceneObject* bonus, SceneObject* icon4, SceneObject* icon7) {
    auto set = [](SceneObject* o, bool active) {
        if (o) o->SetActive(active);
    };
    const bool affordable = coins >= price;
    set(buy, affordable);
    set(notbuy, !affordable);
    if (!affordable) {
        set(bonus, false);
        return;
    }
    const bool bonus_level = profile().level_unlock() >= kBonusFromLevel;
    if (bonus_level && coins >= BonusPrice(price, kBonusPrice7)) {
        set(icon4, false);
        set(icon7, true);
        set(bonus, true);
    } else if (bonus_level && coins >= BonusPrice(price, kBonusPrice4)) {
        set(icon4, true);
        set(icon7, false);
        set(bonus, true);
    } else {
        set(bonus, false);
    }
}

void LevelControl::BuyAnimal() {
    BuyWithCoins(animal_type::animal);
}

void LevelControl::BuyBow() {
    BuyWithCoins(animal_type::human);
}

void LevelControl::BuyAnimal2() {
    BuyBonus(animal_type::animal);
}

void LevelControl::BuyBow2() {
    BuyBonus(animal_type::human);
}

void LevelControl::BuyAnimalByAds() {
    BuyByAds(animal_type::animal, "buy_animal_start");
}

void LevelControl::BuyBowByAds() {
    BuyByAds(animal_type::human, "buy_human_start");
}

SceneObject* LevelControl::PickCell(const std::vector<SceneObject*>& free_cells) {
    const int count = static_cast<int>(free_cells.size());
    return free_cells[static_cast<std::size_t>(world().random().Range(0, count))];
}

void LevelControl::BuyWithCoins(animal_type kind) {
    const bool animal = kind == animal_type::animal;
    const int32_t price = animal ? price_animal : price_human;
    PlayerProfile player = profile();
    if (player.coin() < price) {
        Notice("Not enough money");
        return;
    }
    const std::vector<SceneObject*> free = FreeCells();
    // Nowhere to stand: nothing is charged and nothing is made.
    if (free.empty()) return;
    player.set_coin(player.coin() - price);
    if (PanelMoney* panel = panel_money.get()) panel->CountCoin(player.coin());
    UpdatePrice();
    if (free.size() == 1) deactiveIfAllPositionFilled();

    // The tutorial levels put the bought unit where their arrows point.
    const int lesson_cell = animal ? 11 : 1;
    const bool lesson = animal ? player.level_unlock() == 1 && allies.size() == 2
                               : player.level_unlock() == 0 && allies.size() == 1;
    SceneObject* cell = grid ? grid->Cell(lesson_cell) : nullptr;
    if (!lesson || std::find(free.begin(), free.end(), cell) == free.end()) cell = PickCell(free);
    SpawnAlly(*cell, evolution::e1, kind, true, false);
    if (animal)
        Guide().OnClickBuyAnimal();
    else
        Guide().OnClickBuyHuman();
}

void LevelControl::BuyBonus(animal_type kind) {
    const bool animal = kind == animal_type::animal;
    const Ref<SceneObject>& icon7 = animal ? i_animal7 : i_human7;
    const bool tier7 = icon7 && icon7->active_self();
    const int32_t price = animal ? price_animal : price_human;
    const int32_t cost = BonusPrice(price, tier7 ? kBonusPrice7 : kBonusPrice4);
    PlayerProfile player = profile();
    if (player.coin() < cost) {
        Notice("Not enough money");
        return;
    }
    const std::vector<SceneObject*> free = FreeCells();
    if (free.empty()) return;
    player.set_coin(player.coin() - cost);
    SpawnAlly(*PickCell(free), tier7 ? evolution::e7 : evolution::e4, kind, true, false);
    if (PanelMoney* panel = panel_money.get()) panel->CountCoin(player.coin());
    UpdatePrice();
    if (free.size() == 1) deactiveIfAllPositionFilled();
    Guide().OnClickBuyAnimal();
}

void LevelControl::BuyByAds(animal_type kind, std::string_view where) {
    const std::vector<SceneObject*> free = FreeCells();
    if (free.empty()) return;
    AdsFacade* ads = world().services().Find<AdsFacade>();
    if (!ads) {
        Notice("Try again");
        return;
    }
    std::vector<Ref<SceneObject>> kept(free.begin(), free.end());
    // The answer may come after this level is gone; it then does nothing.
    Ref<LevelControl> self(this);
    ads->ShowRewardedVideo(
        [self, kind, kept] {
            if (LevelControl* level = self.get()) level->GrantAdUnit(kind, kept);
        },
        [self] {
            if (LevelControl* level = self.get()) level->Notice("Try again");
        },
        where);
}

void LevelControl::GrantAdUnit(animal_type kind, const std::vector<Ref<SceneObject>>& kept) {
    // Cells taken while the video played are no longer offered: one unit per cell.
    const std::vector<SceneObject*> free_now = FreeCells();
    std::vector<SceneObject*> cells;
    for (const Ref<SceneObject>& cell : kept)
        if (std::find(free_now.begin(), free_now.end(), cell.get()) != free_now.end())
            cells.push_back(cell.get());
    if (cells.empty()) return;
    if (cells.size() == 1) deactiveIfAllPositionFilled();
    SpawnAlly(*PickCell(cells), evolution::e1, kind, true, false);
}

}  // namespace mf
