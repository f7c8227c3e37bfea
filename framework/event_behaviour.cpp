#include "framework/event_behaviour.h"

namespace mf {

void EventBehaviour::OnActivate() {
    Listen();
}

void EventBehaviour::OnDeactivate() {
    Unlisten();
}

// A destroyed component is not told it was disabled; it must not stay on the bus either.
void EventBehaviour::OnDestroy() {
    Unlisten();
}

void EventBehaviour::Listen() {
    if (listening_) return;
    listening_ = true;
    detail::ListenAll(*this, event_handlers());
}

void EventBehaviour::Unlisten() {
    if (!listening_) return;
    listening_ = false;
    detail::RemoveAll(*this, event_handlers());
}

}  // namespace mf
