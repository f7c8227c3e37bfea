#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/event_system.h"

namespace mf {

class World;

// Number formats for every amount on screen, and the pointer-over-interface test.
class Utils {
public:
    // The layer interface elements are on; -1 until first use, then resolved from "UI".
    static inline int UILayer = -1;

    // Below 5,000 in plain digits, then whole thousands "K", millions "M", billions "B".
    static std::string GetNumberAroundString(int32_t value);
    // The same, and from a trillion on plain digits again.
    static std::string GetNumberAroundString(int64_t value);
    // The value rounded down to the unit its abbreviation shows.
    static int32_t GetNumberAround(int32_t value);
    static int64_t GetNumberAround(int64_t value);
    // Digits grouped by threes with commas.
    static std::string GetNumberFormat(int32_t value);

    static bool IsPointerOverUIElement(const World& world);
    static bool IsPointerOverUIElement(const std::vector<UiHit>& results);
    // Every interface element under the pointer, topmost first (a new list each call).
    static std::vector<UiHit> GetEventSystemRaycastResults(const World& world);

private:
    static void ResolveUILayer();
};

}  // namespace mf
