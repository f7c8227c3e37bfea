#pragma once

#include <any>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "framework/event_handler.h"
#include "framework/event_key.h"
#include "framework/singleton.h"
#include "platform/ref.h"

namespace mf {

// The event bus: a sender pushes a key with arguments, and every handler registered for the
// key is called with them, listener by listener in the order they first registered. Main
// thread only. Not used per frame: a push may allocate.
class EventManager final : public Singleton<EventManager> {
public:
    // Appends handler m of listener go to the key's list; twice means called twice.
    void Listen(EventKey key, Tracked& go, const EventHandler& m);
    // Takes out the first occurrence of m from go's list for the key, if there is one.
    void Remove(EventKey key, Tracked& go, const EventHandler& m);
    // Calls every handler of the key with datas. A handler whose parameters do not match
    // ends the push there, uncalled, with the handlers after it: false, and why in *error.
    bool Push(EventKey key, EventArgs datas, std::string* error = nullptr);
    bool Push(EventKey key, std::initializer_list<std::any> datas = {},
              std::string* error = nullptr) {
        return Push(key, EventArgs(datas.begin(), datas.size()), error);
    }

    // How many handlers of go the key holds.
    std::size_t handler_count(EventKey key, const Tracked& go) const;
    // Listeners the key keeps, empty lists included; those gone are let go of.
    std::size_t listener_count(EventKey key) const;

private:
    friend class Singleton<EventManager>;
    EventManager() = default;

    // A listener keeps its place once registered: taking its handlers out leaves its entry,
    // so that it comes back in the same order. An entry goes only with its listener.
    struct Entry {
        Ref<Tracked> listener;
        std::vector<EventHandler> handlers;
    };
    Entry* FindEntry(EventKey key, const Tracked& go);

    std::map<EventKey, std::vector<Entry>> dic;
};

}  // namespace mf
