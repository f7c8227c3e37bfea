// The local messaging client: answers at the next drain, subscriptions and token kept in the
// data folder, a device without network refused, messages only from subscribed topics.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/local_messaging_client.h"
#include "engine/scripted_device.h"
#include "platform/main_thread_queue.h"
#include "tests/support/bounded_child.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using Topics = std::vector<std::string>;

// Done() hands out a callback that holds this object's address, so a Heard must stay in place
// until its answer has come or the client is gone. An empty outcome means no answer yet.
struct Heard {
    std::optional<MessagingOutcome> outcome;
    MessagingDone Done() {
        return [this](const MessagingOutcome& o) { outcome = o; };
    }
};

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read by the next line of a test. Binary mode and the string's own length let zero
// bytes through unchanged.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, with no error raised.
std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The clients of one test share the queue and the device, so a second Launch on the same folder
// stands for the next start of the game. Clients are locals of the test body and so are destroyed
// before the queue and device they were given.
class LocalMessaging : public ::testing::Test {
protected:
    // A client on the folder, as a host makes one at launch.
    std::unique_ptr<LocalMessagingClient> Launch(const std::string& folder) {
        auto client = std::make_unique<LocalMessagingClient>();
        client->Use(queue_, &device_);
        // An empty folder name leaves KeepIn uncalled, for tests that need no record on disk.
        if (!folder.empty()) client->KeepIn(folder);
        return client;
    }
    // Subscribes and waits for the answer.
    MessagingOutcome Join(LocalMessagingClient& client, const std::string& topic) {
        Heard heard;
        client.Subscribe(topic, heard.Done());
        queue_.Drain();
        // value() throws when the drain brought no answer, so a lost answer fails the test here.
        // The drain also runs whatever else was waiting in the queue.
        return heard.outcome.value();
    }

    test::TempFolder folder_;
    MainThreadQueue queue_;
    ScriptedDevice device_;
};

TEST_F(LocalMessaging, AnswersComeAtTheNextDrainNeverInsideTheCall) {
    auto client = Launch("");
    Heard joined, left, permission;
    std::optional<MessagingDependencyStatus> status;
    client->CheckAndFixDependencies([&](MessagingDependencyStatus s) { status = s; });
    client->RequestPermission(permission.Done());
    client->Subscribe("all-en", joined.Done());
    client->Unsubscribe("all-fr", left.Done());
    // The four optionals are still empty if nothing was answered inside the calls; one early
    // answer makes the whole expression true.
    EXPECT_FALSE(status || joined.outcome || left.outcome || permission.outcome);
    queue_.Drain();
    EXPECT_EQ(status, MessagingDependencyStatus::Available);
    for (Heard* heard : {&joined, &left, &permission}) {
        ASSERT_TRUE(heard->outcome);
        EXPECT_EQ(heard->outcome->kind, MessagingOutcome::Kind::Completed);
        EXPECT_TRUE(heard->outcome->completed);
    }
    EXPECT_EQ(client->topics(), Topics{"all-en"});
}

TEST_F(LocalMessaging, SubscriptionsAndTheTokenAreKeptInTheFolderAcrossLaunches) {
    std::string first_token;
    {
        // The inner scope destroys this client, so the one launched after it can know the topics
        // and token only from the folder.
        auto client = Launch(folder_.path());
        EXPECT_TRUE(client->topics().empty());
        Join(*client, "all-es");
        Join(*client, "all-es1");
        Join(*client, "all-es");  // already in: kept once
        client->AddTokenHandler([&](const std::string& token) { first_token = token; });
        queue_.Drain();
    }
    // Without this, two tokens that never arrived would compare equal at the end of the test.
    ASSERT_FALSE(first_token.empty());
    auto client = Launch(folder_.path());
    EXPECT_EQ(client->topics(), (Topics{"all-es", "all-es1"}));
    Heard left;
    // One topic is a prefix of the other, so leaving must match whole names: "all-es" goes and
    // "all-es1" stays.
    client->Unsubscribe("all-es", left.Done());
    queue_.Drain();
    EXPECT_EQ(client->topics(), Topics{"all-es1"});
    std::string second_token;
    client->AddTokenHandler([&](const std::string& token) { second_token = token; });
    queue_.Drain();
    EXPECT_EQ(second_token, first_token);
    // A third client reads the folder while the second is still alive, so the leave must already
    // be on disk when its answer has come, not written at destruction.
    EXPECT_EQ(Launch(folder_.path())->topics(), Topics{"all-es1"});
    EXPECT_FALSE(std::ifstream(folder_.File(std::string(LocalMessagingClient::kFileName) + ".tmp")))
        << "the temporary file is renamed away";
}

TEST_F(LocalMessaging, AMissingOrSpoiltFileIsNoSubscriptionsAndTheNextJoinRewritesIt) {
    struct Case {
        std::string name;
        // With nullopt no file is made, which is an ordinary first launch and must stay silent;
        // the other rows must name the file on stderr.
        std::optional<std::string> text;
        bool warns;
    };
    // A record is taken whole or not at all. Four of the rows contain a complete "all-en" beside
    // or inside something of the wrong type, and still no topic may be kept. The binary row gives
    // its length of 4, since otherwise the text would end at its zero byte.
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"not JSON", "{\"topics\":[\"all-en\"", true},
        {"topics not a list", R"({"topics":"all-en"})", true},
        {"a topic not a text", R"({"topics":["all-en",7]})", true},
        {"token not a text", R"({"topics":["all-en"],"token":5})", true},
        {"a list", R"(["all-en"])", true},
        {"binary", std::string("\xff\xfe\x00\x01", 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder.File(LocalMessagingClient::kFileName);
        if (c.text) Write(path, *c.text);
        // The capture starts before the launch because the record is read, and complained about,
        // while the client is being set up.
        test::CaptureStderr();
        auto client = Launch(folder.path());
        const std::string log = test::GetCapturedStderr();
        EXPECT_TRUE(client->topics().empty());
        EXPECT_EQ(log.find("messaging.json") != std::string::npos, c.warns) << log;
        EXPECT_EQ(Join(*client, "all-de").kind, MessagingOutcome::Kind::Completed);
        // Only the new topic may come back: nothing of the spoilt text is merged into the record
        // that replaces it.
        EXPECT_EQ(Launch(folder.path())->topics(), Topics{"all-de"}) << Read(path);
    }
}

// Whatever stands in place of the record instead of a regular file within its bound is no
// subscriptions, said once, at once: a pipe is never waited on and a device never read without
// end. Each launch runs in a child process with a few seconds to live, so a regression fails
// instead of hanging.
TEST_F(LocalMessaging, AnythingButARegularFileWithinTheBoundIsNoSubscriptionsAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#else
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        // The words that must follow the path and a colon in the log, so each row is refused for
        // its own reason.
        const char* why;
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         "is a pipe (FIFO), not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "is a device, not a regular file"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         "is a folder, not a file"},
        {"one byte past the bound",
         [](const std::string& path) {
             const std::string start = R"({"topics":["all-en"],"token":")";
             // The opening text is 30 bytes, the filler 262144 - 30 - 1 = 262113 and the closing
             // 2, which makes 262145, one more than the bound. The JSON is well formed, so only
             // its size can be the reason for refusal.
             Write(path, start + std::string((256u << 10) - start.size() - 1, 'a') + "\"}");
         },
         "is larger than 262144 bytes, the most a record of the data folder may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder.File(LocalMessagingClient::kFileName);
        c.make(path);
        // What the child changes in memory does not reach the parent, so the topic count and the
        // log travel back together as one string.
        const test::ChildResult result = test::RunBounded([&] {
            test::CaptureStderr();
            auto client = Launch(folder.path());
            const std::string log = test::GetCapturedStderr();
            return std::to_string(client->topics().size()) + " topics; " + log;
        });
        EXPECT_FALSE(result.timed_out()) << "the launch hung";
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.said.starts_with("0 topics; ")) << result.said;
        EXPECT_NE(result.said.find(path + ": " + c.why), std::string::npos) << result.said;
    }
#endif
}

// The record is replaced through a temporary file made afresh: a link or a second name of
// another file planted at the temporary name is removed, never written through, and a link in
// place of the record itself is refused. The other file keeps every byte.
TEST_F(LocalMessaging, APlantedLinkIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Added to the record's path: ".tmp" names the temporary file, and an empty suffix the
        // record itself.
        const char* planted_at;
        // False when the file system cannot make it.
        bool (*plant)(const std::string& victim, const std::string& at);
        // Whether the subscription should still succeed with the link planted.
        bool joins;
    };
    const Case cases[] = {
        {"a link as the temporary file", ".tmp",
         [](const std::string& victim, const std::string& at) {
             // The overload with an error code reports failure instead of throwing, so the loop
             // can decide what an unsupported link means.
             std::error_code code;
             fs::create_symlink(victim, at, code);
             return !code;
         },
         true},
        {"a second name of another file as the temporary file", ".tmp",
         [](const std::string& victim, const std::string& at) {
             std::error_code code;
             fs::create_hard_link(victim, at, code);
             return !code;
         },
         true},
        {"a link as the record", "",
         [](const std::string& victim, const std::string& at) {
             std::error_code code;
             fs::create_symlink(victim, at, code);
             return !code;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        test::TempFolder elsewhere;
        const std::string victim = elsewhere.File("notes.txt");
        const std::string precious = "someone else's bytes\n";
        Write(victim, precious);
        const std::string path = folder.File(LocalMessagingClient::kFileName);
        if (!c.plant(victim, path + c.planted_at)) {
#ifdef __EMSCRIPTEN__
            continue;  // node's file system makes no hard links
#else
            FAIL() << "cannot plant " << c.name;
#endif
        }
        test::CaptureStderr();
        auto client = Launch(folder.path());
        const MessagingOutcome outcome = Join(*client, "all-en");
        // Ends the capture and drops the text; this test judges the files and the outcome, not the
        // log.
        test::GetCapturedStderr();
        // A hard link shares its data with the victim, so writing in place through the temporary
        // name would show up here just as writing through a symbolic link would.
        EXPECT_EQ(Read(victim), precious);
        if (c.joins) {
            EXPECT_EQ(outcome.kind, MessagingOutcome::Kind::Completed);
            EXPECT_EQ(Launch(folder.path())->topics(), Topics{"all-en"});
            // symlink_status looks at the name itself and not at its target, so even a dangling
            // link left behind would be noticed.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
        } else {
            EXPECT_EQ(outcome.kind, MessagingOutcome::Kind::Failed);
            ASSERT_EQ(outcome.errors.size(), 1u);
            EXPECT_EQ(outcome.errors[0].text,
                      "cannot write " + path +
                          " (is a symbolic link, which the game does not write through)");
            // Refusing leaves the link where it was; it is neither followed nor replaced by a
            // fresh record.
            EXPECT_TRUE(fs::is_symlink(path));
        }
    }
}

TEST_F(LocalMessaging, WithoutANetworkJoiningAndLeavingFailWithTheNetworkCode) {
    auto client = Launch(folder_.path());
    Join(*client, "all-en");
    // The network stays off through both calls and the drain, so the result does not depend on
    // which of these moments the client checks it.
    device_.set_network_reachable(false);
    Heard joined, left;
    client->Subscribe("all-fr", joined.Done());
    client->Unsubscribe("all-en", left.Done());
    queue_.Drain();
    for (Heard* heard : {&joined, &left}) {
        ASSERT_TRUE(heard->outcome);
        EXPECT_EQ(heard->outcome->kind, MessagingOutcome::Kind::Failed);
        ASSERT_EQ(heard->outcome->errors.size(), 1u);
        EXPECT_EQ(heard->outcome->errors[0].code, MessagingErrorCode::NoNetwork);
    }
    // A refused join adds nothing and a refused leave removes nothing, in memory here and on disk
    // in the next check.
    EXPECT_EQ(client->topics(), Topics{"all-en"});
    EXPECT_EQ(Launch(folder_.path())->topics(), Topics{"all-en"});
    device_.set_network_reachable(true);
    EXPECT_EQ(Join(*client, "all-fr").kind, MessagingOutcome::Kind::Completed);
}

TEST_F(LocalMessaging, AJoinThatCannotBeKeptFailsAndIsNotCounted) {
    // The client does not create the missing folder, so the topic has nowhere to be written and
    // the join must fail with the storage code.
    auto client = Launch(folder_.path() + "/no-such-folder");
    const MessagingOutcome outcome = Join(*client, "all-en");
    EXPECT_EQ(outcome.kind, MessagingOutcome::Kind::Failed);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].code, MessagingErrorCode::Storage);
    EXPECT_TRUE(client->topics().empty());
}

TEST_F(LocalMessaging, TheTokenIsRaisedToEachHandlerAfterItIsAddedAndNeverLogged) {
    auto client = Launch(folder_.path() + "/no-such-folder");  // the token cannot be kept
    std::vector<std::string> heard;
    // The capture covers both adding the handler and the drain that raises the token, the two
    // moments at which it could slip into the log.
    test::CaptureStderr();
    const auto id = client->AddTokenHandler([&](const std::string& t) { heard.push_back(t); });
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(heard.empty());
    queue_.Drain();
    const std::string log = test::GetCapturedStderr();
    // Stops the test unless exactly one token came, since the next lines index the first element.
    // The token is raised even though it could not be stored.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].empty());
    EXPECT_EQ(log.find(heard[0]), std::string::npos) << log;

    // A handler removed before its turn hears nothing.
    bool removed_heard = false;
    const auto removed = client->AddTokenHandler([&](const std::string&) { removed_heard = true; });
    // The removal comes after the add but before the drain, so it must also cancel the turn
    // already waiting for this handler.
    client->RemoveTokenHandler(removed);
    queue_.Drain();
    EXPECT_FALSE(removed_heard);
    EXPECT_EQ(heard.size(), 1u) << "the first handler is not told again";
}

TEST_F(LocalMessaging, OnlyMessagesOfSubscribedTopicsAreRaised) {
    auto client = Launch("");
    Join(*client, "all-en");
    std::vector<std::string> ids;
    const auto id =
        client->AddMessageHandler([&](const MessagingMessage& m) { ids.push_back(m.id); });
    // The topic in "from" decides: message 1 comes from the joined topic and is raised, message 2
    // from one that was not joined and is dropped.
    client->Deliver({.id = "1", .notification = std::nullopt, .data = {}, .from = "all-en"});
    client->Deliver({.id = "2", .notification = std::nullopt, .data = {}, .from = "all-fr"});
    EXPECT_TRUE(ids.empty());
    queue_.Drain();
    EXPECT_EQ(ids, Topics{"1"});
    client->RemoveMessageHandler(id);
    // The topic is still subscribed, so the silence that follows can only come from the removed
    // handler.
    client->Deliver({.id = "3", .notification = std::nullopt, .data = {}, .from = "all-en"});
    queue_.Drain();
    EXPECT_EQ(ids, Topics{"1"});
}

TEST_F(LocalMessaging, AnswersOfAClientThatIsGoneAreDropped) {
    // Both results are declared outside the client's scope, so a callback that ran after the
    // client's end would be seen here and would not write to dead variables.
    Heard joined;
    bool token_heard = false;
    {
        auto client = Launch("");
        client->Subscribe("all-en", joined.Done());
        client->AddTokenHandler([&](const std::string&) { token_heard = true; });
    }
    // The queue outlives the client and may still hold its answers; running them must neither call
    // the callbacks nor touch the destroyed client.
    queue_.Drain();
    EXPECT_FALSE(joined.outcome);
    EXPECT_FALSE(token_heard);
}

}  // namespace
}  // namespace mf
