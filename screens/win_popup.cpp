/*
 * Runs the end of a level from its result to the reload of the scene. Show records the outcome,
 * derives the bonus base from the level's coins and sets up the buttons; the player then asks for
 * the bonus, paid in OnBonusWatched once the video is watched, or goes on through Next to Reload.
 * The outcome, the chain of results and the bonus base are static and outlive the screen, while
 * the payment and press latches belong to one screen.
 */
#include "screens/win_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "data/player_profile.h"
#include "feedback/noti_popup.h"
#include "feedback/sound_control.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/key_value_store.h"
#include "platform/saturating.h"
#include "platform/scene_object.h"
#include "platform/timers.h"
#include "platform/world.h"
#include "screens/panel_money.h"
#include "screens/ui_controller.h"
#include "screens/utils.h"

namespace mf {
namespace {

void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

void SetActive(const Ref<RectTransform>& rect, bool active) {
    if (RectTransform* r = rect.get()) r->object().SetActive(active);
}

void WinClick() {
    SoundControl::Play(&SoundControl::click, 0.7f);
}

NotiPopup* Toast() {
    UIController* root = UIController::instace.get();
    return root ? root->NotiPopup.get() : nullptr;
}

PanelMoney* Panel() {
    UIController* root = UIController::instace.get();
    return root ? root->PanelMoney.get() : nullptr;
}

void CoinNotice(int64_t coins) {
    if (NotiPopup* toast = Toast())
        toast->ShowNoti("+" + Utils::GetNumberAroundString(coins) + " coin", true);
}

void Burst(const Ref<RectTransform>& from) {
    PanelMoney* panel = Panel();
    RectTransform* rect = from.get();
    if (panel && rect) panel->Effect(rect->object());
}

}  // namespace

// The first test that fits decides, so their order carries the ranges: level 9 gives 5, level 10
// gives 10. The factor peaks at 22 for levels 19 and 20 and settles at 6 from level 25.
std::optional<float> WinPopup::WinMultiplier(int32_t L) {
    if (L < 2) return std::nullopt;
    if (L <= 4) return 1.5f;
    if (L <= 6) return 2.0f;
    if (L <= 9) return 5.0f;
    if (L <= 14) return 10.0f;
    if (L <= 16) return 15.0f;
    if (L <= 18) return 20.0f;
    if (L <= 20) return 22.0f;
    if (L == 21) return 20.0f;
    if (L <= 24) return 10.0f;
    return 6.0f;
}

// Below level 5 there is no factor, and Show adds the streak to x10Coin as it stands: 1 + 1 = 2
// for a first loss on a fresh screen.
std::optional<float> WinPopup::LossMultiplier(int32_t L) {
    if (L < 5) return std::nullopt;
    if (L <= 6) return 2.0f;
    if (L <= 9) return 4.0f;
    if (L <= 11) return 7.0f;
    if (L <= 14) return 13.0f;
    if (L <= 20) return 15.0f;
    if (L == 21) return 18.0f;
    if (L == 22) return 10.0f;
    return 6.0f;
}

// The streak length is the index; from 10 losses on the last entry, 30, holds, which also keeps
// the index inside the table.
float WinPopup::StreakAddition(int32_t n) {
    constexpr float kAdditions[] = {0, 1, 1.5f, 3, 4, 7, 10, 15, 20, 25, 30};
    if (n <= 0) return 0;
    return n >= 10 ? kAdditions[10] : kAdditions[n];
}

// Counts back from the newest entry to the last win: win, loss, loss gives 2; an empty chain gives
// 0.
int32_t WinPopup::LossStreak(const std::vector<bool>& chains) {
    int32_t n = 0;
    for (auto it = chains.rbegin(); it != chains.rend() && !*it; ++it) ++n;
    return n;
}

// A product past 32 bits keeps the largest amount rather than wrapping into a negative one.
int64_t WinPopup::BonusBase(float multiplier, int64_t level_coins) {
    const float product = multiplier * static_cast<float>(level_coins);
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    // Negated so that NaN, which fails any ordered comparison, lands here too and becomes 0. Both
    // limits are tested before the cast, as converting a float outside the int32 range is
    // undefined. In range the fraction is dropped: 1.5 times 15 is 22.5, stored as 22.
    if (!(product > -kMax)) return product != product ? 0 : std::numeric_limits<int32_t>::min();
    if (product >= kMax) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(product));
}

void WinPopup::Show(const PopupData& data) {
    // Data that holds no bool opens the screen as a loss.
    const bool* flag = std::get_if<bool>(&data);
    const bool won = flag != nullptr && *flag;
    const int32_t L = OneMore(PlayedLevel());

    if (SceneObject* panel = main.get()) {
        panel->transform().set_local_scale(Vec3{});
        world().tweens().Scale(panel->transform(), 1.0f, kMainSeconds).SetDelay(kMainDelaySeconds);
    }
    object().SetActive(true);
    // Opening clicks twice at once: once for the activation, once for the screen.
    WinClick();
    WinClick();
    if (Animator* fade = endlevel_fade.get()) fade->Play("endlevel_in");

    int64_t level_coins = 0;
    if (LevelTally* tally = level.get()) {
        // The rounded amount goes back to the tally, so that the bonus base, the labels and the
        // later notice in Next use one figure.
        level_coins = Utils::GetNumberAround(tally->level_coin());
        tally->set_level_coin(level_coins);
    }

    isWin = won;
    win_chains.push_back(won);
    // Counted after the push, so a loss includes itself and n is then at least 1.
    const int32_t n = LossStreak(win_chains);
    if (won) {
        if (std::optional<float> x = WinMultiplier(L)) {
            x10Coin = *x;
            SetActive(bonus_x10_coin, true);
        }
    } else {
        if (std::optional<float> x = LossMultiplier(L)) x10Coin = *x;
        // A third loss in a row on level 9 gives 4 + 3 = 7, so 100 level coins make a base of 700.
        x10Coin += StreakAddition(n);
        SetActive(bonus_x10_coin, false);
    }
    coin = BonusBase(x10Coin, level_coins);

    for (const Ref<Text>& text : txt_coin_levels)
        if (Text* t = text.get()) t->set_text("+" + Utils::GetNumberAroundString(level_coins));
    SetActive(win_obj, won);
    SetActive(lose_obj, !won);
    const std::string& caption = won ? next_caption_win : next_caption_lose;
    if (Text* text = txt_continue.get(); text && !caption.empty()) text->set_text(caption);
    SetActive(bonus, L >= 3 || won);
    // A loss on level 1 or 2 offers no bonus and gets its own button without the wait; otherwise
    // the routine brings the next button, and its handle lets OnBonusWatched cut the wait short.
    if (won || L >= 3) {
        next_routine_ = StartRoutine(ieShowBtnNext());
    } else {
        SetActive(btn_next, false);
        SetActive(btn_next_lose_lv3, true);
    }
    SetActive(i_next, false);
    if (RectTransform* next = btn_next.get())
        next->anchored_position = {0, static_cast<float>(start_next_y)};

    const std::string level_text = std::to_string(L);
    if (won) {
        UIController::LogAFAndFB(world(), "level_completed", "level", level_text);
        ShowRatingOnce(L);
    } else {
        UIController::LogAFAndFB(world(), "level_failed", "level", level_text);
        UIController::LogAFAndFB(world(), "level_failed_count", level_text, std::to_string(n));
    }
}

void WinPopup::ShowRatingOnce(int32_t L) {
    const Device* device = world().services().Find<Device>();
    if (device != nullptr && device->platform() == "iOS") return;
    if (UIController::show_rate_in_day || L < kRatingFromLevel) return;
    if (PlayerProfile(world().services().Get<KeyValueStore>()).rate_use()) return;
    UIController::show_rate_in_day = true;
    if (UIController* root = UIController::instace.get())
        if (Popup* rating = root->RatingPopup.get()) rating->Show();
}

Routine WinPopup::ieShowBtnNext() {
    SetActive(btn_next, false);
    co_await WaitRealSeconds{kNextDelaySeconds};
    // Looked up only after the wait, since the button may have gone in the meantime.
    RectTransform* next = btn_next.get();
    if (next == nullptr) co_return;
    next->transform().set_local_scale(Vec3::One() * kNextStartScale);
    next->object().SetActive(true);
    world().tweens().Scale(next->transform(), 1.0f, kNextGrowSeconds);
}

void WinPopup::GetBonus() {
    // Presses of one frame ask once. A later press asks again: a video the network failed to
    // display is never answered, and the bonus stays on offer; bonus_paid_ keeps it one payment.
    const int64_t frame = world().time().frame();
    if (bonus_paid_ || (bonus_pending_ && bonus_asked_frame_ == frame)) return;
    // Read at the press and captured by value, so the payment is the figure of the press, whatever
    // the bar holds when the video ends.
    const int64_t reward = bonusrw ? bonusrw->reward : 0;
    AdsFacade* ads = world().services().Find<AdsFacade>();
    if (ads == nullptr) {
        if (NotiPopup* toast = Toast()) toast->ShowAdsNotAvailable();
        return;
    }
    // Set before the call, because a refusal can arrive inside it and must be able to clear the
    // mark afterwards.
    bonus_pending_ = true;
    bonus_asked_frame_ = frame;
    // The answer may come after this screen or its scene is gone: it then does nothing.
    Ref<WinPopup> self(this);
    ads->ShowRewardedVideo(
        [self, reward] {
            if (WinPopup* screen = self.get()) screen->OnBonusWatched(reward);
        },
        [self] {
            WinPopup* screen = self.get();
            if (screen == nullptr) return;
            screen->bonus_pending_ = false;
            if (NotiPopup* toast = Toast()) toast->ShowAdsNotAvailable();
        },
        "bonus_coin_win");
}

void WinPopup::OnBonusWatched(int64_t reward) {
    bonus_pending_ = false;
    if (bonus_paid_) return;
    bonus_paid_ = true;
    // Stopped first: a routine still waiting would later shrink the button to 0.8 again.
    StopRoutine(next_routine_);
    SetActive(bonus, false);
    SetActive(i_next, true);
    if (RectTransform* next = btn_next.get()) {
        next->object().SetActive(true);
        next->anchored_position = {0, static_cast<float>(end_next_y)};
        next->transform().set_local_scale(Vec3::One());
    }
    if (Text* caption = txt_continue.get()) caption->set_text("Continue");
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    profile.AddCoin(reward);
    if (PanelMoney* panel = Panel()) panel->CountCoin(profile.coin());
    Burst(btn_bonus_coin);
    CoinNotice(reward);
    SoundControl::Play(&SoundControl::collect_coin, 0.7f);
}

// The latch is never released, as the reload removes the screen. The stored level moves on only in
// Reload, so the interstitial is requested before it does.
void WinPopup::Next() {
    if (getcoin) return;
    getcoin = true;
    CoinNotice(level ? level->level_coin() : 0);
    Burst(btn_next);
    WinClick();
    if (AdsFacade* ads = world().services().Find<AdsFacade>()) ads->ShowInterstitial();
    world().timers().After(*this, kReloadSeconds, [this] { Reload(); });
}

// With 10 levels a stored 12 is played as index 9 and a negative one as 0; without a level table
// only the lower bound applies.
int32_t WinPopup::PlayedLevel() const {
    const int32_t stored = PlayerProfile(world().services().Get<KeyValueStore>()).level_unlock();
    const int32_t count = level ? level->level_count() : 0;
    return count > 0 ? std::clamp(stored, 0, count - 1) : std::max(stored, 0);
}

// A win stores the new index before the scene loads. With 10 levels index 4 becomes 5, while index
// 9 stays 9 and the last level repeats; a loss stores nothing.
void WinPopup::Reload() {
    if (isWin) {
        PlayerProfile profile(world().services().Get<KeyValueStore>());
        int32_t next = OneMore(PlayedLevel());
        const int32_t count = level ? level->level_count() : 0;
        if (count > 0 && next >= count) next = count - 1;
        profile.set_level_unlock(next);
    }
    world().LoadScene(0);
}

void LosePopup::Retry() {
    if (retrying_) return;
    retrying_ = true;
    WinClick();
    if (AdsFacade* ads = world().services().Find<AdsFacade>()) ads->ShowInterstitial();
    world().timers().After(*this, kReloadSeconds, [this] { world().LoadScene(0); });
}

}  // namespace mf
