/*
 * Keeps the switch icons, the stored settings and the audio in step. Opening redraws the icons
 * from the store; a sound or music press flips the stored value, redraws that switch from the
 * value read back, then notifies the live SoundControl.
 */
#include "screens/setting_popup.h"

#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "platform/ads.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

void SettingClick() {
    SoundControl::Play(&SoundControl::click, 0.7f);
}

// A stored value other than 0 and 1 toggles to 1, so a stray value is never kept.
int32_t Toggled(int32_t value) {
    return value == 1 ? 0 : 1;
}

}  // namespace

// Any value but 1 counts as off, in line with Toggled: a stored 2 shows the off-icon, and the next
// press stores 1 and shows the on-icon.
void SettingPopup::ShowIcons(SceneObject* toggle, int32_t value) {
    if (toggle == nullptr) return;
    const bool on = value == 1;
    if (toggle->child_count() > 0) toggle->child(0).SetActive(on);
    if (toggle->child_count() > 1) toggle->child(1).SetActive(!on);
}

void SettingPopup::OnActivate() {
    SettingClick();
    // The banner is skipped when no ad service is found.
    if (AdsFacade* ads = world().services().Find<AdsFacade>()) ads->ShowBanner();
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    ShowIcons(sound.get(), profile.sound());
    ShowIcons(music.get(), profile.music());
    ShowIcons(vibrate.get(), profile.vibrate());
}

void SettingPopup::Sound() {
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    profile.set_sound(Toggled(profile.sound()));
    ShowIcons(sound.get(), profile.sound());
    if (SoundControl* control = SoundControl::instance.get()) control->ChangeSoundVolume();
    // Silent when sound was just switched off: the effect follows the new setting.
    SettingClick();
}

void SettingPopup::Music() {
    PlayerProfile profile(world().services().Get<KeyValueStore>());
    profile.set_music(Toggled(profile.music()));
    ShowIcons(music.get(), profile.music());
    // This call passes no value, so the new setting has to be stored before it.
    if (SoundControl* control = SoundControl::instance.get()) control->ChangeMusicVolume();
    SettingClick();
}

}  // namespace mf
