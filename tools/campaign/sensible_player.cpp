// The sensible player model: keeps the board merged with animals in front and archers behind,
// spends with a plan, and times the end screen's bonus to the best zone.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "board/level_control.h"
#include "board/level_view.h"
#include "board/shop.h"
#include "data/evolution.h"
#include "data/player_profile.h"
#include "engine/game_host.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "screens/bonus_rw.h"
#include "tools/campaign/board_reading.h"
#include "tools/campaign/campaign_bot.h"

namespace mf {

using board_reading::FreeCellIndices;
using board_reading::HasUnit;
using board_reading::Room;
using board_reading::RoomOf;
using board_reading::Row;
using board_reading::Shown;
using board_reading::Unit;
using board_reading::Units;

namespace {

// The most a balance holds: a price past it can never be paid.
constexpr double kCoinCap = std::numeric_limits<int32_t>::max();

}  // namespace

bool CampaignBot::KeepsBonusInReach(animal_type kind, int32_t level, int32_t count) {
    if (count >= std::numeric_limits<int32_t>::max() - 1) return false;
    const int32_t next = Shop::Price(kind, level, count + 1);
    return static_cast<double>(next) * Shop::kBonusPrice7 <= kCoinCap;
}

bool CampaignBot::BonusBeatsBasics(animal_type kind, int32_t level, int32_t count, int tier) {
    const double bonus =
        static_cast<double>(Shop::Price(kind, level, count)) *
        (tier >= static_cast<int>(evolution::e7) ? Shop::kBonusPrice7 : Shop::kBonusPrice4);
    // Tier value t stands for 2^t units of e1, each dearer than the one before.
    const int64_t units = int64_t{1} << std::clamp(tier, 0, 30);
    double basics = 0;
    for (int64_t i = 0; i < units && basics < bonus; ++i)
        basics += Shop::Price(kind, level,
                              static_cast<int32_t>(std::min<int64_t>(
                                  int64_t{count} + i, std::numeric_limits<int32_t>::max())));
    return bonus <= basics;
}

float CampaignBot::PointerAhead(float x, float step, int64_t frames, float low, float high) {
    const float span = high - low;
    if (!(span > 0)) return x;
    // Unfolded, the back-and-forth sweep is a straight run with a period of two spans.
    float at = std::fmod(x - low + step * static_cast<float>(frames), 2 * span);
    if (at < 0) at += 2 * span;
    return low + (at <= span ? at : 2 * span - at);
}

bool CampaignBot::MergeSensible() {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<Unit> units = Units(level);
    // The lowest pair first, so that merges cascade up through the tiers.
    std::optional<std::pair<Unit, Unit>> best;
    for (std::size_t i = 0; i < units.size(); ++i) {
        for (std::size_t j = i + 1; j < units.size(); ++j) {
            const Unit& a = units[i];
            const Unit& b = units[j];
            if (!BoardModel::CanMerge(a.kind, static_cast<evolution>(a.tier), b.kind,
                                      static_cast<evolution>(b.tier)))
                continue;
            if (best && best->first.tier <= a.tier) continue;
            // The merged unit stays on the target's cell: the front one for animals, the
            // back one for archers.
            const bool a_first = a.kind == animal_type::animal ? Row(a.cell) <= Row(b.cell)
                                                               : Row(a.cell) >= Row(b.cell);
            std::pair<Unit, Unit> pair = a_first ? std::pair(b, a) : std::pair(a, b);
            if (Refused(pair.first.cell, pair.second.cell)) std::swap(pair.first, pair.second);
            if (Refused(pair.first.cell, pair.second.cell)) continue;
            best = pair;
        }
    }
    if (!best) return false;
    DragChecked(best->first.cell, best->second.cell, true);
    return true;
}

bool CampaignBot::Arrange() {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<int> free = FreeCellIndices(level);
    if (free.empty()) return false;
    for (const Unit& u : Units(level)) {
        const bool archer = u.kind == animal_type::human;
        int target = -1;
        for (int cell : free) {
            const bool better = archer ? Row(cell) > Row(u.cell) : Row(cell) < Row(u.cell);
            if (!better || Refused(u.cell, cell)) continue;
            if (target < 0 || (archer ? Row(cell) > Row(target) : Row(cell) < Row(target)))
                target = cell;
        }
        if (target < 0) continue;
        DragChecked(u.cell, target, false);
        return true;
    }
    return false;
}

bool CampaignBot::BuySensible(LevelRecord& record) {
    const LevelControl& level = *LevelView::Of(host_.world());
    const Room room = RoomOf(level);
    if (room.free == 0) return false;
    const std::vector<Unit>& units = room.units;
    auto merges = [&](animal_type kind, int tier) { return HasUnit(units, kind, tier); };
    auto fits = [&](animal_type kind, int tier) { return room.Fits(kind, tier); };
    auto bought = [&] {
        Frames(kSettleFrames);
        if (Units(level).size() <= units.size()) return false;
        ++record.units_bought;
        return true;
    };
    // The price rule's inputs: the tier reached and the units placed, which the prices show.
    const PlayerProfile profile(store_);
    const int32_t animal_level = profile.animal_level();
    const int32_t human_level = profile.human_level();
    const int32_t animal_count = profile.animal_spawn_count();
    const int32_t human_count = profile.human_spawn_count();
    const bool animal_room = KeepsBonusInReach(animal_type::animal, animal_level, animal_count);
    const bool human_room = KeepsBonusInReach(animal_type::human, human_level, human_count);
    // The bonus offers give a unit of tier 4 or 7 for a multiple of the price, and count as
    // one unit placed: taken when that costs less than buying and merging the basic units,
    // or once basic units would put the next bonus past what a balance holds.
    auto bonus_tier = [&](const Ref<SceneObject>& seven) { return Shown(seven) ? 6 : 3; };
    const int animal_bonus = bonus_tier(level.i_animal7);
    const int human_bonus = bonus_tier(level.i_human7);
    if (Shown(level.buy_animal2) && fits(animal_type::animal, animal_bonus) &&
        (!animal_room ||
         BonusBeatsBasics(animal_type::animal, animal_level, animal_count, animal_bonus)) &&
        Click("buy_animal2") && bought())
        return true;
    if (Shown(level.buy_human2) && fits(animal_type::human, human_bonus) &&
        (!human_room ||
         BonusBeatsBasics(animal_type::human, human_level, human_count, human_bonus)) &&
        Click("buy_human2") && bought())
        return true;
    if (options_.watch_ads && video_units_left_ > 0) {
        for (animal_type kind : {animal_type::animal, animal_type::human}) {
            const char* video = kind == animal_type::animal ? "buy_animal_ads" : "buy_human_ads";
            if (!fits(kind, 0) || !Visible(video)) continue;
            --video_units_left_;
            ScriptVideo();
            const bool taken = Click(video) && bought();
            AfterVideo();
            if (taken) return true;
        }
    }
    const int32_t coins = PlayerProfile(store_).coin();
    const bool animal_ok = animal_room && Shown(level.buy_animal) && coins >= level.price_animal &&
                           fits(animal_type::animal, 0);
    const bool human_ok = human_room && Shown(level.buy_human) && coins >= level.price_human &&
                          fits(animal_type::human, 0);
    if (!animal_ok && !human_ok) return false;
    // One that merges at once first, as it carries up through the tiers; else the cheaper,
    // which keeps both kinds coming as their prices grow apart.
    bool animal = animal_ok && (!human_ok || level.price_animal <= level.price_human);
    if (animal_ok && human_ok && merges(animal_type::animal, 0) != merges(animal_type::human, 0))
        animal = merges(animal_type::animal, 0);
    return Click(animal ? "buy_animal" : "buy_human") && bought();
}

bool CampaignBot::BonusAimed(const ArrowBonus& arrow, const Rect& area, float last_x,
                             int64_t reaction) const {
    // The best zone, and the ends of the sweep, as the bar shows them.
    const Rect* best = nullptr;
    int32_t best_value = 0;
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    std::vector<Rect> rects;
    rects.reserve(arrow.zones.size());
    for (const Ref<BoxRW>& ref : arrow.zones) {
        const BoxRW* zone = ref.get();
        const RectTransform* rect = zone ? zone->object().GetComponent<RectTransform>() : nullptr;
        if (!rect || !zone->object().active_in_hierarchy()) continue;
        rects.push_back(rect->CanvasRect());
        low = std::min(low, rects.back().min.x);
        high = std::max(high, rects.back().max.x);
        if (zone->RW > best_value) best_value = zone->RW;
    }
    std::size_t index = 0;
    for (const Ref<BoxRW>& ref : arrow.zones) {
        const BoxRW* zone = ref.get();
        const RectTransform* rect = zone ? zone->object().GetComponent<RectTransform>() : nullptr;
        if (!rect || !zone->object().active_in_hierarchy()) continue;
        if (zone->RW == best_value && !best) best = &rects[index];
        ++index;
    }
    const float x = (area.min.x + area.max.x) / 2;
    const float half = area.size().x / 2;
    const float step = x - last_x;
    if (!best || step == 0) return false;
    // Where the pointer will be when the finger lands, a reaction and the press's own frame
    // from now; fully inside the best zone, so that it is the last one entered.
    const float ahead = PointerAhead(x, step, reaction + 1, low + half, high - half);
    const float margin = std::abs(step);
    return ahead - half - margin >= best->min.x && ahead + half + margin <= best->max.x;
}

}  // namespace mf
