#include "scene/scene_content.h"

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

}  // namespace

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
    return ReadText(clips_path, text, error) && content.clips.Parse(text, clips_path, error);
}

}  // namespace mf
