#pragma once

#include <cstdint>
#include <functional>

#include "platform/particle_effect.h"
#include "platform/ref.h"
#include "platform/text.h"
#include "screens/popup.h"

namespace mf {

// The gift that lies on the board after lost levels: an amount that grows with progress and
// with the loss streak, paid after a rewarded video.
class GiftPopup : public Popup {
public:
    // Shows the offered amount; its first child text shows it too.
    Ref<Text> txt_coin;
    int32_t coin = 1000;
    // Played where the gift is paid.
    Ref<ParticleEffect> par;
    // Reprices the level's shop against the new balance; the scene binds it to its level.
    std::function<void()> update_price;
    // The losses in a row that ended the latest levels; the end-of-level record supplies it.
    // Empty reads as none.
    std::function<int32_t()> losses_in_a_row;

    void Show(const PopupData& data = {}) override;
    void Hide() override;
    void ClickReward();

    // What the profile and the loss streak make of the gift, before rounding for display.
    struct Progress {
        int32_t level_unlock = 0;
        int32_t losses_in_a_row = 0;
        int32_t human_spawn_count = 0;
        int32_t animal_spawn_count = 0;
        int32_t human_level = 0;
        int32_t animal_level = 0;
    };
    static int32_t BaseFactor(int32_t level_unlock);
    static int32_t StreakBonus(int32_t losses_in_a_row);
    static int32_t Amount(const Progress& progress);

private:
    void Pay();
    // Set between a request and its answer, so that a second tap asks no second video.
    bool asking_ = false;
};

}  // namespace mf
