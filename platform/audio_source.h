#pragma once

#include "platform/audio.h"
#include "platform/component.h"

namespace mf {

// An audio player of the scene. PlayOneShot layers the clip on whatever the player still
// plays; volume (0..1) and mute apply to everything it plays, also what already sounds.
class AudioSource : public Component {
public:
    float volume = 1;
    bool mute = false;

    // Silent when the host has no audio output.
    void PlayOneShot(const AudioClip& clip);
};

}  // namespace mf
