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

void Popup::OnCreate() {
    if (!build_later) return;
    // Taken first: whatever it captured goes with it, and it never runs twice.
    std::function<void(Popup&)> build = std::move(build_later);
    build_later = nullptr;
    // The contents' own creation steps run once all of them are in place, as in a level's build.
    World::BuildScope scope(world());
    build(*this);
}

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
