#pragma once

#include <string>
#include <string_view>

#include "platform/messaging.h"
#include "platform/routine.h"
#include "services/tsdk_singleton.h"

namespace mf {

// Starts the push-messaging client once per process and hands the device's topics to
// TSDK::Notification. The scene makes one with every load; the first stays for the process
// (the persistent singleton base), and only it starts anything: later copies are destroyed
// by the base before they could.
class FireBaseRemote final : public TSDK_PersistentSingleton<FireBaseRemote> {
public:
    static constexpr std::string_view kObjectName = "FireBaseRemote";

    // The client has been started (the dependency check said available).
    static inline bool initialized = false;

    // The answer of the client's dependency check; UnavailableOther until it comes.
    MessagingDependencyStatus dependencyStatus = MessagingDependencyStatus::UnavailableOther;

    // The token routine: there is no game server to tell, so it ends at once.
    Routine WaitServerOnlineToUpdate(std::string token);

    // Back to a fresh process, the topic logic's state with it: for harnesses that play
    // several processes' runs in one.
    static void ResetProcessState();

protected:
    void OnCreate() override;

private:
    void OnDependencies(MessagingDependencyStatus status);
};

}  // namespace mf
