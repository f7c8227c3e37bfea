#include "scene/layout.h"

#include "data/content_loader.h"
#include "data/team_position.h"
#include "platform/json_value.h"

namespace mf {
namespace {

// Reads one number list of `count` entries; false leaves the message in `error`.
class Reader {
public:
    Reader(std::string_view file, std::string& error) : file_(file), error_(error) {}

    bool Fail(std::string_view path, std::string_view problem) {
        error_ = std::string(file_) + ": " + std::string(path) + ": " + std::string(problem);
        return false;
    }

    bool Numbers(const JsonValue* value, std::string_view path, std::size_t count, float* out) {
        if (!value || !value->is_array() || value->items().size() != count)
            return Fail(path, "expected a list of " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < count; ++i) {
            const JsonValue& item = value->items()[i];
            if (item.is_integer())
                out[i] = static_cast<float>(item.integer_value());
            else if (item.kind() == JsonValue::Kind::Float)
                out[i] = static_cast<float>(item.float_value());
            else
                return Fail(path, "expected a list of " + std::to_string(count) + " numbers");
        }
        return true;
    }
    bool Vec3At(const JsonValue* value, std::string_view path, Vec3& out) {
        float v[3];
        if (!Numbers(value, path, 3, v)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    bool Vec2At(const JsonValue* value, std::string_view path, Vec2& out) {
        float v[2];
        if (!Numbers(value, path, 2, v)) return false;
        out = {v[0], v[1]};
        return true;
    }
    bool Number(const JsonValue* value, std::string_view path, float& out) {
        return Single(value, path, out);
    }
    bool Points(const JsonValue* value, std::string_view path, std::size_t count,
                std::vector<Vec3>& out) {
        if (!value || !value->is_array() || value->items().size() != count)
            return Fail(path, "expected " + std::to_string(count) + " points");
        out.assign(count, Vec3{});
        for (std::size_t i = 0; i < count; ++i)
            if (!Vec3At(&value->items()[i], std::string(path) + "[" + std::to_string(i) + "]",
                        out[i]))
                return false;
        return true;
    }

private:
    bool Single(const JsonValue* value, std::string_view path, float& out) {
        if (value && value->is_integer()) {
            out = static_cast<float>(value->integer_value());
            return true;
        }
        if (value && value->kind() == JsonValue::Kind::Float) {
            out = static_cast<float>(value->float_value());
            return true;
        }
        return Fail(path, "expected a number");
    }

    std::string_view file_;
    std::string& error_;
};

const JsonValue* At(const JsonValue& object, std::string_view a, std::string_view b = {}) {
    const JsonValue* found = object.Find(a);
    return found && !b.empty() ? found->Find(b) : found;
}

bool ReadUi(Reader& read, const JsonValue* ui, Layout& layout) {
    if (!ui || !ui->is_object()) return read.Fail("ui", "expected an object of elements");
    for (const JsonMember& member : ui->members()) {
        const std::string path = "ui." + member.key;
        UiRect rect;
        const JsonValue& v = member.value;
        if (!read.Vec2At(v.Find("anchor"), path + ".anchor", rect.anchor) ||
            !read.Vec2At(v.Find("position"), path + ".position", rect.position) ||
            !read.Vec2At(v.Find("size"), path + ".size", rect.size))
            return false;
        if (v.Find("step") && !read.Vec2At(v.Find("step"), path + ".step", rect.step)) return false;
        layout.ui[member.key] = rect;
    }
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
    JsonParseResult parsed = JsonValue::Parse(text);
    Reader read(file, error);
    if (!parsed.ok) return read.Fail("text", parsed.error);
    const JsonValue& root = parsed.value;
    return read.Vec3At(At(root, "camera", "position"), "camera.position", layout.camera_position) &&
           read.Vec3At(At(root, "camera", "euler"), "camera.euler", layout.camera_euler) &&
           read.Vec3At(At(root, "ground", "center"), "ground.center", layout.ground_center) &&
           read.Vec3At(At(root, "ground", "size"), "ground.size", layout.ground_size) &&
           read.Vec3At(At(root, "cell_size"), "cell_size", layout.cell_size) &&
           read.Vec3At(At(root, "gift", "offset"), "gift.offset", layout.gift_offset) &&
           read.Vec3At(At(root, "gift", "size"), "gift.size", layout.gift_size) &&
           read.Points(At(root, "cells"), "cells", kBoardCellCount, layout.cells) &&
           read.Points(At(root, "slots"), "slots", kEnemySlotCount, layout.slots) &&
           read.Number(At(root, "units", "body_scale"), "units.body_scale", layout.body_scale) &&
           read.Number(At(root, "units", "scale_per_tier"), "units.scale_per_tier",
                       layout.scale_per_tier) &&
           read.Number(At(root, "units", "hp_bar_height"), "units.hp_bar_height",
                       layout.hp_bar_height) &&
           read.Vec2At(At(root, "reference_resolution"), "reference_resolution",
                       layout.reference_resolution) &&
           ReadUi(read, At(root, "ui"), layout);
}

}  // namespace mf
