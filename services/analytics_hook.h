#pragma once

#include <string_view>

namespace mf {

class World;

// Sees the triples of the game's analytics hook. The hook itself sends them nowhere; tests and
// the scenario runner provide one (world.services().Provide<AnalyticsHookObserver>) to watch
// the game's event vocabulary.
class AnalyticsHookObserver {
public:
    virtual ~AnalyticsHookObserver() = default;
    virtual void OnHookEvent(std::string_view event, std::string_view key,
                             std::string_view value) = 0;
};

// The game's one funnel for its own analytics events (an event name, one key, one value; numbers
// as decimal text). No analytics or attribution service is connected to it: it tells only the
// world's AnalyticsHookObserver, if one is provided.
void LogAFAndFB(World& world, std::string_view event, std::string_view key, std::string_view value);

}  // namespace mf
