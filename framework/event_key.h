#pragma once

#include <cstdint>

namespace mf {

// The events of the bus.
enum class EventKey : int32_t {
    AssignPlayer = 0,
    CheckpointEndgame = 1,
    Endgame = 2,
    LoadScene = 3,
    LoadLevel = 4,
};

constexpr const char* EventKeyName(EventKey key) {
    switch (key) {
        case EventKey::AssignPlayer:
            return "AssignPlayer";
        case EventKey::CheckpointEndgame:
            return "CheckpointEndgame";
        case EventKey::Endgame:
            return "Endgame";
        case EventKey::LoadScene:
            return "LoadScene";
        case EventKey::LoadLevel:
            return "LoadLevel";
    }
    return "an unknown event";
}

// The tag of a handler: which event it handles (AssignPlayer when written without a key).
struct EventAttribute {
    EventKey key = EventKey::AssignPlayer;
};

// Base of the data an event may carry. A concrete class tags itself with a key
// (`static constexpr EventAttribute kEvent{EventKey::Endgame};`), which its message copies.
class EventData {
public:
    EventKey message = EventKey::AssignPlayer;

protected:
    EventData() = default;
    explicit EventData(EventAttribute tag) : message(tag.key) {}
};

}  // namespace mf
