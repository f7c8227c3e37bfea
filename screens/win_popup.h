#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/text.h"
#include "screens/bonus_rw.h"
#include "screens/level_tally.h"
#include "screens/popup.h"

namespace mf {

class SceneObject;

// The end-of-level screen for a win and a loss alike: the level's coins, the bonus bar paid
// after a rewarded video, and the next button that reloads the game scene, one level further
// after a win. Opened once per level and never hidden: the reload removes it.
class WinPopup : public Popup {
public:
    static constexpr float kMainDelaySeconds = 0.7f;
    static constexpr float kMainSeconds = 0.3f;
    static constexpr float kNextDelaySeconds = 2;
    static constexpr float kNextStartScale = 0.8f;
    static constexpr float kNextGrowSeconds = 1;
    static constexpr float kReloadSeconds = 0.8f;
    static constexpr int32_t kRatingFromLevel = 4;
    static constexpr int64_t kMaxBalance = 2'147'483'647;

    int32_t start_next_y = 0;
    int32_t end_next_y = 0;
    std::vector<Ref<SceneObject>> win_titles;
    Ref<BonusRW> bonusrw;
    std::vector<Ref<Text>> txt_coin_levels;
    Ref<Text> txt_continue;
    Ref<SceneObject> bonus;
    Ref<SceneObject> i_next;
    Ref<RectTransform> btn_bonus_coin;
    Ref<RectTransform> btn_next;
    Ref<RectTransform> btn_next_lose_lv3;
    Ref<SceneObject> win_obj;
    Ref<SceneObject> lose_obj;
    Ref<Animator> endlevel_fade;
    Ref<SceneObject> bonus_x10_coin;
    // The next button's caption as the screen opens, by outcome (scene settings): after a
    // loss it replays the level, so it reads as a retry. Empty leaves the caption as it is.
    std::string next_caption_win;
    std::string next_caption_lose;
    // The level just played; set by the scene with the screen.
    Ref<LevelTally> level;

    // Kept across scene reloads for the whole run of the process.
    static inline int64_t coin = 0;
    static inline std::vector<bool> win_chains;
    static inline bool isWin = true;

    float x10Coin = 1;
    bool getcoin = false;

    // data: true for a win.
    void Show(const PopupData& data = {}) override;
    void GetBonus();
    void Next();

    // The tables behind the bonus base; L is the level number (index + 1).
    static std::optional<float> WinMultiplier(int32_t L);
    static std::optional<float> LossMultiplier(int32_t L);
    // The loss-streak addition for n losses in a row (n >= 1).
    static float StreakAddition(int32_t n);
    // Losses in a row at the newest end of the chain.
    static int32_t LossStreak(const std::vector<bool>& chains);
    // The bonus base: multiplier times the level's coins, truncated to 32 bits.
    static int64_t BonusBase(float multiplier, int64_t level_coins);

private:
    Routine ieShowBtnNext();
    void OnBonusWatched(int64_t reward);
    void ShowRatingOnce(int32_t L);
    void Reload();
    // The index of the level just played: the stored one, held to the level table as the
    // level start holds it.
    int32_t PlayedLevel() const;

    RoutineHandle next_routine_;
    // A video asked for and not answered yet (in which frame), and the bonus once paid: one
    // payment a screen.
    bool bonus_pending_ = false;
    int64_t bonus_asked_frame_ = -1;
    bool bonus_paid_ = false;
};

// A small screen whose only action reloads the scene on the same level.
class LosePopup : public Popup {
public:
    static constexpr float kReloadSeconds = 0.1f;
    void Retry();

private:
    bool retrying_ = false;
};

}  // namespace mf
