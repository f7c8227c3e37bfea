// stats.json: any text either loads as a complete stat table or is refused with a message
// naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/animal_level_data.h"
#include "data/content_loader.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

using fuzz::Require;

void CheckRows(const std::vector<dic_item>& rows) {
    Require(rows.size() == static_cast<std::size_t>(kEvolutionCount), "one row per tier");
    for (const dic_item& row : rows) Require(row.damage > 0 && row.hp > 0, "rows end battles");
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::AnimalLevelData stats;
    std::string error;
    if (mf::ContentLoader::ParseStats(text, "stats.json", stats, error)) {
        mf::CheckRows(stats.animal_levels);
        mf::CheckRows(stats.human_levels);
    } else {
        mf::fuzz::Require(error.starts_with("stats.json: "), "a refusal names the file");
    }
    return 0;
}
