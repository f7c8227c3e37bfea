#pragma once

#include <cstddef>
#include <vector>

#include "platform/assert.h"

namespace mf {

// The outside services a host provides to the game (store, ads, audio output, ...), each
// under its platform interface type. The host owns them; the world only lends them out.
class Services {
public:
    template <class Interface>
    void Provide(Interface* service) {
        std::size_t id = Id<Interface>();
        if (slots_.size() <= id) slots_.resize(id + 1, nullptr);
        slots_[id] = service;
    }
    template <class Interface>
    Interface* Find() const {
        std::size_t id = Id<Interface>();
        return id < slots_.size() ? static_cast<Interface*>(slots_[id]) : nullptr;
    }
    template <class Interface>
    Interface& Get() const {
        Interface* found = Find<Interface>();
        MF_ASSERT(found != nullptr,
                  "service not provided: the host must call world.services().Provide<I>(...) "
                  "before the scene that needs it loads");
        return *found;
    }

private:
    static std::size_t NextId();
    template <class Interface>
    static std::size_t Id() {
        static const std::size_t id = NextId();
        return id;
    }

    std::vector<void*> slots_;
};

}  // namespace mf
