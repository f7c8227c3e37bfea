#pragma once

#include <any>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "framework/event_key.h"
#include "framework/type_name.h"
#include "platform/ref.h"

namespace mf {

// The arguments of one push, each as the exact type the handler's parameter has.
using EventArgs = std::span<const std::any>;

namespace detail {

// One object per method, so that its address names the method: function addresses may be
// merged by the linker, object addresses may not.
template <auto Method>
struct MethodIdentity {
    static constexpr char id = 0;
};

template <class T, class... Params, std::size_t... I>
bool CallWith(void (T::*method)(Params...), Tracked& listener, EventArgs args, std::string& error,
              std::index_sequence<I...>) {
    if (args.size() != sizeof...(Params)) {
        error = "takes " + std::to_string(sizeof...(Params)) + " argument(s), the push gave " +
                std::to_string(args.size());
        return false;
    }
    if constexpr (sizeof...(Params) > 0) {
        const bool matches[] = {std::any_cast<std::decay_t<Params>>(&args[I]) != nullptr...};
        for (std::size_t i = 0; i < sizeof...(Params); ++i) {
            if (matches[i]) continue;
            static const std::string expected[] = {TypeName<std::decay_t<Params>>()...};
            error = "argument " + std::to_string(i + 1) + " should be " + expected[i] +
                    ", the push gave " +
                    (args[i].has_value() ? ReadableTypeName(args[i].type()) : "nothing");
            return false;
        }
    }
    (static_cast<T&>(listener).*method)(*std::any_cast<std::decay_t<Params>>(&args[I])...);
    return true;
}

}  // namespace detail

// One tagged method of a listener class: the event it handles and how to call it with a
// push's arguments. A class lists its handlers in a static table (see EventBehaviour).
struct EventHandler {
    EventKey key = EventKey::AssignPlayer;
    // Names the method: the same method tagged with two keys has one identity.
    const void* method = nullptr;
    // Calls the method on the listener; false, with the reason, when the arguments do not
    // match its parameters, and then it is not called.
    bool (*call)(Tracked& listener, EventArgs args, std::string& error) = nullptr;

    template <auto Method>
    static constexpr EventHandler Of(EventAttribute tag = {}) {
        return EventHandler{tag.key, &detail::MethodIdentity<Method>::id,
                            [](Tracked& listener, EventArgs args, std::string& error) {
                                return detail::CallWith(Method, listener, args, error,
                                                        std::make_index_sequence<Arity(Method)>());
                            }};
    }

private:
    template <class T, class... Params>
    static constexpr std::size_t Arity(void (T::*)(Params...)) {
        return sizeof...(Params);
    }
};

}  // namespace mf
