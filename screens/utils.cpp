/*
 * Formats amounts for the screen and tells whether the pointer is over an interface element. The
 * abbreviated text and the rounded amount both choose their unit through BandOf, so they agree for
 * the same value and limit. The pointer test collects the hits under the pointer and compares
 * their layers with an id looked up on first use.
 */
#include "screens/utils.h"

#include <charconv>

#include "platform/input.h"
#include "platform/layer_names.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

struct Band {
    int64_t unit;
    const char* suffix;
};

// Bands from the largest down; a value at or above `from` and below `until` is abbreviated.
constexpr Band kBands[] = {{1'000'000'000, "B"}, {1'000'000, "M"}, {1'000, "K"}};
// 4,999 stays "4999" and 5,000 becomes "5K", so no text from "1K" to "4K" is produced.
constexpr int64_t kAbbreviateFrom = 5'000;

std::string Digits(int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Null means plain digits, which includes every negative value. The first unit the value reaches
// wins, so the units must run from large to small: 2,500,000 has to meet "M" before "K".
const Band* BandOf(int64_t value, int64_t until) {
    if (value < kAbbreviateFrom || value >= until) return nullptr;
    for (const Band& band : kBands)
        if (value >= band.unit) return &band;
    return nullptr;
}

std::string AroundString(int64_t value, int64_t until) {
    const Band* band = BandOf(value, until);
    if (!band) return Digits(value);
    // Whole-number division cuts and never rounds up: 12,999 gives "12K".
    return Digits(value / band->unit) + band->suffix;
}

int64_t Around(int64_t value, int64_t until) {
    const Band* band = BandOf(value, until);
    // Dividing and multiplying back drops the remainder: 12,999 becomes 12,000, the amount "12K"
    // stands for.
    return band ? value / band->unit * band->unit : value;
}

// 32-bit values never reach the plain-digit band past the billions.
constexpr int64_t kNoLimit = INT64_MAX;
constexpr int64_t kTrillion = 1'000'000'000'000;

}  // namespace

std::string Utils::GetNumberAroundString(int32_t value) {
    return AroundString(value, kNoLimit);
}

std::string Utils::GetNumberAroundString(int64_t value) {
    return AroundString(value, kTrillion);
}

int32_t Utils::GetNumberAround(int32_t value) {
    // The result is never above the value and never further from zero, so it fits 32 bits again.
    return static_cast<int32_t>(Around(value, kNoLimit));
}

int64_t Utils::GetNumberAround(int64_t value) {
    return Around(value, kTrillion);
}

std::string Utils::GetNumberFormat(int32_t value) {
    // In 64 bits, so that the smallest value has a magnitude to print.
    int64_t v = value;
    std::string digits = Digits(v < 0 ? -v : v);
    std::string out = v < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left are a multiple of three: 1234567 gets one with six
        // left and one with three left, giving 1,234,567. The test for i keeps a number such as
        // 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void Utils::ResolveUILayer() {
    if (UILayer == -1) UILayer = LayerNames::NameToLayer("UI");
}

bool Utils::IsPointerOverUIElement(const World& world) {
    ResolveUILayer();
    return IsPointerOverUIElement(GetEventSystemRaycastResults(world));
}

bool Utils::IsPointerOverUIElement(const std::vector<UiHit>& results) {
    // Repeated here because this overload is public and can be called without the other.
    ResolveUILayer();
    for (const UiHit& hit : results) {
        const SceneObject* object = hit.object.get();
        // The object's present layer counts; the layer recorded in the hit is used only when the
        // object is gone.
        int layer = object ? object->layer() : hit.layer;
        if (layer == UILayer) return true;
    }
    return false;
}

std::vector<UiHit> Utils::GetEventSystemRaycastResults(const World& world) {
    std::vector<UiHit> hits;
    const EventSystem* events = world.services().Find<EventSystem>();
    const Input* input = world.services().Find<Input>();
    // Without an event system or input the list stays empty, and the pointer counts as over
    // nothing.
    if (events && input) events->RaycastAll(input->pointer_position(), hits);
    return hits;
}

}  // namespace mf
