#pragma once

#include "feedback/sound_control.h"

namespace mf {

// Plays one of the sound player's effects for a unit; silent when the scene has no sound
// player.
inline void PlayUnitSound(const AudioClip* SoundControl::*clip, float volume) {
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->*clip, volume);
}

}  // namespace mf
