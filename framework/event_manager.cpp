/*
 * Routes each pushed event key to the handlers registered for it. dic maps a key to entries, one
 * per listener, and each entry holds that listener's handlers in registration order. ListenAll and
 * RemoveAll feed a whole handler table through Listen and Remove, which both rely on FindEntry.
 * Push walks the entries and stops at the first handler that rejects the arguments.
 */
#include "framework/event_manager.h"

#include <algorithm>

#include "framework/event_class.h"

namespace mf {

namespace detail {

void ListenAll(Tracked& listener, std::span<const EventHandler> handlers) {
    for (const EventHandler& handler : handlers)
        EventManager::Instance().Listen(handler.key, listener, handler);
}

void RemoveAll(Tracked& listener, std::span<const EventHandler> handlers) {
    for (const EventHandler& handler : handlers)
        EventManager::Instance().Remove(handler.key, listener, handler);
}

}  // namespace detail

std::vector<EventHandler> WithInherited(std::span<const EventHandler> inherited,
                                        std::initializer_list<EventHandler> own) {
    // Inherited handlers come first, and since Listen appends, they also run before the class's
    // own for the same key.
    std::vector<EventHandler> table(inherited.begin(), inherited.end());
    table.insert(table.end(), own.begin(), own.end());
    return table;
}

EventManager::Entry* EventManager::FindEntry(EventKey key, const Tracked& go) {
    auto list = dic.find(key);
    if (list == dic.end()) return nullptr;
    for (Entry& entry : list->second)
        if (entry.listener.get() == &go) return &entry;
    return nullptr;
}

void EventManager::Listen(EventKey key, Tracked& go, const EventHandler& m) {
    if (Entry* entry = FindEntry(key, go)) {
        entry->handlers.push_back(m);
        return;
    }
    std::vector<Entry>& entries = dic[key];
    // A listener that is gone can never be called again; its entry would only grow the list.
    std::erase_if(entries, [](const Entry& e) { return e.listener == nullptr; });
    entries.push_back(Entry{Ref<Tracked>(go), {m}});
}

void EventManager::Remove(EventKey key, Tracked& go, const EventHandler& m) {
    Entry* entry = FindEntry(key, go);
    if (!entry) return;
    // Handlers are matched by method identity and one occurrence goes per call: a method listed
    // twice under a key needs two Removes, which RemoveAll makes by walking the same table.
    auto found = std::find_if(entry->handlers.begin(), entry->handlers.end(),
                              [&](const EventHandler& h) { return h.method == m.method; });
    if (found != entry->handlers.end()) entry->handlers.erase(found);
}

bool EventManager::Push(EventKey key, EventArgs datas, std::string* error) {
    auto list = dic.find(key);
    // A key nobody has registered for counts as a successful push.
    if (list == dic.end()) return true;
    // This reference stays valid while handlers add other keys, because std::map does not move its
    // nodes.
    std::vector<Entry>& entries = list->second;
    std::string reason;
    // By index, with each handler copied before its call: a handler that registers or
    // removes listeners (which senders and handlers should not do) cannot break the walk.
    for (std::size_t e = 0; e < entries.size(); ++e) {
        for (std::size_t h = 0; h < entries[e].handlers.size(); ++h) {
            // Looked up anew for each handler, since the previous one may have destroyed the
            // listener; the walk then goes on to the next entry.
            Tracked* listener = entries[e].listener.get();
            if (!listener) break;
            const EventHandler handler = entries[e].handlers[h];
            if (!handler.call(*listener, datas, reason)) {
                if (error) *error = std::string("a handler of ") + EventKeyName(key) + " " + reason;
                return false;
            }
        }
    }
    return true;
}

std::size_t EventManager::handler_count(EventKey key, const Tracked& go) const {
    Entry* entry = const_cast<EventManager*>(this)->FindEntry(key, go);
    return entry ? entry->handlers.size() : 0;
}

std::size_t EventManager::listener_count(EventKey key) const {
    auto list = dic.find(key);
    if (list == dic.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(list->second.begin(), list->second.end(),
                      [](const Entry& e) { return e.listener != nullptr; }));
}

}  // namespace mf
