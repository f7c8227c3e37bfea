#include "scene/layout.h"

#include <cmath>

#include "data/content_loader.h"
#include "data/team_position.h"
#include "platform/json_value.h"
#include "scene/number_reader.h"

namespace mf {
namespace {

using Range = NumberRange;
constexpr Range kAnchor{0, 1, false, "is outside [0, 1]"};
// A unit ten times its cell already hides the board; zero makes no body to touch.
constexpr Range kBodyScale{0, 10, true, "is outside (0, 10]"};
// Tier n stands 1 + n times this as tall as the first: at most eleven times; below 0 the
// higher tiers would shrink to nothing.
constexpr Range kScalePerTier{0, 1, false, "is outside [0, 1]"};
// The bar floats above the body, at most ten body heights up.
constexpr Range kBarHeight{0, 10, true, "is outside (0, 10]"};
constexpr Range kModelScale{0, 10, true, "is outside (0, 10]"};
// A lens at 0 degrees sees nothing and at 180 sees everything flat.
constexpr Range kFieldOfView{1, 170, false, "is outside [1, 170]"};
constexpr Range kMinHorizontalFov{0, 170, false, "is outside [0, 170]"};
using Reader = NumberReader;

std::string Indexed(std::string_view path, std::size_t i) {
    return NumberReader::Indexed(path, i);
}

// Lists of points, e.g. the enemy slots.
bool Points(Reader& read, const JsonValue* value, std::string_view path, std::size_t count,
            std::vector<Vec3>& out) {
    if (!value || !value->is_array() || value->items().size() != count)
        return read.Fail(path, "expected " + std::to_string(count) + " points");
    out.assign(count, Vec3{});
    for (std::size_t i = 0; i < count; ++i)
        if (!read.Vec3At(&value->items()[i], Indexed(path, i), kAnyFloat, out[i])) return false;
    return true;
}

const JsonValue* At(const JsonValue& object, std::string_view a, std::string_view b = {}) {
    const JsonValue* found = object.Find(a);
    return found && !b.empty() ? found->Find(b) : found;
}

bool ReadRect(Reader& read, const JsonValue& v, const std::string& path, UiRect& rect) {
    if (!v.is_object()) return read.Fail(path, "expected an object of anchor, position and size");
    return read.Vec2At(v.Find("anchor"), path + ".anchor", kAnchor, rect.anchor) &&
           read.Vec2At(v.Find("position"), path + ".position", kAnyFloat, rect.position) &&
           read.Vec2At(v.Find("size"), path + ".size", kPositiveFloat, rect.size) &&
           (!v.Find("step") || read.Vec2At(v.Find("step"), path + ".step", kAnyFloat, rect.step));
}

bool ReadUi(Reader& read, const JsonValue* ui, Layout& layout) {
    if (!ui || !ui->is_object()) return read.Fail("ui", "expected an object of elements");
    for (const JsonMember& member : ui->members()) {
        UiRect rect;
        if (!ReadRect(read, member.value, "ui." + member.key, rect)) return false;
        layout.ui[member.key] = rect;
    }
    return true;
}

bool ReadField(Reader& read, const JsonValue& root, Layout& layout) {
    return read.Vec3At(At(root, "camera", "position"), "camera.position", kAnyFloat,
                       layout.camera_position) &&
           read.Vec3At(At(root, "camera", "euler"), "camera.euler", kAnyFloat,
                       layout.camera_euler) &&
           read.Vec3At(At(root, "ground", "center"), "ground.center", kAnyFloat,
                       layout.ground_center) &&
           read.Vec3At(At(root, "ground", "size"), "ground.size", kPositiveFloat,
                       layout.ground_size) &&
           read.Vec3At(At(root, "cell_size"), "cell_size", kPositiveFloat, layout.cell_size) &&
           read.Vec3At(At(root, "gift", "offset"), "gift.offset", kAnyFloat, layout.gift_offset) &&
           read.Vec3At(At(root, "gift", "size"), "gift.size", kPositiveFloat, layout.gift_size) &&
           Points(read, At(root, "cells"), "cells", kBoardCellCount, layout.cells) &&
           Points(read, At(root, "slots"), "slots", kEnemySlotCount, layout.slots);
}

// The lens is optional: a file without one keeps the plain 60 degrees.
bool ReadLens(Reader& read, const JsonValue& root, Layout& layout) {
    const JsonValue* fov = At(root, "camera", "field_of_view");
    const JsonValue* fit = At(root, "camera", "min_horizontal_fov");
    return (!fov || read.Number(fov, "camera.field_of_view", kFieldOfView, layout.field_of_view)) &&
           (!fit || read.Number(fit, "camera.min_horizontal_fov", kMinHorizontalFov,
                                layout.min_horizontal_fov));
}

bool ReadUnits(Reader& read, const JsonValue& root, Layout& layout) {
    return read.Number(At(root, "units", "body_scale"), "units.body_scale", kBodyScale,
                       layout.body_scale) &&
           read.Number(At(root, "units", "scale_per_tier"), "units.scale_per_tier", kScalePerTier,
                       layout.scale_per_tier) &&
           read.Number(At(root, "units", "hp_bar_height"), "units.hp_bar_height", kBarHeight,
                       layout.hp_bar_height) &&
           // Optional: without it a unit looks its body's size.
           (!At(root, "units", "model_scale") ||
            read.Number(At(root, "units", "model_scale"), "units.model_scale", kModelScale,
                        layout.model_scale));
}

// Two cells whose footprints overlap would both catch a touch between them, and two units
// would stand inside each other; touching edges are fine.
bool CellsApart(Reader& read, const Layout& layout) {
    for (std::size_t i = 1; i < layout.cells.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const Vec3 d = layout.cells[i] - layout.cells[j];
            if (std::fabs(d.x) < layout.cell_size.x && std::fabs(d.z) < layout.cell_size.z)
                return read.Fail(Indexed("cells", i),
                                 "overlaps " + Indexed("cells", j) +
                                     ": cells stand at least cell_size apart along x or z");
        }
    return true;
}

// Two enemies on one slot would stand inside each other.
bool SlotsDistinct(Reader& read, const Layout& layout) {
    for (std::size_t i = 1; i < layout.slots.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (layout.slots[i] == layout.slots[j])
                return read.Fail(Indexed("slots", i), "the same point as " + Indexed("slots", j));
    return true;
}

}  // namespace

const UiRect& Layout::Rect(std::string_view name) const {
    static const UiRect centred;
    auto found = ui.find(name);
    return found == ui.end() ? centred : found->second;
}

bool Layout::Parse(std::string_view text, std::string_view file, Layout& layout,
                   std::string& error) {
    JsonValue root;
    if (!ContentLoader::ParseObject(text, file, root, error)) return false;
    Reader read(file, error);
    // Read into a copy: a bad file leaves the layout as it was.
    Layout parsed;
    const bool ok = ReadField(read, root, parsed) && ReadLens(read, root, parsed) &&
                    ReadUnits(read, root, parsed) &&
                    read.Vec2At(At(root, "reference_resolution"), "reference_resolution",
                                kPositiveFloat, parsed.reference_resolution) &&
                    ReadUi(read, At(root, "ui"), parsed) && CellsApart(read, parsed) &&
                    SlotsDistinct(read, parsed);
    if (ok) layout = std::move(parsed);
    return ok;
}

bool Layout::HasElements(std::span<const std::string_view> names, std::string_view file,
                         std::string& error) const {
    for (std::string_view name : names)
        if (ui.find(name) == ui.end()) {
            error = std::string(file) + ": ui." + std::string(name) +
                    ": missing: the interface places it";
            return false;
        }
    return true;
}

}  // namespace mf
