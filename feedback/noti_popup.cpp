/*
 * Shows a message by filling the text, sliding the panel up and starting a timer that ends in
 * Hide. tweenDelay holds the pending timer, so a new message or destruction can cancel it.
 */
#include "feedback/noti_popup.h"

#include "feedback/sound_control.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again; from must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void NotiPopup::ShowNoti(std::string_view noti, bool success) {
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->click, 0.7f);
    shown_.assign(noti);
    if (!running_on_android) ReplaceAll(shown_, "outfit", "character");
    object().SetActive(true);
    if (RectTransform* panel = main.get()) {
        world().tweens().Kill(panel->object());
        panel->transform().set_local_position({0, 0, 0});
        panel->anchored_position = {0, 0};
        world().tweens().AnchorPos(*panel, {0, kSlideY}, kSlideSeconds);
    }
    if (Text* text = txtNoti.get()) {
        text->set_text(shown_);
        text->color = success ? successColor : failColor;
    }
    // A message shown 1 s after the last would otherwise vanish after 0.5 s, when the old 1.5 s
    // timer fires.
    if (tweenDelay) world().timers().Cancel(tweenDelay);
    tweenDelay = world().timers().After(
        *this, kHideSeconds, [this] { Hide(); }, TimeMode::Real);
}

void NotiPopup::ShowAdsNotAvailable() {
    ShowNoti("Load failed! Please try again", false);
}

void NotiPopup::Hide() {
    tweenDelay = {};
    object().SetActive(false);
}

void NotiPopup::OnDestroy() {
    // The timer's callback captures this, so it must not outlive the component.
    if (tweenDelay) world().timers().Cancel(tweenDelay);
    tweenDelay = {};
}

}  // namespace mf
