/*
 * Runs a seven-day reward popup. Show reads the day count from the popup data, turns it into a
 * place in the cycle, marks today's entry, fills all seven and rewires the claim buttons. Claim
 * pays at once, ClaimX2 after a rewarded video; both check and set the claimed flag, which Show
 * does not reset, so a screen pays once. Pay stores the day and the coins, starts the coin burst
 * and hides the screen shortly after.
 */
#include "screens/daily_reward.h"

#include <functional>

#include "data/player_profile.h"
#include "feedback/noti_popup.h"
#include "platform/ads.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/timers.h"
#include "platform/world.h"
#include "screens/panel_money.h"
#include "screens/ui_controller.h"

namespace mf {
namespace {

void Notice(std::string_view text, bool success) {
    if (UIController* ui = UIController::instace.get())
        if (NotiPopup* noti = ui->NotiPopup.get()) noti->ShowNoti(text, success);
}

// The text and every text beneath it.
void SetTexts(SceneObject& root, const std::string& value) {
    if (Text* text = root.GetComponent<Text>()) text->set_text(value);
    for (SceneObject* child : root.children()) SetTexts(*child, value);
}

}  // namespace

int DailyReward::IndexDay(int32_t day_count) {
    // A count below 1 never reaches the screen; it is read as day 1 rather than a negative day.
    if (day_count < 1) return 0;
    // The cycle repeats: day 7 gives 6, day 8 gives 0 again and day 10 gives 2.
    return (day_count - 1) % kDays;
}

void DailyReward::Show(const PopupData& data) {
    Popup::Show(data);
    const int32_t* count = std::get_if<int32_t>(&data);
    day_count_ = count ? *count : 1;
    index_day_ = IndexDay(day_count_);
    MarkToday();
    FillDays();
    Ref<DailyReward> self(*this);
    if (ButtonEffectLogic* claim = btn_claim.get()) {
        // Show may run again on the same screen; without this, listeners would pile up and one tap
        // on the video button could ask for two videos.
        claim->onClick.RemoveAllListeners();
        claim->onClick.AddListener([self] {
            if (DailyReward* screen = self.get()) screen->Claim();
        });
    }
    if (ButtonEffectLogic* claim2 = btn_claimx2.get()) {
        claim2->onClick.RemoveAllListeners();
        claim2->onClick.AddListener([self] {
            if (DailyReward* screen = self.get()) screen->ClaimX2();
        });
    }
}

void DailyReward::MarkToday() {
    RectTransform* mark = highlight.get();
    if (!mark || index_day_ >= static_cast<int>(btns.size()) || !btns[index_day_]) return;
    SceneObject& today = btns[index_day_]->object();
    // The parent changes first, so that the zero position below is measured in today's button.
    mark->object().SetParent(&today, false);
    mark->object().SetSiblingIndex(0);
    mark->anchored_position = {0, 0};
}

void DailyReward::FillDays() {
    for (int i = 0; i < kDays; ++i) {
        if (i < static_cast<int>(txt_coin.size()) && txt_coin[i])
            SetTexts(txt_coin[i]->object(), std::to_string(rewards[i]));
        if (i < static_cast<int>(claimed_marks.size()) && claimed_marks[i])
            claimed_marks[i]->SetActive(i < index_day_);
        if (i >= static_cast<int>(btns.size()) || !btns[i]) continue;
        ButtonEffectLogic& button = *btns[i];
        // The state follows from the place in the cycle alone. At index 2, entries 0 and 1 are
        // marked claimed and disabled, entry 2 is enabled without a listener, and entries 3 to 6
        // answer with the notice.
        button.interactable = i >= index_day_;
        button.onClick.RemoveAllListeners();
        if (i > index_day_)
            button.onClick.AddListener([] { Notice("The next day's reward", false); });
    }
}

void DailyReward::Claim() {
    if (claimed) return;
    claimed = true;
    Pay();
}

void DailyReward::ClaimX2() {
    if (claimed) return;
    AdsFacade* ads = world().services().Find<AdsFacade>();
    if (!ads) {
        Notice("Try again", false);
        return;
    }
    // The answer may come after this screen, or the whole scene, is gone: it then does nothing.
    Ref<DailyReward> self(*this);
    // The claimed flag stays false until the reward arrives, so a failed video leaves both ways of
    // claiming open.
    ads->ShowRewardedVideo(
        [self] {
            DailyReward* screen = self.get();
            // A plain claim made while the video played has paid already.
            if (!screen || screen->claimed) return;
            screen->claimed = true;
            screen->Pay();
        },
        [self] {
            if (self.get()) Notice("Try again", false);
        },
        "claimx2_daily_reward");
}

void DailyReward::Pay() {
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    // The full count is stored, but the reward goes by cycle index: day 10 stores 10 and pays
    // rewards[2], 7000.
    profile.set_day_claimed(day_count_);
    profile.AddCoin(rewards[index_day_]);
    if (UIController* ui = UIController::instace.get()) {
        if (PanelMoney* panel = ui->PanelMoney.get()) {
            panel->CountCoin(profile.coin());
            const SceneObject* from = main.get();
            panel->Effect(from ? *from : object());
        }
    }
    Ref<DailyReward> self(*this);
    world().timers().After(*this, kHideSeconds, [self] {
        if (DailyReward* screen = self.get()) screen->Hide();
    });
}

}  // namespace mf
