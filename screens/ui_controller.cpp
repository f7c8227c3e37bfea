#include "screens/ui_controller.h"

#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/key_value_store.h"
#include "platform/saturating.h"
#include "platform/scene_object.h"
#include "platform/timers.h"
#include "platform/world.h"
#include "services/analytics_hook.h"

namespace mf {

float UIController::MatchFor(Vec2 screen) {
    // Written as negations so that NaN is caught along with zero and negative sizes, before the
    // division.
    if (!(screen.x > 0) || !(screen.y > 0)) return 1;
    const float ratio = screen.y / screen.x;
    // 1080 by 1920 gives about 1.78 and matches the width; 1536 by 2048 gives about 1.33 and
    // matches the height.
    return ratio >= kWidthMatchRatio ? 0.0f : 1.0f;
}

void UIController::OnCreate() {
    Fit();
    // Before the duplicate test, as the game always has: a duplicate's banner requests still
    // happen. Their owner is an object of the scene's own, so they end with the scene and
    // not with a controller that removes itself.
    ScheduleBanners();
    // The controller that is already live keeps the reference. A duplicate leaves here, before the
    // daily check, so that one start does not count the day twice.
    if (UIController* live = instace.get(); live != nullptr && live != this) {
        object().Destroy();
        return;
    }
    instace = *this;
    const Device* device = world().services().Find<Device>();
    if (device == nullptr || !device->network_reachable()) return;
    // Taken now rather than when the timer fires, so a start just before midnight counts for the
    // day on which it began.
    const LocalDateTime now = GetNetTime(world());
    world().timers().After(
        *this, kDailyCheckSeconds, [this, now] { DailyCheck(now); }, TimeMode::Real);
}

void UIController::OnStart() {
    if (SoundControl* sound = SoundControl::instance.get()) {
        sound->ChangeSoundVolume();
        // The stored music setting too: the loop starts at launch, and plays on through the
        // reload after every level.
        sound->ChangeMusicVolume();
    }
}

// A window can change shape while it plays; a phone's screen keeps the start-up's fit.
void UIController::OnFrame() {
    const Canvas* fitted = canvas.get();
    if (fitted != nullptr && !(fitted->screen_size == fitted_)) Fit();
}

void UIController::Fit() {
    Canvas* target = canvas.get();
    if (target == nullptr) return;
    fitted_ = target->screen_size;
    target->match_width_or_height = MatchFor(fitted_);
}

void UIController::ScheduleBanners() {
    SceneObject& owner = world().CreateObject("banner_schedule");
    World& w = world();
    for (float seconds : kBannerSeconds)
        w.timers().After(
            owner, seconds,
            [&w] {
                // Later calls are retries for a network still starting: a banner that is up
                // stays up, across the levels too, and is not asked for again.
                AdsFacade* ads = w.services().Find<AdsFacade>();
                if (ads && !ads->BannerShown()) ads->ShowBanner();
            },
            TimeMode::Real);
}

void UIController::DailyCheck(LocalDateTime now) {
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    const int32_t day = now.day;
    if (day == profile.login_day()) {
        if (profile.day_claimed() >= profile.day_count_from_install()) return;
    } else {
        profile.set_login_day(day);
        profile.set_day_count_from_install(OneMore(profile.day_count_from_install()));
    }
    const int32_t count = profile.day_count_from_install();
    if (count <= 0) return;
    if (Popup* screen = DailyRewardPopup.get()) screen->Show(count);
}

void UIController::ShowSetting() {
    if (Popup* screen = SettingPopup.get()) screen->Show();
}

void UIController::ShowDictionary() {
    if (Popup* screen = DictionaryPopup.get()) screen->Show();
}

LocalDateTime UIController::GetNetTime(const World& world) {
    return world.time().LocalNow();
}

void UIController::TestLoadScene() {
    world().LoadScene(0);
}

void UIController::LogAFAndFB(World& world, std::string_view eventName, std::string_view key,
                              std::string_view value) {
    // The namespace must be spelled out: the bare name would find this method and call it without
    // end.
    mf::LogAFAndFB(world, eventName, key, value);
}

}  // namespace mf
