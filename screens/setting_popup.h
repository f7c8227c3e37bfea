#pragma once

#include "platform/ref.h"
#include "screens/popup.h"

namespace mf {

class SceneObject;

// The settings screen: a switch each for sound effects, music and vibration, every switch
// with its on-icon as child 0 and its off-icon as child 1. Sound mutes every audio player at
// once; music starts or stops the music loop at once; vibration is always off.
class SettingPopup : public Popup {
public:
    Ref<SceneObject> sound;
    Ref<SceneObject> music;
    Ref<SceneObject> vibrate;

    // The switch buttons' handlers.
    void Sound();
    void Music();
    void Vibrate() {}

protected:
    // Each opening: a click, the banner, and the icons redrawn from the stored values.
    void OnActivate() override;

private:
    // Shows the on-icon exactly when the value is 1.
    static void ShowIcons(SceneObject* toggle, int32_t value);
};

}  // namespace mf
