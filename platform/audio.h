#pragma once

#include <string>

namespace mf {

class AudioSource;

// A named sound asset of content/sounds; its length in seconds is known without playing it.
struct AudioClip {
    std::string name;
    float length = 0;
};

// Where audio sources send what they play: the desktop host mixes it, the headless host
// records it. A playing clip follows its source's volume and mute until it ends.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip) = 0;
    // The background music: `loop` (a clip of content/sounds/music.txt) repeats at `volume`
    // (0..1) until the next call; nullptr silences it. The music is the host's, not a scene's:
    // asking again for the loop that plays, as every new scene does, keeps it going where it
    // is and only sets its volume. The host pauses it while a full-screen ad is up.
    virtual void SetMusic(const AudioClip* loop, float volume) = 0;
};

}  // namespace mf
