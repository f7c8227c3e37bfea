#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/text.h"
#include "platform/timers.h"

namespace mf {

// The single notice toast: slides up, stays a moment and hides itself 1.5 s after the latest
// message. A new message replaces the one on screen and restarts both the slide and the wait.
class NotiPopup : public Component {
public:
#ifdef __ANDROID__
    static inline bool running_on_android = true;
#else
    static inline bool running_on_android = false;
#endif
    static constexpr float kSlideY = 100;
    static constexpr float kSlideSeconds = 1.2f;
    static constexpr float kHideSeconds = 1.5f;

    Ref<Text> txtNoti;
    Ref<RectTransform> main;
    Color successColor{0.3f, 0.9f, 0.3f, 1};
    Color failColor{0.95f, 0.25f, 0.2f, 1};
    TimerHandle tweenDelay;

    void ShowNoti(std::string_view noti, bool success);
    void ShowAdsNotAvailable();

protected:
    void OnDestroy() override;

private:
    void Hide();

    std::string shown_;  // reused, so a message costs no allocation once warm
};

}  // namespace mf
