/*
 * Passes an event to the observer registered at that moment; with none registered, the event is
 * dropped.
 */
#include "services/analytics_hook.h"

#include "platform/world.h"

namespace mf {

void LogAFAndFB(World& world, std::string_view event, std::string_view key,
                std::string_view value) {
    if (AnalyticsHookObserver* observer = world.services().Find<AnalyticsHookObserver>())
        observer->OnHookEvent(event, key, value);
}

}  // namespace mf
