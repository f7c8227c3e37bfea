/*
 * Fills a SceneContent from one folder, in a fixed order: game tables, layout, theme, then the two
 * sound lists. From the layout on, each file is read into the same text buffer, parsed, and,
 * except for the theme, checked for the names the scene's builders ask for. The first failure ends
 * the load with false and its error. Parts parsed before it stay in `content`, so a caller must
 * not use the content after a false.
 */
#include "scene/scene_content.h"

#include "data/content_loader.h"
#include "scene/scene_parts.h"

namespace mf {

bool SceneContent::Load(std::string_view folder, SceneContent& content, std::string& error) {
    std::string base(folder);
    // "data" becomes "data/" and "data/" stays as it is. An empty folder stays empty, so the paths
    // are relative ("layout.json") and do not start at the root ("/layout.json").
    if (!base.empty() && base.back() != '/') base += '/';
    if (!ContentLoader::Load(base, content.game, error)) return false;
    std::string text;
    const std::string layout_path = base + "layout.json";
    if (!ContentLoader::ReadFile(layout_path, text, error) ||
        !Layout::Parse(text, layout_path, content.layout, error) ||
        !content.layout.HasElements(InterfaceElements(), layout_path, error))
        return false;
    const std::string theme_path = base + "theme.json";
    if (!ContentLoader::ReadFile(theme_path, text, error) ||
        !Theme::Parse(text, theme_path, content.theme, error))
        return false;
    // Nothing reads the sound files at run time (the headless host records, and sounds are
    // made from the list), so only the list is checked.
    const std::string clips_path = base + "sounds/clips.txt";
    if (!ContentLoader::ReadFile(clips_path, text, error) ||
        !content.clips.Parse(text, clips_path, error) ||
        !content.clips.HasClips(PlayedClips(), clips_path, error))
        return false;
    const std::string music_path = base + "sounds/music.txt";
    return ContentLoader::ReadFile(music_path, text, error) &&
           content.music.Parse(text, music_path, error) &&
           content.music.HasClips(PlayedMusic(), music_path, error);
}

}  // namespace mf
