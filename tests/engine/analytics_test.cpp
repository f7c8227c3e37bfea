// The analytics sinks: the JSON line each event becomes, the file a host appends to, and
// what happens when that file cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/doubles/fixed_clock.h"
#include "engine/headless_host.h"
#include "engine/jsonl_analytics.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "tests/support/bounded_child.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using test::TempFolder;

// getline strips the line break, and the break that ends the last event adds no empty line, so the
// size equals the number of events. A file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Keeps the line breaks that Lines removes, which the check on the end of the file needs.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(JsonlAnalytics, EachEventIsOneLineWithItsParametersInOrder) {
    struct Case {
        const char* name;
        const char* event;
        std::vector<AnalyticsParam> params;
        std::string line;
    };
    // Expected lines are whole strings, so member order and number format count: 1.0 keeps its
    // fraction. In the last case the byte c3 opens a two-byte UTF-8 sequence but "(" cannot
    // continue it, so c3 alone becomes the replacement character and "(" stays.
    const std::vector<Case> cases = {
        {"a paid banner impression: the revenue a number, not a text",
         "ad_impression",
         {{"ad_platform", "AppLovin"},
          {"ad_source", "Local"},
          {"ad_unit_name", "banner-unit"},
          {"ad_format", "BANNER"},
          {"value", 0.0012},
          {"currency", "USD"}},
         R"({"t":1767258000250,"event":"ad_impression","params":{"ad_platform":"AppLovin",)"
         R"("ad_source":"Local","ad_unit_name":"banner-unit","ad_format":"BANNER",)"
         R"("value":0.0012,"currency":"USD"}})"},
        {"order as given, not sorted",
         "e",
         {{"zeta", 1.0}, {"alpha", -2.5}, {"mid", "x"}},
         R"({"t":1767258000250,"event":"e","params":{"zeta":1.0,"alpha":-2.5,"mid":"x"}})"},
        {"no parameters",
         "level_completed",
         {},
         R"({"t":1767258000250,"event":"level_completed","params":{}})"},
        {"quotes, a backslash and a line break escaped",
         "say \"hi\"",
         {{"text", "a \"b\" \\ c\nd"}},
         R"({"t":1767258000250,"event":"say \"hi\"","params":{"text":"a \"b\" \\ c\nd"}})"},
        {"bad UTF-8 replaced, never thrown on",
         "bad\xff",
         {{"ad_source", std::string("net\xc3\x28work")}},
         "{\"t\":1767258000250,\"event\":\"bad\xef\xbf\xbd\",\"params\":{\"ad_source\":"
         "\"net\xef\xbf\xbd(work\"}}"},
    };
    TempFolder folder;
    const std::string path = folder.File(JsonlAnalytics::kFileName);
    Time time;
    // The clock is built on the same Time that is then told to use it, so advancing that Time
    // moves the timestamps. The quarter second below gives the 250 that ends each expected "t".
    FixedClock clock(time, FixedClock::kDefaultStartMilliseconds);
    time.set_clock(&clock);
    time.Advance(0.25f);
    {
        // The inner scope destroys the sink before the file is read back.
        JsonlAnalytics sink(path, time);
        for (const Case& c : cases) sink.LogEvent(c.event, c.params);
    }
    const std::vector<std::string> lines = Lines(path);
    // Asserted rather than expected, because the loop and the checks after it index into lines and
    // would run past the end if some were missing.
    ASSERT_EQ(lines.size(), cases.size()) << Contents(path);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lines[i], cases[i].line);
        // Every line reads back as JSON, the revenue as the same double.
        nlohmann::json parsed = nlohmann::json::parse(lines[i]);
        EXPECT_TRUE(parsed["params"].is_object());
    }
    // Comparing for exact equality shows that the text form loses no digits of the revenue.
    EXPECT_EQ(nlohmann::json::parse(lines[0])["params"]["value"].get<double>(), 0.0012);
    EXPECT_EQ(Contents(path).back(), '\n');
}

// Sends one event a frame through the service the host provides.
class EventSender final : public Component {
protected:
    void OnFrame() override {
        // The frame number is passed as a double, so it reaches the file as 1.0, 2.0 and so on.
        // Its value also tells which frame of a run sent the event.
        const AnalyticsParam params[] = {{"frame", static_cast<double>(world().time().frame())},
                                         {"where", "test"}};
        world().services().Get<AnalyticsClient>().LogEvent("tick", params);
    }
};

void BuildSenderScene(World& world) {
    world.CreateObject("sender").AddComponent<EventSender>();
}

// A host on a data folder, as the sim makes one for a profile on disk.
struct HostOnFolder {
    // Registered fills the registry while the host is being initialised, so the scene is known
    // before the host receives it.
    explicit HostOnFolder(const std::string& folder, HeadlessOptions options = {})
        : host(Registered(scenes), options) {
        // The folder is set before any frame runs, so the first event already has somewhere to go.
        host.WriteAnalyticsTo(folder);
    }
    static const SceneRegistry& Registered(SceneRegistry& scenes) {
        scenes.Register(0, "sender", BuildSenderScene);
        return scenes;
    }
    // Must stay declared above host: members are built in declaration order, and the host's
    // initialiser uses this registry.
    SceneRegistry scenes;
    HeadlessHost host;
};

TEST(HostAnalytics, TheFileIsMadeAtTheFirstEventAndAppendedAcrossRuns) {
    TempFolder folder;
    const std::string path = folder.File(JsonlAnalytics::kFileName);
    {
        HostOnFolder run(folder.path());
        run.host.Boot();
        // Booting loads the scene but runs no frame of it, so nothing has been sent. A run without
        // events leaves no empty file behind.
        EXPECT_FALSE(std::filesystem::exists(path)) << "opened before any event";
        run.host.StepFrames(2);
        // Each line is in the file as soon as it is sent, not at exit.
        EXPECT_EQ(Lines(path).size(), 2u);
    }
    const std::vector<std::string> first = Lines(path);
    {
        // The second host starts its clock at a round, distinct time, so its lines cannot be
        // mistaken for those of the first run.
        HostOnFolder run(folder.path(), {.clock_start_milliseconds = 2000000000000});
        run.host.StepFrames(3);
        // The record in memory belongs to one host: it holds this run's 3 events, while the file
        // holds 2 + 3 = 5.
        EXPECT_EQ(run.host.analytics().record().events().size(), 3u);
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u);
    // The earlier lines must be unchanged, which a file truncated on reopening would fail.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), first);
    const nlohmann::json later = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(later["event"], "tick");
    // Index 2 is the first line of the second run, and its frame count has begun again at 1.
    EXPECT_EQ(later["params"]["frame"], 1.0);
    EXPECT_EQ(later["params"]["where"], "test");
    // The second run's clock: its start plus one frame of 1/60 s, rounded to the millisecond.
    EXPECT_EQ(later["t"], 2000000000017);
}

TEST(HostAnalytics, AHostWithoutAFolderKeepsEventsAndWritesNothing) {
    TempFolder folder;
    SceneRegistry scenes;
    HeadlessHost host(HostOnFolder::Registered(scenes));
    host.StepFrames(2);
    // A null file means no file sink exists; the record still takes both events.
    EXPECT_EQ(host.analytics().file(), nullptr);
    EXPECT_EQ(host.analytics().record().events().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(HostAnalytics, AFileThatCannotBeWrittenIsReportedOnceAndTheGamePlaysOn) {
    struct Case {
        const char* name;
        void (*spoil)(const std::string& folder);
    };
    std::vector<Case> cases = {
        {"a folder where the file goes",
         [](const std::string& folder) {
             std::filesystem::create_directory(folder + "/" + JsonlAnalytics::kFileName);
         }},
        // A link is never followed (it was a full disk's stand-in when links were).
        {"a link to a full device",
         [](const std::string& folder) {
             std::filesystem::create_symlink("/dev/full", folder + "/" + JsonlAnalytics::kFileName);
         }},
    };
    // The superuser writes into a read-only folder anyway: the case says nothing then.
    if (geteuid() != 0)
        cases.push_back({"a read-only folder",
                         [](const std::string& folder) { ::chmod(folder.c_str(), 0555); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.spoil(folder.path());
        HostOnFolder run(folder.path());
        test::CaptureStderr();
        run.host.StepFrames(5);
        const std::string log = test::GetCapturedStderr();
        ::chmod(folder.path().c_str(), 0755);
        EXPECT_EQ(run.host.world().time().frame(), 5);
        // The dump still sees every event.
        EXPECT_EQ(run.host.analytics().record().events().size(), 5u);
        const std::string message = "cannot write analytics to " + folder.path();
        const std::size_t first = log.find(message);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(message, first + 1), std::string::npos) << "logged twice:\n" << log;
    }
}

// A link or a pipe planted as the file is never written through or waited on: the events are
// dropped with one log line naming what is there, and a file the link points to keeps every
// byte. Each run is in a child process with a few seconds to live, so a regression that waits
// on the pipe fails instead of hanging.
TEST(HostAnalytics, APlantedLinkOrPipeIsNeitherFollowedNorWaitedOn) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#else
    struct Case {
        const char* name;
        void (*plant)(const std::string& file, const std::string& victim);
        const char* why;
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::string& file, const std::string& victim) {
             std::filesystem::create_symlink(victim, file);
         },
         "is a symbolic link, which the game does not write through"},
        {"a pipe",
         [](const std::string& file, const std::string&) {
             ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
         },
         "is a pipe (FIFO), not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        const std::string victim = elsewhere.File("notes.txt");
        const std::string precious = "someone else's bytes\n";
        std::ofstream(victim, std::ios::binary) << precious;
        const std::string file = folder.File(JsonlAnalytics::kFileName);
        c.plant(file, victim);
        const test::ChildResult result = test::RunBounded([&] {
            HostOnFolder run(folder.path());
            test::CaptureStderr();
            run.host.StepFrames(3);
            return test::GetCapturedStderr();
        });
        EXPECT_FALSE(result.timed_out()) << "the game waited on the file";
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.said.find("cannot write analytics to " + file + " (" + c.why + ")"),
                  std::string::npos)
            << result.said;
        EXPECT_EQ(Contents(victim), precious);
    }
#endif
}

}  // namespace
}  // namespace mf
