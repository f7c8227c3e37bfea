#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/game_content.h"

namespace mf {

class JsonValue;

// The level caption counts to this many levels.
constexpr int32_t kLevelCount = 50;
// The field has this many enemy slots; no level may have more enemies.
constexpr int32_t kEnemySlotCount = 15;

// Reads and checks stats.json and levels.json. A failure gives one message naming the file,
// the row and the field, e.g.
// "content/levels.json: levels[12].enemies[3].evolution: 11 is outside 0..10".
class ContentLoader {
public:
    // Loads <folder>/stats.json then <folder>/levels.json into `content`.
    static bool Load(std::string_view folder, GameContent& content, std::string& error);
    // `file` names the text in messages.
    static bool ParseStats(std::string_view text, std::string_view file, AnimalLevelData& stats,
                           std::string& error);
    static bool ParseLevels(std::string_view text, std::string_view file, LevelData& levels,
                            std::string& error);
    // Parses a content file whose top level must be an object; `file` names it in messages.
    static bool ParseObject(std::string_view text, std::string_view file, JsonValue& root,
                            std::string& error);
    // The whole text of a content file (a regular file within files::kContentFile's bound);
    // on failure a message naming the file and why.
    static bool ReadFile(std::string_view path, std::string& text, std::string& error);
};

}  // namespace mf
