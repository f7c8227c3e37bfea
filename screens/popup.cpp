/*
 * Opens and closes a screen by switching its own object, with a click each time. A derived screen
 * such as NewLevelPopup calls these methods and then adds its own content.
 */
#include "screens/popup.h"

#include "feedback/sound_control.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

void Click() {
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->click, 0.7f);
}

}  // namespace

void Popup::Show(const PopupData& data) {
    static_cast<void>(data);
    if (SceneObject* panel = main.get()) {
        // Set before the object is activated, so the panel does not appear at full size first.
        panel->transform().set_local_scale(Vec3::One() * kOpenScale);
        world().tweens().Scale(panel->transform(), 1.0f, kOpenSeconds);
    }
    object().SetActive(true);
    Click();
}

void Popup::Hide() {
    object().SetActive(false);
    Click();
}

bool Popup::visible() const {
    return object().active_self();
}

}  // namespace mf
