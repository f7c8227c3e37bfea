/*
 * Turns the text of a clip list into a table of names and lengths and answers lookups by name.
 * Parse walks the text line by line, lets ParseLine split and check each entry, and collects the
 * entries in a local list that becomes the table only when every line has passed. HasClips then
 * checks a list of needed names through Find, so it is meaningful only after a successful Parse.
 */
#include "scene/clip_table.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace mf {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseLine(std::string_view line, AudioClip& clip) {
    std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return false;
    // The name ends at the first blank and the whole rest must be one number: "jump  0.35" gives
    // "jump" and 0.35, while "big jump 0.35" fails on "jump 0.35". The copy gives strtof the
    // terminating zero that a string_view lacks.
    std::string length(Trim(line.substr(space)));
    char* end = nullptr;
    float seconds = std::strtof(length.c_str(), &end);
    // Refuses text with no number, text after the number, "inf", "nan" and values too large for a
    // float.
    if (end == length.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0)
        return false;
    clip = {std::string(line.substr(0, space)), seconds};
    return true;
}

}  // namespace

bool ClipTable::Parse(std::string_view text, std::string_view file, std::string& error) {
    std::vector<AudioClip> parsed;
    std::vector<int> lines;
    int line_number = 0;
    auto fail = [&](const std::string& problem) {
        error = std::string(file) + ": line " + std::to_string(line_number) + ": " + problem;
        return false;
    };
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline consumes everything; npos + 1 would wrap to 0 and the loop
        // would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        AudioClip clip;
        if (!ParseLine(line, clip))
            return fail("expected a clip name and a length in seconds above 0");
        // The second of two lines would never be found: the designer meant something else.
        for (std::size_t i = 0; i < parsed.size(); ++i)
            if (parsed[i].name == clip.name)
                return fail("\"" + clip.name + "\" is listed twice (first on line " +
                            std::to_string(lines[i]) + ")");
        parsed.push_back(std::move(clip));
        lines.push_back(line_number);
    }
    // Replacing the vector ends the life of the old clips, and with them pointers that Find
    // returned earlier.
    clips_ = std::move(parsed);
    return true;
}

bool ClipTable::HasClips(std::span<const std::string> names, std::string_view file,
                         std::string& error) const {
    for (const std::string& name : names)
        if (!Find(name)) {
            error = std::string(file) + ": \"" + name + "\" is missing: the game plays it";
            return false;
        }
    return true;
}

const AudioClip* ClipTable::Find(std::string_view name) const {
    for (const AudioClip& clip : clips_)
        if (clip.name == name) return &clip;
    return nullptr;
}

}  // namespace mf
