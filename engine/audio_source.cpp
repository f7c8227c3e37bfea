/*
 * Hands one-shot clips to the world's `AudioOutput` service; without one, nothing plays.
 */
#include "platform/audio_source.h"

#include "platform/world.h"

namespace mf {

void AudioSource::PlayOneShot(const AudioClip& clip) {
    if (AudioOutput* output = world().services().Find<AudioOutput>())
        output->PlayOneShot(*this, clip);
}

}  // namespace mf
