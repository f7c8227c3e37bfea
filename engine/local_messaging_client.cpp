/*
 * Acts as a messaging service on the local machine: it keeps topic subscriptions and a device
 * token in a JSON record and hands messages to handlers only when their `from` is a subscribed
 * topic. Each change is made in memory, saved, and taken back if the save fails. Results, tokens
 * and messages reach the caller through the queue, so a queue must be set before anything is
 * posted. Until KeepIn gives it a folder, the state lives in memory alone.
 */
#include "engine/local_messaging_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

#include "platform/assert.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"

namespace mf {
namespace {

using Json = nlohmann::ordered_json;

// Four 32-bit values, each padded to 8 hex digits, so the token is always 32 characters long; 0x2a
// contributes "0000002a".
std::string NewToken() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 4; ++i) token += Format("{:08x}", static_cast<uint32_t>(device()));
    return token;
}

}  // namespace

// Topics held in memory are replaced by those in the record, so ones added before this call are
// lost.
void LocalMessagingClient::KeepIn(const std::string& folder) {
    path_ = folder + "/" + kFileName;
    Load();
}

// The record is read into locals and taken over only when all of it has the right shape, so a
// damaged file never leaves half a list. On failure the topics are empty and the token in memory
// stays as it was.
void LocalMessagingClient::Load() {
    topics_.clear();
    std::string text;
    const files::ReadResult read = files::ReadWhole(path_, files::kRecordFile, text);
    if (read.missing) return;  // never subscribed
    if (!read.ok) {
        log::Warning("messaging: {}; starting with no topics", read.error);
        return;
    }
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object
    // and so fails the next test.
    const Json record = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    bool ok = record.is_object();
    std::vector<std::string> topics;
    std::string token;
    // A missing key is accepted and leaves its value empty; a key of the wrong type rejects the
    // whole record.
    if (ok && record.contains("topics")) {
        const Json& list = record["topics"];
        ok = list.is_array();
        for (std::size_t i = 0; ok && i < list.size(); ++i) {
            ok = list[i].is_string();
            if (ok) topics.push_back(list[i].get<std::string>());
        }
    }
    if (ok && record.contains("token")) {
        ok = record["token"].is_string();
        if (ok) token = record["token"].get<std::string>();
    }
    if (!ok) {
        log::Warning("messaging: {} is not a subscription record; starting with no topics", path_);
        return;
    }
    // Subscribed looks at the list as it grows, so a record with a, b, a yields a, b.
    for (std::string& topic : topics)
        if (!Subscribed(topic)) topics_.push_back(std::move(topic));
    // A valid record without a token clears the one in memory, and EnsureToken makes a new one
    // when it is next needed.
    token_ = std::move(token);
}

// Returns an empty string on success and the error text otherwise. Having no path counts as
// success, so changes made before KeepIn are not undone.
std::string LocalMessagingClient::Save() {
    if (path_.empty()) return {};
    Json record = Json::object();
    record["token"] = token_;
    record["topics"] = topics_;
    std::string error;
    if (files::ReplaceWhole(
            path_, record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", error))
        return {};
    return Format("cannot write {} ({})", path_, error);
}

bool LocalMessagingClient::Subscribed(std::string_view topic) const {
    return std::find(topics_.begin(), topics_.end(), topic) != topics_.end();
}

void LocalMessagingClient::Post(std::function<void()> call) {
    MF_ASSERT(queue_ != nullptr,
              "the messaging client has no queue: the host must call Use(world's queue, device) "
              "before the game uses it");
    queue_->Post(Ref<Tracked>(this), std::move(call));
}

void LocalMessagingClient::Finish(MessagingDone done, MessagingOutcome outcome) {
    // An empty callback posts nothing, so callers may leave it out.
    if (!done) return;
    Post([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

void LocalMessagingClient::CheckAndFixDependencies(
    std::function<void(MessagingDependencyStatus)> done) {
    if (!done) return;
    Post([done = std::move(done)] { done(MessagingDependencyStatus::Available); });
}

void LocalMessagingClient::RequestPermission(MessagingDone done) {
    Finish(std::move(done), MessagingOutcome::Completed(true));
}

void LocalMessagingClient::Subscribe(std::string_view topic, MessagingDone done) {
    // Checked before the duplicate test, so even a topic already held fails while offline. With no
    // device set, the network counts as reachable.
    if (device_ && !device_->network_reachable()) {
        Finish(std::move(done), MessagingOutcome::Failed(
                                    {{MessagingErrorCode::NoNetwork, "no network is reachable"}}));
        return;
    }
    if (Subscribed(topic)) {
        Finish(std::move(done), MessagingOutcome::Completed(true));
        return;
    }
    topics_.emplace_back(topic);
    if (std::string error = Save(); !error.empty()) {
        // The topic was appended last, so removing the last entry restores the list exactly.
        topics_.pop_back();
        Finish(std::move(done), MessagingOutcome::Failed({{MessagingErrorCode::Storage, error}}));
        return;
    }
    Finish(std::move(done), MessagingOutcome::Completed(true));
}

void LocalMessagingClient::Unsubscribe(std::string_view topic, MessagingDone done) {
    if (device_ && !device_->network_reachable()) {
        Finish(std::move(done), MessagingOutcome::Failed(
                                    {{MessagingErrorCode::NoNetwork, "no network is reachable"}}));
        return;
    }
    auto at = std::find(topics_.begin(), topics_.end(), topic);
    // Leaving a topic that was never joined succeeds without writing the file.
    if (at == topics_.end()) {
        Finish(std::move(done), MessagingOutcome::Completed(true));
        return;
    }
    // The topic may sit anywhere in the list, so a full copy is kept to restore the order if the
    // save fails.
    const std::vector<std::string> before = topics_;
    topics_.erase(at);
    if (std::string error = Save(); !error.empty()) {
        topics_ = before;
        Finish(std::move(done), MessagingOutcome::Failed({{MessagingErrorCode::Storage, error}}));
        return;
    }
    Finish(std::move(done), MessagingOutcome::Completed(true));
}

// The token is made on first need and then reused; once saved, later runs read it back in Load.
const std::string& LocalMessagingClient::EnsureToken() {
    if (token_.empty()) {
        token_ = NewToken();
        // Kept for this process even if the file cannot take it.
        if (std::string error = Save(); !error.empty())
            log::Warning("messaging: the device token is not kept: {}", error);
    }
    return token_;
}

LocalMessagingClient::HandlerId LocalMessagingClient::AddTokenHandler(
    std::function<void(const std::string&)> handler) {
    const HandlerId id = next_id_++;
    token_handlers_.list.emplace_back(id, std::move(handler));
    // The token comes through the queue, so the caller has the id before its handler runs. Only
    // the id is posted: RaiseToken looks it up again, and a handler removed in the meantime is not
    // called.
    Post([this, id] { RaiseToken(id); });
    return id;
}

void LocalMessagingClient::RaiseToken(HandlerId id) {
    for (const auto& [handler_id, handler] : token_handlers_.list) {
        if (handler_id != id) continue;
        const std::string token = EnsureToken();
        if (handler) handler(token);
        return;
    }
}

void LocalMessagingClient::RemoveTokenHandler(HandlerId id) {
    token_handlers_.Remove(id);
}

LocalMessagingClient::HandlerId LocalMessagingClient::AddMessageHandler(
    std::function<void(const MessagingMessage&)> handler) {
    const HandlerId id = next_id_++;
    message_handlers_.list.emplace_back(id, std::move(handler));
    return id;
}

void LocalMessagingClient::RemoveMessageHandler(HandlerId id) {
    message_handlers_.Remove(id);
}

void LocalMessagingClient::Deliver(MessagingMessage message) {
    // The subscription is tested here and not when the queue runs, so a message already posted
    // still arrives after an Unsubscribe. The handlers are read only then, so one added in between
    // receives it.
    if (!Subscribed(message.from)) return;
    Post([this, message = std::move(message)] {
        // A copy: a handler may add or remove handlers.
        const auto handlers = message_handlers_.list;
        // A handler removed by an earlier one during this round is still called, because the loop
        // goes through the copy.
        for (const auto& [id, handler] : handlers)
            if (handler) handler(message);
    });
}

}  // namespace mf
