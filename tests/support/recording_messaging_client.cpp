/*
 * Queues the callbacks handed to each request and runs them when the test asks. Dependency checks
 * wait in one queue and get the stored status; permission and topic requests go through Hold into
 * another, ended by Release or ReleaseAll with an outcome the test supplies. Callbacks may call
 * back into the client, which decides the order of steps in the methods that run them.
 */
#include "tests/support/recording_messaging_client.h"

#include <algorithm>

namespace mf {

void RecordingMessagingClient::CheckAndFixDependencies(
    std::function<void(MessagingDependencyStatus)> done) {
    calls_.emplace_back("dependencies");
    checks_.push_back(std::move(done));
}

// With two checks waiting, the first of which asks again, this returns 2 and leaves one queued.
// Empty callbacks are counted but not run.
std::size_t RecordingMessagingClient::AnswerDependencyChecks() {
    // Answers may ask again: those wait for the next call.
    auto checks = std::exchange(checks_, {});
    for (auto& done : checks)
        if (done) done(status_);
    return checks.size();
}

void RecordingMessagingClient::Hold(std::string call, MessagingDone done) {
    calls_.push_back(call);
    pending_.push_back({std::move(call), std::move(done)});
}

void RecordingMessagingClient::RequestPermission(MessagingDone done) {
    Hold("permission", std::move(done));
}

void RecordingMessagingClient::Subscribe(std::string_view topic, MessagingDone done) {
    Hold("subscribe " + std::string(topic), std::move(done));
}

void RecordingMessagingClient::Unsubscribe(std::string_view topic, MessagingDone done) {
    Hold("unsubscribe " + std::string(topic), std::move(done));
}

std::vector<std::string> RecordingMessagingClient::Pending() const {
    std::vector<std::string> names;
    for (const PendingCall& pending : pending_) names.push_back(pending.call);
    return names;
}

bool RecordingMessagingClient::Release(std::string_view call, const MessagingOutcome& outcome) {
    auto at = std::find_if(pending_.begin(), pending_.end(),
                           [call](const PendingCall& pending) { return pending.call == call; });
    if (at == pending_.end()) return false;
    // Taken out and erased before it runs: the callback may start another operation, and the
    // growing vector could leave `at` invalid.
    MessagingDone done = std::move(at->done);
    pending_.erase(at);
    if (done) done(outcome);
    return true;
}

void RecordingMessagingClient::ReleaseAll(const MessagingOutcome& outcome) {
    // Looks at the live queue on each round, so an answer that always starts a new operation would
    // keep this loop going for ever.
    while (!pending_.empty()) {
        MessagingDone done = std::move(pending_.front().done);
        pending_.erase(pending_.begin());
        if (done) done(outcome);
    }
}

RecordingMessagingClient::HandlerId RecordingMessagingClient::AddTokenHandler(
    std::function<void(const std::string&)> handler) {
    calls_.emplace_back("add token handler");
    // Both kinds of handler share the counter, which starts at 1: a token handler added first gets
    // 1 and a message handler added next gets 2.
    token_handlers_.emplace_back(next_id_, std::move(handler));
    return next_id_++;
}

void RecordingMessagingClient::RemoveTokenHandler(HandlerId id) {
    calls_.emplace_back("remove token handler");
    std::erase_if(token_handlers_, [id](const auto& entry) { return entry.first == id; });
}

RecordingMessagingClient::HandlerId RecordingMessagingClient::AddMessageHandler(
    std::function<void(const MessagingMessage&)> handler) {
    calls_.emplace_back("add message handler");
    message_handlers_.emplace_back(next_id_, std::move(handler));
    return next_id_++;
}

void RecordingMessagingClient::RemoveMessageHandler(HandlerId id) {
    calls_.emplace_back("remove message handler");
    std::erase_if(message_handlers_, [id](const auto& entry) { return entry.first == id; });
}

void RecordingMessagingClient::RaiseToken(const std::string& token) {
    // Iterates over a copy so that handlers may add or remove handlers: one removed during the
    // raise still gets this token, and one added waits for the next.
    const auto handlers = token_handlers_;
    for (const auto& [id, handler] : handlers)
        if (handler) handler(token);
}

void RecordingMessagingClient::RaiseMessage(const MessagingMessage& message) {
    const auto handlers = message_handlers_;
    for (const auto& [id, handler] : handlers)
        if (handler) handler(message);
}

}  // namespace mf
