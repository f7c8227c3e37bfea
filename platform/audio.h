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
};

}  // namespace mf
