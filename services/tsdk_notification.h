#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/messaging.h"
#include "platform/ref.h"
#include "services/system_language.h"

namespace mf {

class Clock;
class KeyValueStore;
class World;

namespace TSDK {

// The push topics of this device, its token and its message hooks, for the whole process.
// At launch the device joins two topics: "all-" + its language code, and the same followed by
// the whole hours of its UTC offset ("all-es1", "all-en-3"). The profile keeps the pair last
// asked for; when the language or the zone has changed, the old pair is left first, and the
// new one is joined once both leaves have completed.
//
// A static class: the services it calls later (the messaging client, the profile store) are
// the ones of the world Initialize was given, kept until ResetProcessState, and used only
// while that client lives.
class Notification {
public:
    static constexpr std::string_view kLanguageCodeKey = "Notification.LanguageCode";
    static constexpr std::string_view kTimeZoneHoursKey = "Notification.TimeZoneHours";
    // Stored before any pair was asked for: no real offset has it.
    static constexpr int32_t kNoTimeZoneHours = std::numeric_limits<int32_t>::min();

    // onFinish(complete, error) of SubscribeAsync and UnsubscribeAsync.
    using FinishCallback = std::function<void(bool complete, const std::string& error)>;

    struct LanguageRow {
        SystemLanguage language;
        std::string_view code;
    };
    // The codes used in topic names; any other language is "en".
    static constexpr std::array<LanguageRow, 14> SupportedLanguages{{
        {SystemLanguage::English, "en"},
        {SystemLanguage::Russian, "ru"},
        {SystemLanguage::Korean, "ko"},
        {SystemLanguage::Japanese, "ja"},
        {SystemLanguage::Chinese, "zh"},
        {SystemLanguage::Spanish, "es"},
        {SystemLanguage::Thai, "th"},
        {SystemLanguage::German, "de"},
        {SystemLanguage::Portuguese, "pt"},
        {SystemLanguage::Italian, "it"},
        {SystemLanguage::Indonesian, "id"},
        {SystemLanguage::Turkish, "tr"},
        {SystemLanguage::Vietnamese, "vi"},
        {SystemLanguage::French, "fr"},
    }};

    // The topic logic has run in this process.
    static bool IsInitialized() { return state_.initialized; }
    // Real seconds since the process (its world) started, when Initialize finished.
    static float InitTime() { return state_.init_time; }
    static const std::string& Token() { return state_.token; }
    static const std::string& LanguageCode() { return state_.language_code; }
    static int32_t TimeZoneHours() { return state_.time_zone_hours; }
    // Completed leaves of the topic change under way.
    static int32_t unsubscribeOkCount() { return state_.unsubscribe_ok_count; }

    // Debug mode: received messages are composed into a diagnostic line.
    static inline bool IsDebug = false;
    static inline std::function<void(const std::string&)> OnTokenReceived;
    static inline std::function<void(const MessagingMessage&)> OnMessageReceived;

    // Runs the topic logic once per process, with the services of `world`. `language`
    // Unknown asks the device; `zone` nullptr is the local zone (the world's clock).
    static void Initialize(World& world, SystemLanguage language, const Clock* zone);

    // Ask the client to join or leave a topic; onFinish, if set, hears how it ended, on the
    // main thread. Without a live client nothing is asked and nothing heard.
    static void SubscribeAsync(std::string_view topic, FinishCallback onFinish);
    static void UnsubscribeAsync(std::string_view topic, FinishCallback onFinish);

    // The stored record of the pair last asked for.
    static std::string SubscribedLanguageCode();
    static int32_t SubscribedTimeZoneHours();

    // onFinish of the two leaves: the second completed one joins the new pair.
    static void CheckUnsubscribeOk(bool complete, const std::string& error);
    // Stores the current pair, then asks to join it; the answers are not looked at.
    static void SubscribeNew();

    static std::string_view CodeOf(SystemLanguage language);
    // Whole hours of an offset, truncated toward zero: -3:30 is -3.
    static int32_t HoursOf(int32_t utc_offset_seconds);
    static std::string LanguageTopic(std::string_view code);
    static std::string ZoneTopic(std::string_view code, int32_t hours);

    // What an operation named `op` reports to its callback.
    struct Report {
        bool complete = false;
        std::string error;
    };
    static Report ReportOf(std::string_view op, const MessagingOutcome& outcome);

    // Back to a fresh process: for harnesses that play several processes' runs in one. Answers
    // still on their way to the earlier state are dropped.
    static void ResetProcessState();

private:
    struct State {
        bool initialized = false;
        float init_time = 0;
        std::string token;
        std::string language_code;
        int32_t time_zone_hours = 0;
        int32_t unsubscribe_ok_count = 0;
    };
    struct Context {
        Ref<MessagingClient> client;
        KeyValueStore* store = nullptr;
        MessagingClient::HandlerId token_handler = 0;
        MessagingClient::HandlerId message_handler = 0;
    };

    static MessagingClient* LiveClient() { return context_.client.get(); }
    static KeyValueStore* LiveStore();
    static MessagingDone Reporting(std::string_view op, FinishCallback onFinish);
    static void HandleToken(const std::string& token);
    static void HandleMessage(const MessagingMessage& message);

    static State state_;
    static Context context_;
    // Moves on at every reset, so that what the earlier state asked for is not heard.
    static inline uint32_t generation_ = 0;
};

}  // namespace TSDK
}  // namespace mf
