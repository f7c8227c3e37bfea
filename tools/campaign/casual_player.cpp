// The casual player model: merges any equal pair, buys any offer it can afford into the cell
// the shop picks, takes a video only when it is offered at once, and presses the end screen's
// bonus at once or not at all.
#include <random>
#include <utility>
#include <vector>

#include "board/level_control.h"
#include "board/level_view.h"
#include "data/evolution.h"
#include "data/player_profile.h"
#include "engine/game_host.h"
#include "platform/scene_object.h"
#include "tools/campaign/board_reading.h"
#include "tools/campaign/campaign_bot.h"

namespace mf {

using board_reading::FreeCellIndices;
using board_reading::HasUnit;
using board_reading::Room;
using board_reading::RoomOf;
using board_reading::Shown;
using board_reading::Unit;
using board_reading::Units;

bool CampaignBot::MergeCasual() {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<Unit> units = Units(level);
    // Any equal pair, either way round.
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < units.size(); ++i)
        for (std::size_t j = i + 1; j < units.size(); ++j) {
            const Unit& a = units[i];
            const Unit& b = units[j];
            if (!BoardModel::CanMerge(a.kind, static_cast<evolution>(a.tier), b.kind,
                                      static_cast<evolution>(b.tier)))
                continue;
            if (!Refused(a.cell, b.cell)) pairs.emplace_back(a.cell, b.cell);
            if (!Refused(b.cell, a.cell)) pairs.emplace_back(b.cell, a.cell);
        }
    if (pairs.empty()) return false;
    std::uniform_int_distribution<std::size_t> pick(0, pairs.size() - 1);
    const auto [from, to] = pairs[pick(play_random_)];
    DragChecked(from, to, true);
    return true;
}

bool CampaignBot::BuyCasual(LevelRecord& record) {
    const LevelControl& level = *LevelView::Of(host_.world());
    const Room room = RoomOf(level);
    if (room.free == 0) return false;
    const std::vector<Unit>& units = room.units;
    // Even a casual player keeps the last free cell's rule (Room::Fits).
    auto fits = [&](animal_type kind, int tier) { return room.Fits(kind, tier); };
    struct Offer {
        const char* button;
        bool video;
    };
    std::vector<Offer> offers;
    const int32_t coins = PlayerProfile(store_).coin();
    const struct {
        animal_type kind;
        const Ref<SceneObject>& buy;
        const Ref<SceneObject>& bonus;
        const Ref<SceneObject>& seven;
        int32_t price;
        const char* basic_name;
        const char* bonus_name;
        const char* video_name;
    } sides[] = {{animal_type::animal, level.buy_animal, level.buy_animal2, level.i_animal7,
                  level.price_animal, "buy_animal", "buy_animal2", "buy_animal_ads"},
                 {animal_type::human, level.buy_human, level.buy_human2, level.i_human7,
                  level.price_human, "buy_human", "buy_human2", "buy_human_ads"}};
    for (const auto& side : sides) {
        if (Shown(side.bonus) && fits(side.kind, Shown(side.seven) ? 6 : 3))
            offers.push_back({side.bonus_name, false});
        if (Shown(side.buy) && coins >= side.price && fits(side.kind, 0))
            offers.push_back({side.basic_name, false});
        if (options_.watch_ads && video_units_left_ > 0 && fits(side.kind, 0) &&
            Visible(side.video_name))
            offers.push_back({side.video_name, true});
    }
    if (offers.empty()) return false;
    std::uniform_int_distribution<std::size_t> pick(0, offers.size() - 1);
    const Offer offer = offers[pick(play_random_)];
    if (offer.video) {
        --video_units_left_;
        ScriptVideo();
    }
    bool taken = Click(offer.button);
    if (taken) {
        Frames(kSettleFrames);
        taken = Units(level).size() > units.size();
        if (taken) ++record.units_bought;
    }
    if (offer.video) AfterVideo();
    // An offer that brought nothing (a failed video) still counts as a look at the shop.
    return taken || offer.video;
}

bool CampaignBot::PressesBonusAtOnce() {
    // No aim: a reaction after the screen stands, or not at all.
    return std::bernoulli_distribution(0.5)(play_random_);
}

}  // namespace mf
