#pragma once

#include <string_view>

#include "platform/animator.h"
#include "platform/canvas.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/time.h"
#include "screens/popup.h"

namespace mf {

class NotiPopup;
class PanelMoney;
class PlayerProfile;

// The root of the interface: the one live reference to every screen, the way to the
// player's stored values, and the start-up that runs each time the game scene is built
// (at launch and after every level): fit the interface to the screen's shape, ask for the
// banner at 2, 4 and 8 seconds, and a second later count the day and offer its reward.
class UIController : public Component {
public:
    // The live controller; empty until the first is made. (Spelled as the game has it.)
    static inline Ref<UIController> instace;
    // Set once the rating prompt has been offered; never reset while the process runs.
    static inline bool show_rate_in_day = false;

    // A screen at least this much taller than wide matches its width; a squarer one its
    // height.
    static constexpr float kWidthMatchRatio = 1.7f;
    static constexpr float kBannerSeconds[] = {2, 4, 8};
    static constexpr float kDailyCheckSeconds = 1;

    // The screens, set by the scene; a screen a later part of the game adds stays empty
    // until then, and opening an empty one does nothing.
    Ref<Popup> WinPopup;
    Ref<Popup> SettingPopup;
    Ref<mf::PanelMoney> PanelMoney;
    Ref<mf::NotiPopup> NotiPopup;
    Ref<Popup> DailyRewardPopup;
    Ref<Popup> DictionaryPopup;
    Ref<Popup> NewLevelPopup;
    Ref<Popup> GiftPopup;
    Ref<Popup> NewMapPopup;
    Ref<Popup> RatingPopup;
    Ref<Animator> btn_dictionary;
    // The canvas whose width-or-height match the controller sets.
    Ref<Canvas> canvas;

    void ShowSetting();
    void ShowDictionary();
    // The device's local date and time now; no network is asked.
    static LocalDateTime GetNetTime(const World& world);
    // Loads scene 0: a control for testers, with no caller in the game's flow.
    void TestLoadScene();
    // The game's one funnel for analytics triples.
    static void LogAFAndFB(World& world, std::string_view eventName, std::string_view key,
                           std::string_view value);

    // The match factor for a screen of this size: 0 (width) or 1 (height).
    static float MatchFor(Vec2 screen);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void Fit();
    void ScheduleBanners();
    void DailyCheck(LocalDateTime now);

    // The screen size the interface was last fitted to.
    Vec2 fitted_{};
};

}  // namespace mf
