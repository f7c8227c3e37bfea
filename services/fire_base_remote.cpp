/*
 * Brings up push messaging in steps: creation settles which copy survives, the survivor asks the
 * MessagingClient to check its dependencies, and OnDependencies installs the notification
 * callbacks and initializes TSDK::Notification. Any status but Available is logged and ends the
 * start-up with `initialized` still false.
 */
#include "services/fire_base_remote.h"

#include "platform/log.h"
#include "platform/world.h"
#include "services/language_dictionary.h"
#include "services/tsdk_notification.h"

namespace mf {

void FireBaseRemote::OnCreate() {
    // Must run first: the base decides which copy is `_instance`, and the test below relies on it.
    TSDK_PersistentSingleton<FireBaseRemote>::OnCreate();
    // A copy from a later load is already destroyed: the start-up is the survivor's.
    if (_instance.get() != this) return;
    MessagingClient* client = world().services().Find<MessagingClient>();
    // A world without a client takes the same path as a failed check, so the status and the log
    // line are set in one place.
    if (client == nullptr) {
        OnDependencies(MessagingDependencyStatus::UnavailableOther);
        return;
    }
    Ref<FireBaseRemote> self(this);
    client->CheckAndFixDependencies([self](MessagingDependencyStatus status) {
        if (FireBaseRemote* remote = self.get()) remote->OnDependencies(status);
    });
}

void FireBaseRemote::OnDependencies(MessagingDependencyStatus status) {
    dependencyStatus = status;
    if (status != MessagingDependencyStatus::Available) {
        log::Error("Could not resolve all Firebase dependencies: {}",
                   MessagingDependencyStatusName(status));
        return;
    }
    // Through a handle: the callback is static and may outlive this component.
    Ref<FireBaseRemote> self(this);
    // Both callbacks are in place before Initialize, so a token arriving during that call already
    // has its receiver.
    TSDK::Notification::OnTokenReceived = [self](const std::string& token) {
        if (FireBaseRemote* remote = self.get())
            remote->StartRoutine(remote->WaitServerOnlineToUpdate(token));
    };
    TSDK::Notification::OnMessageReceived = [](const MessagingMessage&) {};
    TSDK::Notification::Initialize(world(), LanguageDictionary::GetLanguage(world()), nullptr);
    initialized = true;
}

Routine FireBaseRemote::WaitServerOnlineToUpdate(std::string /*token*/) {
    co_return;
}

void FireBaseRemote::ResetProcessState() {
    initialized = false;
    _instance.Reset();
    TSDK::Notification::ResetProcessState();
}

}  // namespace mf
