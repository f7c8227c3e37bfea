#pragma once

#include <span>

#include "framework/event_class.h"
#include "framework/event_handler.h"
#include "platform/component.h"

namespace mf {

// Base of a component that handles bus events while it is enabled: its handlers are
// registered when it is enabled (its object active) and removed when it is disabled or
// destroyed. A class lists its handlers by overriding event_handlers() with a static table,
// its base's included (WithInherited); a handler bound to a virtual method calls the override.
class EventBehaviour : public Component {
protected:
    virtual std::span<const EventHandler> event_handlers() const { return {}; }

    // Derived classes that override these call them too.
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    void Listen();
    void Unlisten();

    bool listening_ = false;
};

}  // namespace mf
