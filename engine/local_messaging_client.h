#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"

namespace mf {

// The push-messaging client of the desktop and the sim: no service behind it, only the
// device's subscriptions and token, kept in <data folder>/messaging.json (or in memory when
// there is no folder). Every completion and event is posted to the world's main-thread queue,
// so it runs at the next frame's drain: the same frame on every run of a script.
//
// Subscribing and unsubscribing fail with NoNetwork while the device reports no network, so a
// script can play the failure path; otherwise they complete at once. The token is made once and
// kept; it is never logged.
class LocalMessagingClient final : public MessagingClient {
public:
    static constexpr const char* kFileName = "messaging.json";

    // Calls are posted to `queue`; the network is asked of `device` (no device: reachable).
    // Both must outlive the client's use.
    void Use(MainThreadQueue& queue, const Device* device) {
        queue_ = &queue;
        device_ = device;
    }
    // From now on the subscriptions and token live in <folder>/messaging.json, read now. A
    // missing file is a device that never subscribed; an unreadable one is treated the same,
    // with one warning.
    void KeepIn(const std::string& folder);

    void CheckAndFixDependencies(std::function<void(MessagingDependencyStatus)> done) override;
    void RequestPermission(MessagingDone done) override;
    void Subscribe(std::string_view topic, MessagingDone done) override;
    void Unsubscribe(std::string_view topic, MessagingDone done) override;
    HandlerId AddTokenHandler(std::function<void(const std::string&)> handler) override;
    void RemoveTokenHandler(HandlerId id) override;
    HandlerId AddMessageHandler(std::function<void(const MessagingMessage&)> handler) override;
    void RemoveMessageHandler(HandlerId id) override;

    // A message from the service: raised to the message handlers (at the next drain) when its
    // topic is subscribed, dropped otherwise.
    void Deliver(MessagingMessage message);

    // Subscribed topics, in the order they were joined.
    const std::vector<std::string>& topics() const { return topics_; }
    bool Subscribed(std::string_view topic) const;
    // The file, or empty while kept in memory.
    const std::string& path() const { return path_; }

private:
    template <class Handler>
    struct Handlers {
        std::vector<std::pair<HandlerId, Handler>> list;
        void Remove(HandlerId id) {
            std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
        }
    };

    void Post(std::function<void()> call);
    void Finish(MessagingDone done, MessagingOutcome outcome);
    // Empty when the change is kept; otherwise why not (the change is then undone).
    std::string Save();
    void Load();
    const std::string& EnsureToken();
    void RaiseToken(HandlerId id);

    MainThreadQueue* queue_ = nullptr;
    const Device* device_ = nullptr;
    std::string path_;
    std::vector<std::string> topics_;
    std::string token_;
    HandlerId next_id_ = 1;
    Handlers<std::function<void(const std::string&)>> token_handlers_;
    Handlers<std::function<void(const MessagingMessage&)>> message_handlers_;
};

}  // namespace mf
