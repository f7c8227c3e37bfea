#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ref.h"

namespace mf {

// Whether the push-messaging client can run on this device, or why not.
enum class MessagingDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view MessagingDependencyStatusName(MessagingDependencyStatus status);

// The client's own error codes.
enum class MessagingErrorCode {
    Unknown,
    // No network was reachable for an operation that needs the service.
    NoNetwork,
    // The client could not keep what it was asked to keep (its local record).
    Storage,
    InvalidArgument,
};
std::string_view MessagingErrorCodeName(MessagingErrorCode code);

// One error of a failed operation. `code` is set when the error is the client's own kind;
// errors from below it (the system, the transport) carry only their text.
struct MessagingError {
    std::optional<MessagingErrorCode> code;
    std::string text;
};

// How an asynchronous operation of the client ended.
struct MessagingOutcome {
    enum class Kind { Cancelled, Failed, Completed };

    Kind kind = Kind::Completed;
    // Failed: every error, nested ones flattened, outermost first.
    std::vector<MessagingError> errors;
    // Completed: whether the operation did what it was asked.
    bool completed = true;

    static MessagingOutcome Cancelled() {
        return {.kind = Kind::Cancelled, .errors = {}, .completed = false};
    }
    static MessagingOutcome Failed(std::vector<MessagingError> errors) {
        return {.kind = Kind::Failed, .errors = std::move(errors), .completed = false};
    }
    static MessagingOutcome Completed(bool completed = true) {
        return {.kind = Kind::Completed, .errors = {}, .completed = completed};
    }
};

struct MessagingNotification {
    std::string title;
    std::string body;
};

// A push message as the device received it.
struct MessagingMessage {
    std::string id;
    std::optional<MessagingNotification> notification;
    std::vector<std::pair<std::string, std::string>> data;
    // The topic it was sent to.
    std::string from;
};

using MessagingDone = std::function<void(const MessagingOutcome&)>;

// The push-messaging client: registration, permission, topic subscriptions, the device token
// and received messages. Every completion and event reaches the game on the main thread, never
// inside the call that asked for it. Hosts provide one (a local client, or a test double); a
// handle to it reads as empty once the host has let it go.
class MessagingClient : public Tracked {
public:
    using HandlerId = uint32_t;

    ~MessagingClient() override = default;

    virtual void CheckAndFixDependencies(std::function<void(MessagingDependencyStatus)> done) = 0;
    // Asks the player for permission to show notifications.
    virtual void RequestPermission(MessagingDone done) = 0;
    virtual void Subscribe(std::string_view topic, MessagingDone done) = 0;
    virtual void Unsubscribe(std::string_view topic, MessagingDone done) = 0;

    // Every token the client is given is raised to every token handler; one added later still
    // hears the current token. Ids are never 0.
    virtual HandlerId AddTokenHandler(std::function<void(const std::string&)> handler) = 0;
    virtual void RemoveTokenHandler(HandlerId id) = 0;
    virtual HandlerId AddMessageHandler(std::function<void(const MessagingMessage&)> handler) = 0;
    virtual void RemoveMessageHandler(HandlerId id) = 0;
};

}  // namespace mf
