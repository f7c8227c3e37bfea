/*
 * Joins the device to push topics named after its language and UTC offset, and passes tokens and
 * messages on to hooks. Initialize works out the current pair, compares it with the stored one,
 * and either calls SubscribeNew directly or leaves the old topics first, with CheckUnsubscribeOk
 * counting the answers. Reporting turns a client's outcome into a complete flag and an error text.
 * The state is static, and callbacks given to the client carry the generation_ they were made
 * under, so those from before a reset are ignored.
 */
#include "services/tsdk_notification.h"

#include <utility>

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/world.h"
#include "services/language_dictionary.h"

namespace mf::TSDK {

Notification::State Notification::state_;
Notification::Context Notification::context_;

std::string_view Notification::CodeOf(SystemLanguage language) {
    for (const LanguageRow& row : SupportedLanguages)
        if (row.language == language) return row.code;
    return "en";
}

int32_t Notification::HoursOf(int32_t utc_offset_seconds) {
    return utc_offset_seconds / 3600;  // C++ division truncates toward zero
}

std::string Notification::LanguageTopic(std::string_view code) {
    return "all-" + std::string(code);
}

// The hours follow the code with no separator, and no plus sign is written: an offset of 19800
// seconds is 5 hours and gives "all-en5" for "en".
std::string Notification::ZoneTopic(std::string_view code, int32_t hours) {
    return LanguageTopic(code) + std::to_string(hours);
}

Notification::Report Notification::ReportOf(std::string_view op, const MessagingOutcome& outcome) {
    switch (outcome.kind) {
        case MessagingOutcome::Kind::Cancelled:
            return {false, std::string(op) + " canceled"};
        case MessagingOutcome::Kind::Failed: {
            std::string error = std::string(op) + " encounted an error";
            for (const MessagingError& each : outcome.errors) {
                if (each.code)
                    error += "Error." + std::string(MessagingErrorCodeName(*each.code)) + ": ";
                error += each.text;
            }
            return {false, std::move(error)};
        }
        case MessagingOutcome::Kind::Completed:
            // The client's own flag is passed on, so complete can be false here with an empty
            // error text.
            return {outcome.completed, {}};
    }
    return {};
}

KeyValueStore* Notification::LiveStore() {
    // The store belongs to the same host as the client: gone with it.
    return LiveClient() ? context_.store : nullptr;
}

MessagingDone Notification::Reporting(std::string_view op, FinishCallback onFinish) {
    // op is copied because the answer may come after the caller's text is gone. The generation is
    // captured when asking and compared when answered.
    return [op = std::string(op), onFinish = std::move(onFinish),
            generation = generation_](const MessagingOutcome& outcome) {
        if (generation != generation_ || !onFinish) return;
        Report report = ReportOf(op, outcome);
        onFinish(report.complete, report.error);
    };
}

void Notification::SubscribeAsync(std::string_view topic, FinishCallback onFinish) {
    if (MessagingClient* client = LiveClient())
        client->Subscribe(topic, Reporting("SubscribeAsync", std::move(onFinish)));
}

void Notification::UnsubscribeAsync(std::string_view topic, FinishCallback onFinish) {
    if (MessagingClient* client = LiveClient())
        client->Unsubscribe(topic, Reporting("UnsubscribeAsync", std::move(onFinish)));
}

std::string Notification::SubscribedLanguageCode() {
    // An empty result means no live store or nothing recorded; Initialize goes straight to
    // SubscribeNew in both cases.
    const KeyValueStore* store = LiveStore();
    return store ? store->GetString(kLanguageCodeKey, "") : std::string();
}

int32_t Notification::SubscribedTimeZoneHours() {
    const KeyValueStore* store = LiveStore();
    return store ? store->GetInt(kTimeZoneHoursKey, kNoTimeZoneHours) : kNoTimeZoneHours;
}

void Notification::CheckUnsubscribeOk(bool complete, const std::string& /*error*/) {
    // A cancelled or failed leave is not counted, so the new pair is not joined through this path.
    // The store still names the old pair, and the next launch compares against it again.
    if (!complete) return;
    if (++state_.unsubscribe_ok_count < 2) return;
    state_.unsubscribe_ok_count = 0;
    SubscribeNew();
}

void Notification::SubscribeNew() {
    // The record names the pair asked for, whatever the answers: the next launch asks again.
    if (KeyValueStore* store = LiveStore()) {
        store->SetString(kLanguageCodeKey, state_.language_code);
        store->SetInt(kTimeZoneHoursKey, state_.time_zone_hours);
    }
    SubscribeAsync(LanguageTopic(state_.language_code), nullptr);
    SubscribeAsync(ZoneTopic(state_.language_code, state_.time_zone_hours), nullptr);
}

void Notification::HandleToken(const std::string& token) {
    // Stored before the hook runs, so Token() already returns the new value inside it.
    state_.token = token;
    if (OnTokenReceived) OnTokenReceived(state_.token);
}

void Notification::HandleMessage(const MessagingMessage& message) {
    if (IsDebug) {
        std::string line = "New message: id=" + message.id + ", ";
        if (message.notification)
            line += "title=" + message.notification->title +
                    ", body=" + message.notification->body + "\n";
        if (!message.data.empty()) {
            line += "data: ";
            for (const auto& [key, value] : message.data) line += key + "=" + value + ", ";
        }
        log::Debug("{}", line);
    }
    if (OnMessageReceived) OnMessageReceived(message);
}

void Notification::Initialize(World& world, SystemLanguage language, const Clock* zone) {
    if (state_.initialized) return;
    // Resolved before CodeOf, which would turn Unknown into "en".
    if (language == SystemLanguage::Unknown) language = LanguageDictionary::GetLanguage(world);
    state_.language_code = std::string(CodeOf(language));
    state_.time_zone_hours =
        HoursOf(zone ? zone->UtcOffsetSeconds() : world.time().UtcOffsetSeconds());

    context_.client = world.services().Find<MessagingClient>();
    context_.store = world.services().Find<KeyValueStore>();
    // A local copy, because generation_ is static and a lambda using it directly would compare the
    // current value with itself.
    const uint32_t generation = generation_;
    if (MessagingClient* client = LiveClient()) {
        if (IsDebug)
            context_.message_handler =
                client->AddMessageHandler([generation](const MessagingMessage& message) {
                    if (generation == generation_) HandleMessage(message);
                });
        context_.token_handler = client->AddTokenHandler([generation](const std::string& token) {
            if (generation == generation_) HandleToken(token);
        });
        client->RequestPermission(
            Reporting("RequestPermissionAsync", [](bool, const std::string&) {}));
    }

    // Without a live client both reads give their unset values, SubscribeNew asks for nothing, and
    // the state still counts as initialized.
    const std::string subscribed = SubscribedLanguageCode();
    const int32_t subscribed_hours = SubscribedTimeZoneHours();
    if (subscribed.empty() ||
        (subscribed == state_.language_code && subscribed_hours == state_.time_zone_hours)) {
        SubscribeNew();
    } else {
        // Both old topics are left even when only the zone changed. A stored "en" with -3 against
        // a current "es" with 1 leaves "all-en" and "all-en-3", then joins "all-es" and "all-es1".
        UnsubscribeAsync(LanguageTopic(subscribed), CheckUnsubscribeOk);
        UnsubscribeAsync(ZoneTopic(subscribed, subscribed_hours), CheckUnsubscribeOk);
    }
    state_.initialized = true;
    state_.init_time = static_cast<float>(world.time().real_time());
}

void Notification::ResetProcessState() {
    // Handlers are removed while their ids are still in context_; an id of 0 means none was added.
    if (MessagingClient* client = LiveClient()) {
        if (context_.token_handler != 0) client->RemoveTokenHandler(context_.token_handler);
        if (context_.message_handler != 0) client->RemoveMessageHandler(context_.message_handler);
    }
    context_ = {};
    state_ = {};
    IsDebug = false;
    OnTokenReceived = nullptr;
    OnMessageReceived = nullptr;
    // Raised rather than cleared with the rest, so answers that captured the old number no longer
    // match.
    ++generation_;
}

}  // namespace mf::TSDK
