// The push topics of a device: which pair it joins, when it leaves the old pair first, what the
// profile keeps, and what a client's answers report. The messaging client is the recording
// double, whose answers the test gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/memory_store.h"
#include "engine/scripted_device.h"
#include "platform/clock.h"
#include "platform/world.h"
#include "services/tsdk_notification.h"
#include "tests/support/recording_messaging_client.h"

namespace mf {
namespace {

using TSDK::Notification;
using Calls = std::vector<std::string>;

// A clock with a fixed offset from UTC, so that the hour in a topic name does not depend on the
// machine running the test.
class ZoneClock final : public Clock {
public:
    explicit ZoneClock(int32_t offset_seconds) : offset_(offset_seconds) {}
    // The time itself plays no part in the topics; only the offset does.
    int64_t UtcNowMilliseconds() const override { return 0; }
    int32_t UtcOffsetSeconds() const override { return offset_; }

private:
    int32_t offset_;
};

constexpr int32_t kHour = 3600;

class PushTopics : public ::testing::Test {
protected:
    // Notification keeps its state in statics, so a pair or a handler left by an earlier test
    // would change what Initialize does here.
    PushTopics() {
        Notification::ResetProcessState();
        world_.services().Provide<KeyValueStore>(&store_);
        world_.services().Provide<MessagingClient>(&client_);
        world_.services().Provide<Device>(&device_);
    }
    // Runs while client_ still exists, since the reset removes the token handler from it.
    ~PushTopics() override { Notification::ResetProcessState(); }

    // Writes the pair as an earlier launch would have left it, so that the next Initialize has
    // something to compare with.
    void Stored(const std::string& code, int32_t hours) {
        store_.SetString(Notification::kLanguageCodeKey, code);
        store_.SetInt(Notification::kTimeZoneHoursKey, hours);
    }
    // The operations asked of the client, handlers and the permission aside.
    Calls TopicCalls() {
        // Empties the client's whole record, including the calls it filters out, so a second call
        // sees only later operations.
        Calls topics;
        for (const std::string& call : client_.TakeCalls())
            if (call.starts_with("subscribe ") || call.starts_with("unsubscribe "))
                topics.push_back(call);
        return topics;
    }
    // The defaults here and below stand for a missing key; no case in these tests expects either
    // value.
    std::string StoredCode() const { return store_.GetString(Notification::kLanguageCodeKey, "?"); }
    int32_t StoredHours() const { return store_.GetInt(Notification::kTimeZoneHoursKey, -1); }

    World world_;
    MemoryStore store_;
    RecordingMessagingClient client_;
    ScriptedDevice device_;
};

TEST_F(PushTopics, AFirstLaunchJoinsTheLanguageAndZoneTopicsAndStoresThePair) {
    struct Case {
        SystemLanguage language;
        int32_t offset_seconds;
        Calls topics;
        std::string code;
        int32_t hours;
    };
    // Offsets become whole hours by dropping the fraction toward zero: -(3 h 30 min) is -12600 s
    // and gives -3, not -4, while 19800 s gives 5. A negative hour brings its own minus sign, as
    // in all-es-5, and a positive one gets no plus. Dutch has no topic of its own and falls back
    // to en; Chinese maps to zh, but ChineseSimplified to en.
    const Case cases[] = {
        {SystemLanguage::Spanish, 1 * kHour, {"subscribe all-es", "subscribe all-es1"}, "es", 1},
        {SystemLanguage::Japanese, 0, {"subscribe all-ja", "subscribe all-ja0"}, "ja", 0},
        {SystemLanguage::Spanish, -5 * kHour, {"subscribe all-es", "subscribe all-es-5"}, "es", -5},
        {SystemLanguage::English,
         -(3 * kHour + 30 * 60),
         {"subscribe all-en", "subscribe all-en-3"},
         "en",
         -3},
        {SystemLanguage::Portuguese,
         5 * kHour + 30 * 60,
         {"subscribe all-pt", "subscribe all-pt5"},
         "pt",
         5},
        {SystemLanguage::English, 14 * kHour, {"subscribe all-en", "subscribe all-en14"}, "en", 14},
        {SystemLanguage::Dutch, 1 * kHour, {"subscribe all-en", "subscribe all-en1"}, "en", 1},
        {SystemLanguage::Chinese, 8 * kHour, {"subscribe all-zh", "subscribe all-zh8"}, "zh", 8},
        {SystemLanguage::ChineseSimplified,
         8 * kHour,
         {"subscribe all-en", "subscribe all-en8"},
         "en",
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " at " + std::to_string(c.offset_seconds));
        Notification::ResetProcessState();
        // Without an empty store the previous case's pair would be found, and Initialize would
        // leave it before joining. The assignment keeps the object in place, so the pointer given
        // to the world stays valid.
        store_ = MemoryStore();
        client_.TakeCalls();
        ZoneClock zone(c.offset_seconds);
        Notification::Initialize(world_, c.language, &zone);
        EXPECT_EQ(TopicCalls(), c.topics);
        EXPECT_EQ(Notification::LanguageCode(), c.code);
        EXPECT_EQ(Notification::TimeZoneHours(), c.hours);
        EXPECT_EQ(StoredCode(), c.code);
        EXPECT_EQ(StoredHours(), c.hours);
        EXPECT_TRUE(Notification::IsInitialized());
    }
}

TEST_F(PushTopics, AnUndeterminedLanguageAsksTheDeviceWhosePrimarySubtagDecides) {
    struct Case {
        std::string device_code;
        std::string topic_code;
    };
    // The part before the hyphen or underscore decides, in lower case: pt-BR gives pt, de_DE gives
    // de and FR gives fr. The older code in becomes id. Chinese counts only as a bare zh; with a
    // region or script it gives en, as do an empty, undetermined or unlisted code.
    const Case cases[] = {
        {"pt-BR", "pt"},   {"de_DE", "de"}, {"FR", "fr"},    {"zh", "zh"},    {"zh-CN", "en"},
        {"zh-Hant", "en"}, {"zh-TW", "en"}, {"nl", "en"},    {"ru-RU", "ru"}, {"", "en"},
        {"und", "en"},     {"xx-YY", "en"}, {"in-ID", "id"}, {"vi", "vi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device_code);
        Notification::ResetProcessState();
        store_ = MemoryStore();
        device_.set_language(c.device_code);
        ZoneClock zone(0);
        // Unknown is what sends Initialize to the Device service for a language code.
        Notification::Initialize(world_, SystemLanguage::Unknown, &zone);
        EXPECT_EQ(Notification::LanguageCode(), c.topic_code);
        EXPECT_EQ(StoredCode(), c.topic_code);
    }
}

TEST_F(PushTopics, WithoutAZoneTheWorldsClockGivesTheOffset) {
    ZoneClock local(-8 * kHour);
    // A null zone makes Initialize use this clock instead: -28800 s gives the -8 in all-fr-8.
    world_.time().set_clock(&local);
    Notification::Initialize(world_, SystemLanguage::French, nullptr);
    EXPECT_EQ(TopicCalls(), (Calls{"subscribe all-fr", "subscribe all-fr-8"}));
}

TEST_F(PushTopics, TheSamePairAsStoredIsJoinedAgainWithoutLeavingIt) {
    // The stored pair equals the one Initialize will compute, so nothing is left, yet both topics
    // are asked for again.
    Stored("es", 1);
    ZoneClock zone(1 * kHour);
    Notification::Initialize(world_, SystemLanguage::Spanish, &zone);
    EXPECT_EQ(TopicCalls(), (Calls{"subscribe all-es", "subscribe all-es1"}));
    EXPECT_EQ(StoredCode(), "es");
    EXPECT_EQ(StoredHours(), 1);
}

TEST_F(PushTopics, AChangedPairIsLeftAndTheNewOneJoinedOnceBothLeavesComplete) {
    struct Case {
        std::string name;
        std::string old_code;
        int32_t old_hours;
        SystemLanguage language;
        int32_t offset_seconds;
        Calls leaves;
        Calls joins;
    };
    // A change in either half leaves both old topics, even one that the new pair shares. With
    // daylight saving, all-de is left and then joined again, because only the hour moved from 1 to
    // 2.
    const Case cases[] = {
        {"language",
         "es",
         1,
         SystemLanguage::French,
         1 * kHour,
         {"unsubscribe all-es", "unsubscribe all-es1"},
         {"subscribe all-fr", "subscribe all-fr1"}},
        {"daylight saving",
         "de",
         1,
         SystemLanguage::German,
         2 * kHour,
         {"unsubscribe all-de", "unsubscribe all-de1"},
         {"subscribe all-de", "subscribe all-de2"}},
        {"both",
         "ja",
         9,
         SystemLanguage::English,
         -3 * kHour,
         {"unsubscribe all-ja", "unsubscribe all-ja9"},
         {"subscribe all-en", "subscribe all-en-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notification::ResetProcessState();
        // Clears operations still pending from the previous case, so that Release finds this
        // case's leaves by name. It comes after the reset, so these answers are dropped and cannot
        // touch the new count.
        client_.ReleaseAll(MessagingOutcome::Cancelled());
        client_.TakeCalls();
        Stored(c.old_code, c.old_hours);
        ZoneClock zone(c.offset_seconds);
        Notification::Initialize(world_, c.language, &zone);
        EXPECT_EQ(TopicCalls(), c.leaves);

        // The second leave is answered first, to show that the joins wait for the count and not
        // for a given order.
        ASSERT_TRUE(client_.Release(c.leaves[1], MessagingOutcome::Completed()));
        EXPECT_EQ(Notification::unsubscribeOkCount(), 1);
        EXPECT_EQ(TopicCalls(), Calls{}) << "one leave is not enough";
        // The old pair stays on record until both leaves are done, so a launch cut short here
        // would find it again and repeat the leaves.
        EXPECT_EQ(StoredCode(), c.old_code);

        ASSERT_TRUE(client_.Release(c.leaves[0], MessagingOutcome::Completed()));
        // The second completion sets the count back to 0, asks for the joins and stores the new
        // pair.
        EXPECT_EQ(Notification::unsubscribeOkCount(), 0);
        EXPECT_EQ(TopicCalls(), c.joins);
        EXPECT_EQ(StoredCode(), Notification::LanguageCode());
        EXPECT_EQ(StoredHours(), Notification::TimeZoneHours());
    }
}

TEST_F(PushTopics, ALeaveThatDoesNotCompleteJoinsNothingAndKeepsTheOldRecord) {
    struct Case {
        std::string name;
        MessagingOutcome outcome;
    };
    // Completed(false) is an operation that ended without being cancelled or failing, yet does not
    // count as complete.
    const Case cases[] = {
        {"cancelled", MessagingOutcome::Cancelled()},
        {"failed", MessagingOutcome::Failed({{MessagingErrorCode::NoNetwork, "offline"}})},
        {"not completed", MessagingOutcome::Completed(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notification::ResetProcessState();
        client_.ReleaseAll(MessagingOutcome::Cancelled());
        client_.TakeCalls();
        Stored("es", 1);
        ZoneClock zone(1 * kHour);
        Notification::Initialize(world_, SystemLanguage::French, &zone);
        // One leave ends badly and the other well, so the count stops at 1 and never reaches the
        // two that the joins need.
        ASSERT_TRUE(client_.Release("unsubscribe all-es", c.outcome));
        ASSERT_TRUE(client_.Release("unsubscribe all-es1", MessagingOutcome::Completed()));
        // The record was not emptied after Initialize, so it still holds the two leaves; a join
        // would show up as a third entry.
        EXPECT_EQ(TopicCalls(), (Calls{"unsubscribe all-es", "unsubscribe all-es1"}));
        EXPECT_EQ(StoredCode(), "es");
        EXPECT_EQ(StoredHours(), 1);
        EXPECT_EQ(Notification::unsubscribeOkCount(), 1);
    }
}

TEST_F(PushTopics, ASecondInitializeInTheSameProcessDoesNothing) {
    ZoneClock zone(1 * kHour);
    Notification::Initialize(world_, SystemLanguage::Spanish, &zone);
    client_.TakeCalls();
    // Both language and zone differ from the first call, so any effect of the second one would
    // show.
    ZoneClock other(3 * kHour);
    Notification::Initialize(world_, SystemLanguage::French, &other);
    EXPECT_EQ(client_.calls(), Calls{});
    EXPECT_EQ(Notification::LanguageCode(), "es");
    EXPECT_EQ(Notification::TimeZoneHours(), 1);
    EXPECT_EQ(StoredCode(), "es");
}

TEST_F(PushTopics, InitializeAsksPermissionAndListensForTokensAndInDebugModeForMessages) {
    ZoneClock zone(0);
    Notification::Initialize(world_, SystemLanguage::English, &zone);
    // No message handler is in the list, because IsDebug is off.
    EXPECT_EQ(client_.TakeCalls(),
              (Calls{"add token handler", "permission", "subscribe all-en", "subscribe all-en0"}));
    EXPECT_EQ(client_.message_handler_count(), 0u);

    Notification::ResetProcessState();
    EXPECT_EQ(client_.TakeCalls(), Calls{"remove token handler"});
    // Set after the reset and before Initialize, which reads it to decide whether to listen for
    // messages.
    Notification::IsDebug = true;
    Notification::Initialize(world_, SystemLanguage::English, &zone);
    EXPECT_EQ(client_.TakeCalls()[0], "add message handler");
    EXPECT_EQ(client_.message_handler_count(), 1u);
    EXPECT_EQ(client_.token_handler_count(), 1u) << "the reset took the earlier one away";
}

TEST_F(PushTopics, TokensAndMessagesReachTheHooks) {
    std::vector<std::string> tokens;
    std::vector<std::string> messages;
    // The hooks are set before Initialize, which must leave them in place.
    Notification::OnTokenReceived = [&](const std::string& token) { tokens.push_back(token); };
    Notification::OnMessageReceived = [&](const MessagingMessage& m) { messages.push_back(m.id); };
    // Without this the client would have no message handler and the raised message would reach
    // nobody.
    Notification::IsDebug = true;
    ZoneClock zone(0);
    Notification::Initialize(world_, SystemLanguage::English, &zone);

    client_.RaiseToken("t-1");
    client_.RaiseToken("t-2");
    MessagingMessage message{.id = "m-1",
                             .notification = MessagingNotification{"Hi", "Come back"},
                             .data = {{"reward", "50"}},
                             .from = "all-en"};
    client_.RaiseMessage(message);
    // Only the latest token is kept, while the hook hears each one.
    EXPECT_EQ(Notification::Token(), "t-2");
    EXPECT_EQ(tokens, (std::vector<std::string>{"t-1", "t-2"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"m-1"}));
}

TEST_F(PushTopics, AnOperationsEndIsReportedAsCompleteOrWithItsErrorText) {
    struct Case {
        std::string name;
        bool subscribe;
        MessagingOutcome outcome;
        bool complete;
        std::string error;
    };
    // The error text is a prefix naming the operation, followed by each error with no separator.
    // An error with a code is written as Error.NoNetwork: and its message, one without a code as
    // the message alone. An empty error list leaves just the prefix, and Completed(false) reports
    // no text at all.
    const Case cases[] = {
        {"completed", true, MessagingOutcome::Completed(), true, ""},
        {"not completed", true, MessagingOutcome::Completed(false), false, ""},
        {"cancelled", true, MessagingOutcome::Cancelled(), false, "SubscribeAsync canceled"},
        {"cancelled leave", false, MessagingOutcome::Cancelled(), false,
         "UnsubscribeAsync canceled"},
        {"failed", true,
         MessagingOutcome::Failed({{MessagingErrorCode::NoNetwork, "no network is reachable"},
                                   {std::nullopt, "socket closed"},
                                   {MessagingErrorCode::Storage, "disk full"}}),
         false,
         "SubscribeAsync encounted an errorError.NoNetwork: no network is reachable"
         "socket closedError.Storage: disk full"},
        {"failed leave without errors", false, MessagingOutcome::Failed({}), false,
         "UnsubscribeAsync encounted an error"},
    };
    ZoneClock zone(0);
    Notification::Initialize(world_, SystemLanguage::English, &zone);
    // Answers the two joins Initialize asked for, so that ReleaseAll in the loop ends only the
    // operation under test.
    client_.ReleaseAll(MessagingOutcome::Completed());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool heard = false;
        // Starts as the opposite of the expected value, and the text as one no case expects, so a
        // callback that never ran cannot pass.
        bool complete = !c.complete;
        std::string error = "unset";
        auto onFinish = [&](bool done, const std::string& text) {
            heard = true;
            complete = done;
            error = text;
        };
        if (c.subscribe)
            Notification::SubscribeAsync("all-xx", onFinish);
        else
            Notification::UnsubscribeAsync("all-xx", onFinish);
        EXPECT_FALSE(heard) << "only when the client answers";
        client_.ReleaseAll(c.outcome);
        EXPECT_TRUE(heard);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(PushTopics, AnswersForAnEarlierProcessAreDroppedAfterAReset) {
    Stored("es", 1);
    ZoneClock zone(1 * kHour);
    // French against the stored es leaves two unsubscribes waiting for an answer.
    Notification::Initialize(world_, SystemLanguage::French, &zone);
    client_.TakeCalls();
    Notification::ResetProcessState();
    // Had these completions counted, they would have joined the French topics and overwritten the
    // stored pair.
    client_.ReleaseAll(MessagingOutcome::Completed());
    EXPECT_EQ(TopicCalls(), Calls{});
    EXPECT_EQ(StoredCode(), "es");
    EXPECT_EQ(client_.token_handler_count(), 0u);
}

TEST_F(PushTopics, WithoutAClientNothingIsAskedAndNothingBreaks) {
    // This world has a store but no messaging client and no device; passing English means that no
    // device is asked for a language.
    World bare;
    MemoryStore store;
    bare.services().Provide<KeyValueStore>(&store);
    ZoneClock zone(0);
    Notification::Initialize(bare, SystemLanguage::English, &zone);
    bool heard = false;
    Notification::SubscribeAsync("all-en", [&](bool, const std::string&) { heard = true; });
    // Initialize marks itself done even without a client, so a later call in the same process
    // would do nothing.
    EXPECT_TRUE(Notification::IsInitialized());
    // With no client the callback is not called at all, not even with an error, so a caller must
    // not wait for it.
    EXPECT_FALSE(heard);
    EXPECT_EQ(client_.calls(), Calls{});
}

}  // namespace
}  // namespace mf
