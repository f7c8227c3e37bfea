#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/messaging.h"

namespace mf {

// The test double of the messaging client: it records every call in order ("dependencies",
// "permission", "subscribe all-es", "unsubscribe all-es", "add token handler", ...), keeps
// every answer pending until the test gives it, and lets the test raise tokens and messages.
// Answers and events run inside the test's call, which is on the main thread.
class RecordingMessagingClient final : public MessagingClient {
public:
    void CheckAndFixDependencies(std::function<void(MessagingDependencyStatus)> done) override;
    void RequestPermission(MessagingDone done) override;
    void Subscribe(std::string_view topic, MessagingDone done) override;
    void Unsubscribe(std::string_view topic, MessagingDone done) override;
    HandlerId AddTokenHandler(std::function<void(const std::string&)> handler) override;
    void RemoveTokenHandler(HandlerId id) override;
    HandlerId AddMessageHandler(std::function<void(const MessagingMessage&)> handler) override;
    void RemoveMessageHandler(HandlerId id) override;

    const std::vector<std::string>& calls() const { return calls_; }
    // The calls since the last take.
    std::vector<std::string> TakeCalls() { return std::exchange(calls_, {}); }

    // What pending and later dependency checks answer; UnavailableOther until set.
    void set_dependency_status(MessagingDependencyStatus status) { status_ = status; }
    // Answers every pending dependency check; how many there were.
    std::size_t AnswerDependencyChecks();

    // Pending operations, as their calls read ("subscribe all-es"), oldest first.
    std::vector<std::string> Pending() const;
    // Ends the oldest pending operation whose call reads `call`; false when there is none.
    bool Release(std::string_view call, const MessagingOutcome& outcome);
    // Ends every pending operation (and those their answers start) with `outcome`.
    void ReleaseAll(const MessagingOutcome& outcome);

    void RaiseToken(const std::string& token);
    void RaiseMessage(const MessagingMessage& message);
    std::size_t token_handler_count() const { return token_handlers_.size(); }
    std::size_t message_handler_count() const { return message_handlers_.size(); }

private:
    struct PendingCall {
        std::string call;
        MessagingDone done;
    };

    void Hold(std::string call, MessagingDone done);

    std::vector<std::string> calls_;
    std::vector<PendingCall> pending_;
    std::vector<std::function<void(MessagingDependencyStatus)>> checks_;
    MessagingDependencyStatus status_ = MessagingDependencyStatus::UnavailableOther;
    HandlerId next_id_ = 1;
    std::vector<std::pair<HandlerId, std::function<void(const std::string&)>>> token_handlers_;
    std::vector<std::pair<HandlerId, std::function<void(const MessagingMessage&)>>>
        message_handlers_;
};

}  // namespace mf
