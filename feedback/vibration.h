#pragma once

#include <cstdint>

namespace mf {

class World;

// Haptic feedback through the device's vibrator. The vibrate setting has no stored key and
// always reads off, so no request reaches the device; the path stays for a build that adds
// the setting.
class Vibration {
public:
    static void Vibrate(World& world, int64_t milliseconds);
    static void Vibrate(World& world);
    static bool HasVibrator() { return true; }
    static bool isAndroid() { return true; }
    static void Cancel(World& world);

    // The profile's vibrate setting: read-only, always 0.
    static int32_t vibrate() { return 0; }
};

}  // namespace mf
