#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "framework/event_handler.h"
#include "platform/ref.h"

namespace mf {

namespace detail {

// The registration passes, one Listen (or Remove) per handler, on the bus.
void ListenAll(Tracked& listener, std::span<const EventHandler> handlers);
void RemoveAll(Tracked& listener, std::span<const EventHandler> handlers);

}  // namespace detail

// A class's handler table: what it inherits, then its own.
std::vector<EventHandler> WithInherited(std::span<const EventHandler> inherited,
                                        std::initializer_list<EventHandler> own);

// Base of a plain object that handles bus events for its whole life: registered when made,
// removed when destroyed. T lists its handlers in `static std::span<const EventHandler>
// EventHandlers()`; a T without one handles nothing.
template <class T>
class EventClass : public Tracked {
protected:
    EventClass() { detail::ListenAll(*this, Handlers()); }
    ~EventClass() override { detail::RemoveAll(*this, Handlers()); }

private:
    static std::span<const EventHandler> Handlers() {
        if constexpr (requires { T::EventHandlers(); })
            return T::EventHandlers();
        else
            return {};
    }
};

}  // namespace mf
