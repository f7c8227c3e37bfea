#include "tools/campaign/campaign_bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/level_view.h"
#include "board/shop.h"
#include "board/tutorial.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "data/evolution.h"
#include "data/player_profile.h"
#include "engine/game_host.h"
#include "platform/key_value_store.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/bonus_rw.h"
#include "screens/daily_reward.h"
#include "screens/dictionary_popup.h"
#include "screens/gift_popup.h"
#include "screens/new_level_popup.h"
#include "screens/new_map_popup.h"
#include "screens/popup.h"
#include "screens/rating_popup.h"
#include "screens/win_popup.h"
#include "tools/scenario/game_view.h"
#include "tools/scenario/level_units.h"

namespace mf {
namespace {

// The board's rows, from the enemies' side back: animals want the front, archers the back.
constexpr int kColumns = 5;
int Row(int cell) {
    return cell / kColumns;
}

// Frames after an action for the game to answer it: a bought unit joins its list a frame
// after it is made, a screen opens or closes, a lesson's arrow comes up.
constexpr int64_t kSettleFrames = 3;
// Past the tutorial's delays (a hand after 0.3 s, an arrow after 0.5 s) at 60 frames a second.
constexpr int64_t kLessonFrames = 40;
// How long the bot waits for a scene to come up, a battle to end, a screen to open, in
// seconds of game time: far past what any of them takes in the game as shipped.
constexpr double kLevelLoadSeconds = 30;
constexpr double kBattleSeconds = 600;
constexpr double kEndScreenSeconds = 15;
// Actions in one preparation: a full board takes a few dozen; past this the bot is going
// round in circles.
constexpr int kMaxActions = 400;
// The most a balance holds: a price past it can never be paid.
constexpr double kCoinCap = std::numeric_limits<int32_t>::max();

struct Unit {
    animal_type kind;
    int tier;  // the evolution value, 0 for e1
    int cell;
};

std::vector<Unit> Units(const LevelControl& level) {
    std::vector<Unit> units;
    ForEachAlly(level, [&](const Ally& ally) {
        if (ally.dead) return;
        units.push_back(
            {ally.animalType, static_cast<int>(ally.evolution), game_view::CellOf(level, ally)});
    });
    return units;
}

std::vector<int> FreeCellIndices(const LevelControl& level) {
    std::vector<int> free;
    const GridSelection* board = level.grid.get();
    if (!board) return free;
    for (SceneObject* cell : level.FreeCells()) free.push_back(board->IndexOf(cell));
    return free;
}

int TopTier(const std::vector<Unit>& units, animal_type kind) {
    int top = 0;
    for (const Unit& u : units)
        if (u.kind == kind) top = std::max(top, u.tier + 1);
    return top;
}

// The open screen of class T, if one is open: from the world's kept list of open screens, so
// that a bot waiting frame by frame searches nothing.
template <class T>
T* OpenScreen(World& world) {
    for (Popup* popup : world.ActiveComponents<Popup>())
        if (typeid(*popup) == typeid(T)) return static_cast<T*>(popup);
    return nullptr;
}

bool Shown(const SceneObject* object) {
    return object && object->active_in_hierarchy();
}

const char* KindName(animal_type kind) {
    return kind == animal_type::animal ? "animal" : "archer";
}

}  // namespace

CampaignBot::CampaignBot(GameHost& host, KeyValueStore& store, ScenarioRunner& runner,
                         BotOptions options)
    : host_(host),
      store_(store),
      runner_(runner),
      options_(std::move(options)),
      fill_random_(options_.seed * 0x9E3779B97F4A7C15ull + 1),
      play_random_(options_.seed * 0xD1B54A32D192ED03ull + 7) {}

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

int32_t CampaignBot::stored_level() const {
    // The level the game loads for the stored index: one outside the table plays the nearest
    // level, so the bot waits for that one.
    const int32_t stored = PlayerProfile(store_).level_unlock();
    const int32_t count = level_count();
    return count > 0 ? std::clamp(stored, 0, count - 1) : std::max(stored, 0);
}

int32_t CampaignBot::level_count() const {
    return LevelControl::levelCount;
}

bool CampaignBot::Run(const std::string& line) {
    WriteFrames();
    last_error_ = runner_.RunLine(line);
    if (!last_error_.empty()) return false;
    Write(line);
    return true;
}

void CampaignBot::Write(const std::string& line) {
    if (!options_.on_line) return;
    if (holding_)
        held_.push_back(line);
    else
        options_.on_line(line);
}

bool CampaignBot::Click(const std::string& button) {
    return Run("click " + button);
}

bool CampaignBot::Drag(int from, int to) {
    if (Run("drag " + std::to_string(from) + " " + std::to_string(to))) return true;
    // A press that picked up nothing leaves the pointer held; let go, as a finger would.
    const std::string why = last_error_;
    Run("release");
    last_error_ = why;
    return false;
}

bool CampaignBot::Refused(int from, int to) const {
    return std::find(refused_.begin(), refused_.end(), from * 100 + to) != refused_.end();
}

bool CampaignBot::DragChecked(int from, int to, bool merge) {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::size_t before = Units(level).size();
    if (!Drag(from, to)) {
        refused_.push_back(from * 100 + to);
        return false;
    }
    Frames(kSettleFrames);
    const std::vector<Unit> after = Units(level);
    const bool landed = merge ? after.size() < before
                              : std::any_of(after.begin(), after.end(),
                                            [&](const Unit& u) { return u.cell == to; });
    if (!landed) refused_.push_back(from * 100 + to);
    return landed;
}

void CampaignBot::Frames(int64_t frames) {
    // As the runner's `frames` steps them: the scene boots at the first.
    if (!host_.booted()) host_.Boot();
    host_.StepFrames(frames);
    unwritten_frames_ += frames;
}

void CampaignBot::FlushFrames() {
    if (holding_) AfterVideo();
    WriteFrames();
}

void CampaignBot::WriteFrames() {
    if (unwritten_frames_ == 0) return;
    const int64_t frames = unwritten_frames_;
    unwritten_frames_ = 0;
    Write("frames " + std::to_string(frames));
}

bool CampaignBot::ScriptVideo() {
    std::bernoulli_distribution fill(options_.ad_fill);
    const bool filled = fill(fill_random_);
    // The frames before it belong before the hold.
    WriteFrames();
    holding_ = true;
    // Counted once a show has taken it: a video the game never asked for was not watched.
    held_video_ = filled;
    Run(filled ? "ad rewarded complete" : "ad rewarded fail");
    return filled;
}

void CampaignBot::ScriptInterstitial(bool shown) {
    WriteFrames();
    holding_ = true;
    Run(shown ? "ad interstitial shown" : "ad interstitial none");
}

void CampaignBot::AfterVideo() {
    // An outcome no show took (the offer was refused before it asked, no ad was loaded yet,
    // the level asks for no interstitial) must not answer a later, unrelated request.
    const bool unused = host_.ads().DropUnusedOutcomes() > 0;
    if (!holding_) return;
    holding_ = false;
    if (held_video_ && !unused && record_) ++record_->videos;
    held_video_ = false;
    std::vector<std::string> held = std::move(held_);
    held_.clear();
    // The bot holds one outcome at a time, its `ad` line first: unused, it is left out.
    for (std::size_t i = unused ? 1 : 0; i < held.size(); ++i) Write(held[i]);
}

bool CampaignBot::Visible(const char* button_name) const {
    for (SceneObject* root : host_.world().RootObjects()) {
        // The interface's objects are few; a bot's decision is not a frame of the game.
        std::vector<SceneObject*> stack{root};
        while (!stack.empty()) {
            SceneObject* at = stack.back();
            stack.pop_back();
            if (!at->active_in_hierarchy()) continue;
            if (at->name() == button_name) return true;
            for (SceneObject* child : at->children()) stack.push_back(child);
        }
    }
    return false;
}

bool CampaignBot::PlayLevel(LevelRecord& record, std::string& error) {
    record = LevelRecord{};
    record.level = stored_level();
    record_ = &record;
    for (int32_t attempt = 1; attempt <= options_.retries; ++attempt) {
        ++record.tries;
        const Outcome outcome = PlayTry(record, error);
        if (outcome == Outcome::Stuck) return false;
        const bool won = outcome == Outcome::Won;
        const bool last = !won && attempt == options_.retries;
        if (last) record.lacked = Lacked(*LevelView::Of(host_.world()), record);
        if (!LeaveEndScreen(won, !last, error)) return false;
        // Earned: hits, and the bonus the end screen paid.
        record.coins_earned += int64_t{PlayerProfile(store_).coin()} - coins_at_start_;
        if (won) {
            record.won = true;
            break;
        }
    }
    const PlayerProfile profile(store_);
    record.coins_held = profile.coin();
    auto raw_price = [](int32_t tier, int32_t count) {
        return (int64_t{1} << std::clamp(tier, 0, 62)) + int64_t{16} * count * count;
    };
    record.top_price = std::max(raw_price(profile.animal_level(), profile.animal_spawn_count()),
                                raw_price(profile.human_level(), profile.human_spawn_count()));
    record_ = nullptr;
    return true;
}

bool CampaignBot::PassOver(int32_t level, std::string& error) {
    // The runner's checked write, committed at once: the profile is past the level before
    // the reload that loads the next one.
    if (!Run("store int level_unlock " + std::to_string(int64_t{level} + 1))) {
        error = "the stored level would not move past level " + std::to_string(int64_t{level} + 1) +
                ": " + last_error_;
        return false;
    }
    // The lost level's own button reloads the scene without moving the level on; the stored
    // level it loads is now the next one.
    return LeaveEndScreen(false, true, error);
}

CampaignBot::Outcome CampaignBot::PlayTry(LevelRecord& record, std::string& error) {
    if (!WaitForLevel(error)) return Outcome::Stuck;
    const LevelControl& level = *LevelView::Of(host_.world());
    last_level_ = LevelView::Of(host_.world());
    refused_.clear();
    video_units_left_ = options_.video_units;
    record.level = level.loaded_level();
    ForEachEnemy(level, [&](const Enemy& enemy) {
        record.enemy_top_tier =
            std::max(record.enemy_top_tier, static_cast<int32_t>(enemy.evolution) + 1);
    });
    if (!Prepare(record, error)) return Outcome::Stuck;
    const std::vector<Unit> team = Units(level);
    record.top_animal_tier = TopTier(team, animal_type::animal);
    record.top_human_tier = TopTier(team, animal_type::human);
    coins_at_start_ = PlayerProfile(store_).coin();
    return Battle(record, error);
}

bool CampaignBot::WaitForLevel(std::string& error) {
    const int64_t limit = static_cast<int64_t>(kLevelLoadSeconds / host_.frame_seconds());
    for (int64_t i = 0; i <= limit; ++i) {
        const LevelView level = LevelView::Of(host_.world());
        if (level && level != last_level_ && level->loaded_level() == stored_level() &&
            !level->enemies.empty()) {
            // The saved team's units join their list a frame after they are made.
            Frames(kSettleFrames);
            return true;
        }
        Frames(1);
    }
    error = "the level " + std::to_string(int64_t{stored_level()} + 1) + " did not load within " +
            std::to_string(static_cast<int>(kLevelLoadSeconds)) + " s";
    return false;
}

bool CampaignBot::WaitForReload(std::string& error) {
    const int64_t limit = static_cast<int64_t>(kLevelLoadSeconds / host_.frame_seconds());
    for (int64_t i = 0; i <= limit; ++i) {
        if (LevelView::Of(host_.world()) != last_level_) return true;
        Frames(1);
    }
    error = "the scene did not reload after the end screen";
    return false;
}

bool CampaignBot::HandleScreens(std::string& error) {
    World& world = host_.world();
    // The button that closes a screen, or takes what it offers.
    const char* button = nullptr;
    const char* screen = nullptr;
    if (OpenScreen<DailyReward>(world)) {
        const bool twice = options_.watch_ads && Visible("btn_claimx2");
        if (twice) ScriptVideo();
        const bool closed = Click(twice ? "btn_claimx2" : "btn_claim") || Click("btn_close_daily");
        Frames(kSettleFrames);
        AfterVideo();
        if (!closed) {
            error = "the daily reward screen would not close: " + last_error_;
            return false;
        }
        return true;
    }
    if (OpenScreen<GiftPopup>(world)) {
        if (options_.watch_ads) ScriptVideo();
        if (!Click(options_.watch_ads ? "btn_gift_claim" : "btn_close_gift")) {
            error = "the gift screen would not close: " + last_error_;
            AfterVideo();
            return false;
        }
        Frames(kSettleFrames);
        AfterVideo();
        // A claimed gift closes its screen; one whose video failed stays open until closed.
        if (OpenScreen<GiftPopup>(world)) Click("btn_close_gift");
        return true;
    }
    if (OpenScreen<NewLevelPopup>(world)) {
        screen = "new tier screen";
        button = "btn_new_level_ok";
    } else if (OpenScreen<NewMapPopup>(world)) {
        screen = "new map screen";
        button = "btn_new_map_ok";
    } else if (OpenScreen<RatingPopup>(world)) {
        screen = "rating prompt";
        button = "btn_rate_close";
    } else if (OpenScreen<DictionaryPopup>(world)) {
        screen = "catalogue";
        button = "btn_dictionary_close";
    }
    if (!button) return false;
    if (!Click(button)) {
        error = std::string("the ") + screen + " would not close: " + last_error_;
        return false;
    }
    Frames(kSettleFrames);
    return true;
}

bool CampaignBot::FollowLesson(std::string& error) {
    const Tutorial* tutorial = host_.world().FindComponent<Tutorial>();
    if (!tutorial) return false;
    const LevelControl& level = *LevelView::Of(host_.world());
    if (const std::string hand = tutorial->ShownHand(); !hand.empty()) {
        if (!Click(hand)) {
            error = "the lesson's button would not press: " + last_error_;
            return false;
        }
        Frames(kSettleFrames);
        return true;
    }
    if (tutorial->ArrowMoveShown()) {
        // The lesson's move: the archer it gave, to the free cell furthest back.
        const std::vector<int> free = FreeCellIndices(level);
        for (const Unit& u : Units(level)) {
            if (u.kind != animal_type::human || free.empty()) continue;
            // The free cells furthest back first; a drop the game sends back is not tried again.
            std::vector<int> order = free;
            std::stable_sort(order.begin(), order.end(),
                             [](int a, int b) { return Row(a) > Row(b); });
            for (int cell : order)
                if (!Refused(u.cell, cell)) return DragChecked(u.cell, cell, false), true;
        }
    }
    // The merge lesson is any merge, which the bot's own play makes next.
    return false;
}

bool CampaignBot::Merge() {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<Unit> units = Units(level);
    if (casual()) {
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

bool CampaignBot::Buy(LevelRecord& record) {
    if (casual()) return BuyCasual(record);
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<Unit> units = Units(level);
    const std::size_t free = FreeCellIndices(level).size();
    if (free == 0) return false;
    // A unit that neither merges at once nor leaves a cell free could fill the board with
    // units of which no two are equal: such a board never merges or grows again.
    auto merges = [&](animal_type kind, int tier) {
        return std::any_of(units.begin(), units.end(),
                           [&](const Unit& u) { return u.kind == kind && u.tier == tier; });
    };
    auto fits = [&](animal_type kind, int tier) { return free >= 2 || merges(kind, tier); };
    auto bought = [&] {
        Frames(kSettleFrames);
        if (Units(level).size() <= units.size()) return false;
        ++record.units_bought;
        return true;
    };
    auto shown = [](const Ref<SceneObject>& button) {
        const SceneObject* b = button.get();
        return b && b->active_in_hierarchy();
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
    auto bonus_tier = [&](const Ref<SceneObject>& seven) { return shown(seven) ? 6 : 3; };
    const int animal_bonus = bonus_tier(level.i_animal7);
    const int human_bonus = bonus_tier(level.i_human7);
    if (shown(level.buy_animal2) && fits(animal_type::animal, animal_bonus) &&
        (!animal_room ||
         BonusBeatsBasics(animal_type::animal, animal_level, animal_count, animal_bonus)) &&
        Click("buy_animal2") && bought())
        return true;
    if (shown(level.buy_human2) && fits(animal_type::human, human_bonus) &&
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
    const bool animal_ok = animal_room && shown(level.buy_animal) && coins >= level.price_animal &&
                           fits(animal_type::animal, 0);
    const bool human_ok = human_room && shown(level.buy_human) && coins >= level.price_human &&
                          fits(animal_type::human, 0);
    if (!animal_ok && !human_ok) return false;
    // One that merges at once first, as it carries up through the tiers; else the cheaper,
    // which keeps both kinds coming as their prices grow apart.
    bool animal = animal_ok && (!human_ok || level.price_animal <= level.price_human);
    if (animal_ok && human_ok && merges(animal_type::animal, 0) != merges(animal_type::human, 0))
        animal = merges(animal_type::animal, 0);
    return Click(animal ? "buy_animal" : "buy_human") && bought();
}

bool CampaignBot::BuyCasual(LevelRecord& record) {
    const LevelControl& level = *LevelView::Of(host_.world());
    const std::vector<Unit> units = Units(level);
    const std::size_t free = FreeCellIndices(level).size();
    if (free == 0) return false;
    // Even a casual player does not fill the last cell with a unit that merges with nothing:
    // such a board can never grow again, and no table could make that campaign playable.
    auto fits = [&](animal_type kind, int tier) {
        return free >= 2 || std::any_of(units.begin(), units.end(), [&](const Unit& u) {
                   return u.kind == kind && u.tier == tier;
               });
    };
    auto shown = [](const Ref<SceneObject>& button) {
        const SceneObject* b = button.get();
        return b && b->active_in_hierarchy();
    };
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
        if (shown(side.bonus) && fits(side.kind, shown(side.seven) ? 6 : 3))
            offers.push_back({side.bonus_name, false});
        if (shown(side.buy) && coins >= side.price && fits(side.kind, 0))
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

bool CampaignBot::ReinforcementFits(const LevelControl& level) const {
    // The reinforcement keeps off the cells of fallen units, whom the next level brings back.
    int open = 0;
    for (int cell : FreeCellIndices(level))
        if (!level.board.Fallen(cell)) ++open;
    if (open >= 2) return true;
    if (open == 0) return false;
    // Into the last cell only an e1 animal with a partner, living or fallen.
    for (const auto* list : {&level.allies, &level.allies_dead})
        for (const Ref<Ally>& ref : *list)
            if (const Ally* ally = ref.get();
                ally && BoardModel::CanMerge(animal_type::animal, evolution::e1, ally->animalType,
                                             ally->evolution))
                return true;
    return false;
}

bool CampaignBot::Prepare(LevelRecord& record, std::string& error) {
    // Once nothing is left to do, the bot looks again after a lesson's delays have passed: a
    // hand shows a moment after the level loads, an arrow a moment after its purchase.
    bool looked_again = false;
    for (int action = 0; action < kMaxActions; ++action) {
        if (HandleScreens(error) || FollowLesson(error)) {
            looked_again = false;
            continue;
        }
        if (!error.empty()) return false;
        if (Merge() || (!casual() && Arrange()) || Buy(record)) {
            looked_again = false;
            continue;
        }
        if (looked_again) return true;
        looked_again = true;
        Frames(kLessonFrames);
    }
    // Still acting after that many actions: start with the board as it stands.
    return true;
}

CampaignBot::Outcome CampaignBot::Battle(LevelRecord& record, std::string& error) {
    World& world = host_.world();
    const LevelControl& level = *LevelView::Of(host_.world());
    if (!Click("btn_start")) {
        error = "the battle would not start: " + last_error_;
        return Outcome::Stuck;
    }
    const double started = world.time().time();
    bool reinforced = false;
    const int64_t limit = static_cast<int64_t>(kBattleSeconds / host_.frame_seconds());
    for (int64_t i = 0; i <= limit; ++i) {
        const winstatus status = game_view::LevelOutcome(world);
        if (status != winstatus::none) {
            const double seconds = world.time().time() - started;
            record.battle_seconds += seconds;
            record.longest_battle_seconds = std::max(record.longest_battle_seconds, seconds);
            return status == winstatus::win ? Outcome::Won : Outcome::Lost;
        }
        // One reinforcement a battle, paid by a video, once the fight is under way; a casual
        // player takes it only as the battle opens, where it is offered.
        const SceneObject* reinforcement = level.btn_ally_in_battle.get();
        if (options_.watch_ads && !reinforced && reinforcement &&
            reinforcement->active_in_hierarchy()) {
            reinforced = true;
            if (!ReinforcementFits(level)) continue;
            ScriptVideo();
            const std::size_t before = level.allies.size();
            Click("btn_ally_in_battle");
            Frames(kSettleFrames);
            AfterVideo();
            if (level.allies.size() > before) ++record.units_bought;
            continue;
        }
        if (casual()) reinforced = true;
        Frames(1);
    }
    error = "the battle of level " + std::to_string(record.level + 1) + " lasted past " +
            std::to_string(static_cast<int>(kBattleSeconds)) + " s";
    return Outcome::Stuck;
}

bool CampaignBot::LeaveEndScreen(bool won, bool retry, std::string& error) {
    World& world = host_.world();
    const int64_t limit = static_cast<int64_t>(kEndScreenSeconds / host_.frame_seconds());
    WinPopup* end = nullptr;
    for (int64_t i = 0; i <= limit && !(end = OpenScreen<WinPopup>(world)); ++i) Frames(1);
    if (!end) {
        error = "no end-of-level screen within " +
                std::to_string(static_cast<int>(kEndScreenSeconds)) + " s";
        return false;
    }
    // The bonus is paid after a loss too, with the loss table and the streak; a last try's
    // bonus goes on with the player.
    Ref<WinPopup> opened(end);
    if (options_.watch_ads) {
        TakeBonus(*end, error);
        if (!error.empty()) return false;
        end = opened.get();
        if (!end) {
            error = "the end-of-level screen closed before its next button";
            return false;
        }
    }
    if (!won && !retry) return true;
    // A lost level's screen retries with its own button in the first levels, later with the
    // same next button as a win, which then does not advance the level. The buttons come up
    // after the screen's opening delay.
    Ref<WinPopup> screen(end);
    bool pressed = false;
    for (int64_t i = 0; i <= limit && !pressed && screen; ++i) {
        // The rating prompt may open over the end screen first.
        if (HandleScreens(error)) continue;
        if (!error.empty()) return false;
        const RectTransform* retry_button = screen->btn_next_lose_lv3.get();
        const RectTransform* next_button = screen->btn_next.get();
        const char* next = nullptr;
        if (!won && retry_button && Shown(&retry_button->object()))
            next = "btn_next_lose_lv3";
        else if (next_button && Shown(&next_button->object()))
            next = "btn_next";
        if (next) {
            // From the fourth level on the button asks for an interstitial, which the
            // network fills as often as it fills videos; the player only closes it.
            std::bernoulli_distribution fill(options_.ad_fill);
            ScriptInterstitial(fill(fill_random_));
            pressed = Click(next);
            Frames(kSettleFrames);
            AfterVideo();
        }
        if (!pressed) Frames(1);
    }
    if (!pressed) {
        error = won ? "the end-of-level screen never offered its next button"
                    : "the end-of-level screen never offered a retry";
        return false;
    }
    // The reload comes a moment later; the next try waits for it. So a report written now
    // is never behind the stored profile: a campaign killed before the reload plays this
    // level again, and its record with it.
    return true;
}

void CampaignBot::TakeBonus(WinPopup& end, std::string& error) {
    Ref<WinPopup> screen(&end);
    const int64_t reaction =
        std::max<int64_t>(0, std::llround(options_.reaction_seconds / host_.frame_seconds()));
    const int64_t limit = static_cast<int64_t>(kEndScreenSeconds / host_.frame_seconds());
    auto press = [&] {
        ScriptVideo();
        Click("btn_bonus_coin");
        Frames(kSettleFrames);
        AfterVideo();
    };
    // The pointer as seen a frame ago; a size that still changes is the screen popping open.
    bool seen = false;
    float last_x = 0;
    Vec2 last_size{};
    for (int64_t i = 0; i <= limit; ++i) {
        // The rating prompt may open over the end screen first.
        if (HandleScreens(error)) {
            seen = false;
            continue;
        }
        if (!error.empty()) return;
        const WinPopup* open = screen.get();
        if (!open || !open->btn_bonus_coin || !Shown(&open->btn_bonus_coin->object())) return;
        const BonusRW* bar = open->bonusrw.get();
        const ArrowBonus* arrow = bar ? bar->arrow.get() : nullptr;
        const RectTransform* pointer =
            arrow ? arrow->object().GetComponent<RectTransform>() : nullptr;
        if (!pointer) return;
        const Rect area = pointer->CanvasRect();
        const Vec2 size = area.size();
        const bool standing =
            size.x > 0 && size.y > 0 && seen && size.x == last_size.x && size.y == last_size.y;
        if (standing && casual()) {
            // No aim: a reaction after the screen stands, or not at all.
            if (std::bernoulli_distribution(0.5)(play_random_)) {
                Frames(reaction);
                press();
            }
            return;
        }
        const float x = (area.min.x + area.max.x) / 2;
        if (standing) {
            // The best zone, and the ends of the sweep, as the bar shows them.
            const Rect* best = nullptr;
            int32_t best_value = 0;
            float low = std::numeric_limits<float>::max();
            float high = std::numeric_limits<float>::lowest();
            std::vector<Rect> rects;
            rects.reserve(arrow->zones.size());
            for (const Ref<BoxRW>& ref : arrow->zones) {
                const BoxRW* zone = ref.get();
                const RectTransform* rect =
                    zone ? zone->object().GetComponent<RectTransform>() : nullptr;
                if (!rect || !zone->object().active_in_hierarchy()) continue;
                rects.push_back(rect->CanvasRect());
                low = std::min(low, rects.back().min.x);
                high = std::max(high, rects.back().max.x);
                if (zone->RW > best_value) best_value = zone->RW;
            }
            std::size_t index = 0;
            for (const Ref<BoxRW>& ref : arrow->zones) {
                const BoxRW* zone = ref.get();
                const RectTransform* rect =
                    zone ? zone->object().GetComponent<RectTransform>() : nullptr;
                if (!rect || !zone->object().active_in_hierarchy()) continue;
                if (zone->RW == best_value && !best) best = &rects[index];
                ++index;
            }
            const float half = size.x / 2;
            const float step = x - last_x;
            // Where the pointer will be when the finger lands, a reaction and the press's own
            // frame from now; fully inside the best zone, so that it is the last one entered.
            if (best && step != 0) {
                const float ahead = PointerAhead(x, step, reaction + 1, low + half, high - half);
                const float margin = std::abs(step);
                if (ahead - half - margin >= best->min.x && ahead + half + margin <= best->max.x) {
                    Frames(reaction);
                    press();
                    return;
                }
            }
        }
        seen = size.x > 0 && size.y > 0;
        last_x = x;
        last_size = size;
        Frames(1);
    }
}

std::string CampaignBot::Lacked(const LevelControl& level, const LevelRecord& record) const {
    std::string lacked;
    const int ours = std::max(record.top_animal_tier, record.top_human_tier);
    if (record.enemy_top_tier > ours)
        lacked = "tiers: best e" + std::to_string(ours) + " against e" +
                 std::to_string(record.enemy_top_tier);
    const int32_t coins = PlayerProfile(store_).coin();
    const bool animal_cheaper = level.price_animal <= level.price_human;
    const int32_t next_price = animal_cheaper ? level.price_animal : level.price_human;
    if (coins < next_price) {
        if (!lacked.empty()) lacked += "; ";
        lacked += "coins: " + std::to_string(next_price - coins) + " short of the next " +
                  KindName(animal_cheaper ? animal_type::animal : animal_type::human);
    }
    if (lacked.empty()) lacked = "strength: its best board still lost";
    return lacked;
}

}  // namespace mf
