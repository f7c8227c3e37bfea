#include "screens/gift_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/player_profile.h"
#include "feedback/noti_popup.h"
#include "platform/ads.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/panel_money.h"
#include "screens/ui_controller.h"
#include "screens/utils.h"

namespace mf {
namespace {

void GiftNotice(std::string_view text, bool success) {
    if (UIController* ui = UIController::instace.get())
        if (NotiPopup* noti = ui->NotiPopup.get()) noti->ShowNoti(text, success);
}

// 2 to the power of a stored level. Tiers end at 11; a wild stored value is held where the
// offer is at its top anyway, so that the products below stay exact.
double PowerOfTwo(int32_t exponent) {
    return std::ldexp(1.0, std::clamp(exponent, 0, 40));
}

// A float truncated toward zero into 32 bits; past the largest 32-bit value it holds there
// (the amount is never negative).
int32_t Truncate(float value) {
    if (!(value > 0)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t GiftPopup::BaseFactor(int32_t u) {
    if (u <= 4) return 2;
    if (u <= 9) return 3;
    if (u <= 14) return 6;
    if (u <= 19) return 12;
    if (u == 20) return 18;
    if (u == 21) return 25;
    return 15;
}

int32_t GiftPopup::StreakBonus(int32_t n) {
    constexpr int32_t kBonus[] = {0, 0, 3, 5, 8, 12, 18, 24, 30, 40};
    if (n < 0) return 0;
    if (n >= 10) return 50;
    return kBonus[n];
}

int32_t GiftPopup::Amount(const Progress& p) {
    const int64_t m = BaseFactor(p.level_unlock) + StreakBonus(p.losses_in_a_row);
    // The product is taken in 32 bits as the game always has; a negative one has no root.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(p.human_spawn_count) *
                                                 static_cast<uint32_t>(p.animal_spawn_count));
    const int64_t s =
        product > 0 ? static_cast<int64_t>(std::sqrt(static_cast<float>(product))) : 0;
    // Exact in double for every profile a player can reach, and never overflowing beyond.
    const double u = p.level_unlock;
    const double h = PowerOfTwo(p.human_level);
    const double a = PowerOfTwo(p.animal_level);
    const float progress = static_cast<float>(u * u * static_cast<double>(s) * 64);
    const float kinds = static_cast<float>(static_cast<double>(m) * (h * a * 16));
    return Truncate(progress + kinds);
}

void GiftPopup::Show(const PopupData& data) {
    Popup::Show(data);
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    Progress progress{.level_unlock = profile.level_unlock(),
                      .losses_in_a_row = losses_in_a_row ? losses_in_a_row() : 0,
                      .human_spawn_count = profile.human_spawn_count(),
                      .animal_spawn_count = profile.animal_spawn_count(),
                      .human_level = profile.human_level(),
                      .animal_level = profile.animal_level()};
    coin = Utils::GetNumberAround(Amount(progress));
    const std::string shown = Utils::GetNumberAroundString(coin);
    if (Text* text = txt_coin.get()) {
        text->set_text(shown);
        SceneObject& root = text->object();
        if (root.child_count() > 0)
            if (Text* first = root.child(0).GetComponent<Text>()) first->set_text(shown);
    }
}

void GiftPopup::Hide() {
    Popup::Hide();
    if (ParticleEffect* effect = par.get()) effect->object().SetParent(&object(), true);
}

void GiftPopup::ClickReward() {
    if (asking_ || !visible()) return;
    AdsFacade* ads = world().services().Find<AdsFacade>();
    if (!ads) {
        GiftNotice("Try again", false);
        return;
    }
    asking_ = true;
    // The answer may come after this screen, or the whole scene, is gone: it then does nothing.
    Ref<GiftPopup> self(*this);
    ads->ShowRewardedVideo(
        [self] {
            GiftPopup* screen = self.get();
            if (!screen) return;
            screen->asking_ = false;
            // Closed while the video played: the offer went with it.
            if (screen->visible()) screen->Pay();
        },
        [self] {
            GiftPopup* screen = self.get();
            if (!screen) return;
            screen->asking_ = false;
            GiftNotice("Try again", false);
        },
        "buy_coin_gift");
}

void GiftPopup::Pay() {
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    profile.AddCoin(coin);
    const SceneObject* from = main.get();
    const Vec3 here = (from ? *from : object()).transform().position();
    if (UIController* ui = UIController::instace.get()) {
        if (PanelMoney* panel = ui->PanelMoney.get()) {
            panel->CountCoin(profile.coin());
            panel->Effect(from ? *from : object());
        }
    }
    if (ParticleEffect* effect = par.get()) {
        effect->object().SetParent(object().parent(), true);
        effect->Play(here);
    }
    if (update_price) update_price();
    Hide();
}

}  // namespace mf
