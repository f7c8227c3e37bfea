// levels.json: any text either loads as the whole campaign with enemies the field can hold, or
// is refused with a message naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/content_loader.h"
#include "data/level_data.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

using fuzz::Require;

// Holds for an accepted campaign only. Require traps on the first broken property, so later checks
// may rely on earlier ones.
void CheckLevels(const LevelData& levels) {
    Require(levels.levels.size() == static_cast<std::size_t>(kLevelCount), "every level");
    for (const level& one : levels.levels) {
        Require(!one.enemies.empty(), "a level has enemies");
        Require(one.enemies.size() <= static_cast<std::size_t>(kEnemySlotCount),
                "a level fits the enemy slots");
        for (const enemy_data& enemy : one.enemies) {
            // Compared as plain integers, since a number cast to an enum can hold a value that
            // names no enumerator, negative ones included.
            int32_t kind = static_cast<int32_t>(enemy.animal_type);
            int32_t tier = static_cast<int32_t>(enemy.evolution);
            Require(kind >= 0 && kind < kAnimalTypeCount, "enemy kind in range");
            Require(tier >= 0 && tier < kEvolutionCount, "enemy tier in range");
        }
    }
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::LevelData levels;
    std::string error;
    // The levels are inspected only after a successful parse. On a refusal the message alone is
    // checked, and nothing is asked of what the parser left in them.
    if (mf::ContentLoader::ParseLevels(text, "levels.json", levels, error)) {
        mf::CheckLevels(levels);
    } else {
        mf::fuzz::Require(error.starts_with("levels.json: "), "a refusal names the file");
    }
    return 0;
}
