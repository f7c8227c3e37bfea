#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/text.h"
#include "screens/button_effect_logic.h"
#include "screens/popup.h"

namespace mf {

// The seven-day calendar of fixed login rewards: today's reward is claimed directly or
// after a rewarded video (which pays the same amount), once per screen.
class DailyReward : public Popup {
public:
    static constexpr int kDays = 7;
    static constexpr float kHideSeconds = 0.2f;

    // Day 1 first; the scene sets exactly seven of each.
    std::vector<Ref<ButtonEffectLogic>> btns;
    // Every text inside a day's entry (it and its child texts) shows that day's reward.
    std::vector<Ref<Text>> txt_coin;
    Ref<ButtonEffectLogic> btn_claim;
    Ref<ButtonEffectLogic> btn_claimx2;
    // Over each day, shown once it is claimed.
    std::vector<Ref<SceneObject>> claimed_marks;
    // Marks today's button, as that button's first child.
    Ref<RectTransform> highlight;
    bool claimed = false;
    std::array<int32_t, kDays> rewards{2000, 3000, 7000, 5000, 6000, 7000, 12000};

    void Show(const PopupData& data = {}) override;
    void Claim();
    void ClaimX2();

    // The day of the cycle, 0-based, for a count of days since install (1 is day 1).
    static int IndexDay(int32_t day_count);
    int32_t day_count() const { return day_count_; }

private:
    void Pay();
    void MarkToday();
    void FillDays();

    int32_t day_count_ = 1;
    int index_day_ = 0;
};

}  // namespace mf
