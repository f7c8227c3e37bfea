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
#include "tools/campaign/board_reading.h"
#include "tools/scenario/game_view.h"
#include "tools/scenario/level_units.h"

namespace mf {

using board_reading::FreeCellIndices;
using board_reading::Row;
using board_reading::Shown;
using board_reading::TopTier;
using board_reading::Unit;
using board_reading::Units;

namespace {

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

// The open screen of class T, if one is open: from the world's kept list of open screens, so
// that a bot waiting frame by frame searches nothing.
template <class T>
T* OpenScreen(World& world) {
    for (Popup* popup : world.ActiveComponents<Popup>())
        if (typeid(*popup) == typeid(T)) return static_cast<T*>(popup);
    return nullptr;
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
    return casual() ? MergeCasual() : MergeSensible();
}

bool CampaignBot::Buy(LevelRecord& record) {
    return casual() ? BuyCasual(record) : BuySensible(record);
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
        const int32_t before = PlayerProfile(store_).coin();
        ScriptVideo();
        Click("btn_bonus_coin");
        Frames(kSettleFrames);
        AfterVideo();
        if (record_) record_->coins_bonus += int64_t{PlayerProfile(store_).coin()} - before;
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
            if (PressesBonusAtOnce()) {
                Frames(reaction);
                press();
            }
            return;
        }
        const float x = (area.min.x + area.max.x) / 2;
        if (standing && BonusAimed(*arrow, area, last_x, reaction)) {
            Frames(reaction);
            press();
            return;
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