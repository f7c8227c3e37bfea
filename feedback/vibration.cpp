/*
 * Both Vibrate overloads return before looking up the Vibrator service, because vibrate() is
 * always 0; Cancel has no such check and reaches the service whenever the world has one.
 */
#include "feedback/vibration.h"

#include "platform/vibrator.h"
#include "platform/world.h"

namespace mf {

void Vibration::Vibrate(World& world, int64_t milliseconds) {
    if (vibrate() == 0) return;
    if (Vibrator* vibrator = world.services().Find<Vibrator>()) vibrator->Vibrate(milliseconds);
}

void Vibration::Vibrate(World& world) {
    if (vibrate() == 0) return;
    if (Vibrator* vibrator = world.services().Find<Vibrator>()) vibrator->Vibrate();
}

void Vibration::Cancel(World& world) {
    if (Vibrator* vibrator = world.services().Find<Vibrator>()) vibrator->Cancel();
}

}  // namespace mf
