#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace mf {

// The sound clips named in content/sounds/clips.txt: "name length" per line, '#' comments.
// Clips never move once loaded, so scenes keep pointers to them.
class ClipTable {
public:
    // Replaces the table; on a bad line or a name listed twice keeps nothing and says which
    // line and why.
    bool Parse(std::string_view text, std::string_view file, std::string& error);
    // Whether every one of `names` is listed; otherwise a message naming the first missing.
    bool HasClips(std::span<const std::string> names, std::string_view file,
                  std::string& error) const;
    const AudioClip* Find(std::string_view name) const;
    std::size_t size() const { return clips_.size(); }
    const AudioClip& clip(std::size_t index) const { return clips_[index]; }

private:
    std::vector<AudioClip> clips_;
};

}  // namespace mf
