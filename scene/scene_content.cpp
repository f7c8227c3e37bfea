#include "scene/scene_content.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "data/content_loader.h"

namespace mf {
namespace {

bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

const AudioClip* SceneContent::Clip(std::string_view name) const {
    for (const AudioClip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

bool SceneContent::ParseClips(std::string_view text, std::string_view file,
                              std::deque<AudioClip>& clips, std::string& error) {
    clips.clear();
    int line_number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        std::size_t gap = line.find_first_of(" \t");
        float length = -1;
        std::string_view number = gap == std::string_view::npos ? "" : Trim(line.substr(gap));
        auto parsed = std::from_chars(number.data(), number.data() + number.size(), length);
        if (gap == std::string_view::npos || parsed.ec != std::errc{} ||
            parsed.ptr != number.data() + number.size() || !(length >= 0)) {
            error = std::string(file) + ": line " + std::to_string(line_number) +
                    ": expected a clip name and its length in seconds";
            clips.clear();
            return false;
        }
        clips.push_back({std::string(line.substr(0, gap)), length});
    }
    return true;
}

bool SceneContent::Load(std::string_view folder, SceneContent& content, std::string& error) {
    std::string base(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    if (!ContentLoader::Load(base, content.game, error)) return false;
    std::string text;
    const std::string layout_path = base + "layout.json";
    if (!ReadText(layout_path, text, error) ||
        !Layout::Parse(text, layout_path, content.layout, error))
        return false;
    const std::string clips_path = base + "sounds/clips.txt";
    return ReadText(clips_path, text, error) && ParseClips(text, clips_path, content.clips, error);
}

}  // namespace mf
