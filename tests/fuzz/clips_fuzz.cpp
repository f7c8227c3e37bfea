// clips.txt: any text either gives clips with names and lengths the audio can play, or is
// refused naming the file and line, keeping nothing of it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/clip_table.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using mf::fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::ClipTable table;
    std::string error;
    if (!table.Parse(text, "clips.txt", error)) {
        Require(error.starts_with("clips.txt: line "), "a refusal names the file and line");
        Require(table.size() == 0, "a refused table keeps nothing");
        return 0;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        const mf::AudioClip& clip = table.clip(i);
        Require(!clip.name.empty(), "a clip has a name");
        Require(std::isfinite(clip.length) && clip.length > 0, "a clip has a length above 0");
        Require(table.Find(clip.name) != nullptr, "a clip is found by its name");
    }
    return 0;
}
