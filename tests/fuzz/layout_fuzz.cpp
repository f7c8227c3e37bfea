// layout.json: any text either gives every cell and enemy slot of the scene, with the sizes
// and scales in range, or is refused with a message naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/content_loader.h"
#include "data/team_position.h"
#include "scene/layout.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using mf::fuzz::Require;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::Layout layout;
    std::string error;
    if (mf::Layout::Parse(text, "layout.json", layout, error)) {
        Require(layout.cells.size() == static_cast<std::size_t>(mf::kBoardCellCount),
                "a point per cell");
        Require(layout.slots.size() == static_cast<std::size_t>(mf::kEnemySlotCount),
                "a point per enemy slot");
        // What the scene divides by or scales with is in range.
        Require(layout.cell_size.x > 0 && layout.cell_size.z > 0, "cells have a size");
        Require(layout.body_scale > 0 && layout.body_scale <= 10, "a body scale in range");
        Require(layout.reference_resolution.x > 0 && layout.reference_resolution.y > 0,
                "a reference resolution above 0");
    } else {
        Require(error.starts_with("layout.json: "), "a refusal names the file");
    }
    return 0;
}
