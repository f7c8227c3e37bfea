#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "board/level_view.h"
#include "data/animal_type.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "tools/campaign/campaign_report.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {

class Ally;
class ArrowBonus;
class GameHost;
class KeyValueStore;
class LevelControl;
class WinPopup;

// How the bot plays. A sensible player plans: it times the end screen's bonus, keeps a free
// cell for a merge and spends toward the bonus units. A casual one taps what it sees: it buys
// what it can afford into whichever cell the shop picks and takes no timing into account.
enum class PlayerModel { sensible, casual };

struct BotOptions {
    PlayerModel player = PlayerModel::sensible;
    // Tries per level before the bot gives up on it.
    int32_t retries = 3;
    // Whether the bot takes the rewarded offers (free units, bonuses, gifts, the daily
    // double); each video is filled with this probability, as a network fills its loads.
    bool watch_ads = false;
    double ad_fill = 0.9;
    // Free-unit videos a try takes at most: a player watches a few, not one per cell.
    int32_t video_units = 2;
    uint64_t seed = 1;
    // From seeing to pressing: a player's reaction, in seconds of game time.
    double reaction_seconds = 0.25;
    // Every command the bot plays, as script lines (`mergefield-sim run` replays them).
    std::function<void(const std::string& line)> on_line;
};

// Plays the campaign as a player would, through the runner's commands and so through the
// same input path as a player's touches: shop buttons, drags to merge and move, the start
// button, the end-of-level screen, the tutorial's lessons and every screen that opens.
//
// Both models decide only from what the screen shows (the shop's prices and buttons, the
// board, the bonus bar's pointer) and the numbers a player can work out from it (the price
// rule, the spawn counts behind the prices); both are deterministic for a seed.
//
// Sensible play: keep the board merged, archers behind animals; buy the bonus unit when it
// costs less than the basic units it stands for, else basic units, but never past the spawn
// count at which the next bonus unit could no longer be paid; never fill the last free cell
// with a unit that merges with nothing (reinforcement included); on the end screen, after a
// win or a loss, press the bonus when the pointer will be on the best zone a reaction later.
// Casual play: merge any equal pair, buy any offer it can afford, take a video only when it
// is offered at once, and press the end screen's bonus at once or not at all.
class CampaignBot {
public:
    // Whether a sensible player buys one more basic unit of a kind: not once the bonus unit
    // (x640) at the price that follows would cost past what a balance can hold.
    static bool KeepsBonusInReach(animal_type kind, int32_t level, int32_t count);
    // Whether the bonus unit (tier value 3 or 6) costs less than the basic units it stands
    // for, bought one after the other from this spawn count.
    static bool BonusBeatsBasics(animal_type kind, int32_t level, int32_t count, int tier);
    // Where a pointer seen at `x` moving `step` a frame will be `frames` later, turned back at
    // the ends of its sweep, `low` and `high`.
    static float PointerAhead(float x, float step, int64_t frames, float low, float high);

    CampaignBot(GameHost& host, KeyValueStore& store, ScenarioRunner& runner, BotOptions options);

    // The stored level, which the next level played is once the scene has reloaded.
    int32_t stored_level() const;
    int32_t level_count() const;
    // Plays the stored level until it is won or its tries run out, and says how it went; it
    // returns once the end screen's button is pressed, before the scene reloads.
    // False when the game could not be played on (a screen the bot cannot leave, a level
    // that never loads): `error` says what happened.
    bool PlayLevel(LevelRecord& record, std::string& error);
    // After the last try of a level lost: writes the stored level past it, as a script
    // would, and takes the end screen's button that reloads the scene, so that the next level
    // is played from the coins and units the bot has. A designer's what-if: a player cannot
    // pass a lost level.
    bool PassOver(int32_t level, std::string& error);
    // After the last level played: steps until the reload its end screen asked for is done,
    // so that the stored profile holds what the report says. False after a long wait.
    bool WaitForReload(std::string& error);
    // Writes what the script still lacks: the lines held back for a video whose outcome is
    // not yet known to have been used, and the frames stepped since the last command.
    void FlushFrames();

private:
    enum class Outcome { Won, Lost, Stuck };
    // Frames after an action for the game to answer it: a bought unit joins its list a frame
    // after it is made, a screen opens or closes, a lesson's arrow comes up.
    static constexpr int64_t kSettleFrames = 3;

    Outcome PlayTry(LevelRecord& record, std::string& error);
    // Steps until the stored level is loaded in a fresh scene; false after a long wait.
    bool WaitForLevel(std::string& error);
    // Buys, merges and moves until the board is ready for the battle.
    bool Prepare(LevelRecord& record, std::string& error);
    // Leaves whatever screen is open over the board; true when one was handled.
    bool HandleScreens(std::string& error);
    bool FollowLesson(std::string& error);
    // One merge, one move, one purchase, as the player model makes them; false when it has
    // none to make. Each model's own are in its file (sensible_player.cpp, casual_player.cpp).
    bool Merge();
    bool Buy(LevelRecord& record);
    bool MergeSensible();
    bool Arrange();
    bool BuySensible(LevelRecord& record);
    bool MergeCasual();
    bool BuyCasual(LevelRecord& record);
    // Whether the unit a reinforcement brings (an e1 animal) keeps the board able to grow.
    bool ReinforcementFits(const LevelControl& level) const;
    // The end screen's bonus, after a win or a loss, as the player model takes it.
    void TakeBonus(WinPopup& end, std::string& error);
    // Sensible: whether a press now, landing a reaction later, finds the pointer (seen at
    // `area`, a frame after `last_x`) inside the bar's best zone.
    bool BonusAimed(const ArrowBonus& arrow, const Rect& area, float last_x,
                    int64_t reaction) const;
    // Casual: whether it presses the bonus once the screen stands, or leaves it.
    bool PressesBonusAtOnce();
    bool casual() const { return options_.player == PlayerModel::casual; }
    Outcome Battle(LevelRecord& record, std::string& error);
    // Through the end-of-level screen to the next scene load (a retry after a loss, the next
    // level after a win); false when the bot gives up here.
    bool LeaveEndScreen(bool won, bool retry, std::string& error);
    std::string Lacked(const LevelControl& level, const LevelRecord& record) const;

    // A runner line; false (and the message in last_error_) when the game refused it.
    bool Run(const std::string& line);
    bool Click(const std::string& button);
    bool Drag(int from, int to);
    // A drag whose result the bot checks: false when the unit did not land on `to` (a drop
    // the game sends back, say under a button), which the bot then does not try again.
    bool DragChecked(int from, int to, bool merge);
    bool Refused(int from, int to) const;
    // Steps the game; the frames reach the script as one `frames N` line before the next
    // command, so that waiting frame by frame parses nothing.
    void Frames(int64_t frames);
    void WriteFrames();
    // A line for the script, held back while an ad outcome waits to be used or dropped.
    void Write(const std::string& line);
    // Scripts the next rewarded video: filled and watched, or no ad for it.
    // True when the video will be filled.
    bool ScriptVideo();
    // Scripts the next interstitial: shown, or none to show.
    void ScriptInterstitial(bool shown);
    // Drops the outcome no show took. The script then leaves it out, so that a replay, which
    // has no such drop, does not hand it to a later request.
    void AfterVideo();
    // Whether an object of that name shows (a screen's button, found by name as a script
    // names it); the shop's buttons are read from the level directly.
    bool Visible(const char* button_name) const;

    GameHost& host_;
    KeyValueStore& store_;
    ScenarioRunner& runner_;
    BotOptions options_;
    std::mt19937_64 fill_random_;
    // The casual player's choices: cells, offers, whether to press the bonus.
    std::mt19937_64 play_random_;
    std::string last_error_;
    // The level of the last try, so that the next try waits for a fresh scene.
    LevelView last_level_;
    // The balance when the battle started, which the level's earnings count from.
    int32_t coins_at_start_ = 0;
    // Drags of this try that the game sent back, as from * 100 + to.
    std::vector<int> refused_;
    int32_t video_units_left_ = 0;
    int64_t unwritten_frames_ = 0;
    // From a scripted outcome to AfterVideo: the lines played since, its own `ad` line first.
    bool holding_ = false;
    std::vector<std::string> held_;
    // Whether the held outcome is a rewarded video watched to the end.
    bool held_video_ = false;
    LevelRecord* record_ = nullptr;
};

}  // namespace mf
