#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace mf {

// Where an interface element sits: anchor in its parent (0..1), the anchored position of its
// centre in reference pixels, its size, and for rows of equal elements the step between two.
struct UiRect {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
    Vec2 step{};
};

// The designer's numbers of the game scene (content/layout.json): camera, field, the board's
// cells in board order, the enemy slots in filling order, unit sizes and the interface.
struct Layout {
    Vec3 camera_position{0, 15, -14};
    Vec3 camera_euler{50, 0, 0};
    // The lens, in degrees: vertical, and the least horizontal a narrow screen keeps.
    float field_of_view = 60;
    float min_horizontal_fov = 0;
    Vec3 ground_center{};
    Vec3 ground_size{16, 0.2f, 32};
    Vec3 cell_size{2, 0.1f, 2};
    // The gift object: where it lies beside the last cell, and its tap box standing on the
    // ground (so the press ray meets it before the ground).
    Vec3 gift_offset{2.5f, 0, 0};
    Vec3 gift_size{1.2f, 1.2f, 1.2f};
    std::vector<Vec3> cells;
    std::vector<Vec3> slots;
    float body_scale = 0.8f;
    // How much larger a unit looks than its body: the model, its bar and texts grow by it,
    // its colliders and the point its arrows leave from do not.
    float model_scale = 1;
    float scale_per_tier = 0.05f;
    float hp_bar_height = 2.2f;
    Vec2 reference_resolution{1080, 1920};
    std::map<std::string, UiRect, std::less<>> ui;

    // The element's rectangle; a centred default for a name the file does not list (start-up
    // checks that it lists every element the interface places).
    const UiRect& Rect(std::string_view name) const;
    // Whether `ui` lists each of `names`; otherwise a message naming the first one missing.
    bool HasElements(std::span<const std::string_view> names, std::string_view file,
                     std::string& error) const;

    // Reads and checks the file's text (every number fits a float, sizes above 0, cells
    // apart, slots distinct); `file` names it in the message of a failure, which leaves
    // `layout` as it was.
    static bool Parse(std::string_view text, std::string_view file, Layout& layout,
                      std::string& error);
};

}  // namespace mf
