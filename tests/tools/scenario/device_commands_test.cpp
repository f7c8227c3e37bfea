// The runner's lines that set the host's clock and device, and the analytics the dump shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/analytics.h"
#include "platform/component.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "tools/scenario/instant_text.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

// Ordered: the dump keeps the parameters in the order they were sent.
using Json = nlohmann::ordered_json;

// Reads the device each frame as the game would, and sends one event on its second frame.
class DeviceReader final : public Component {
public:
    // Static, because the scene builder creates the component and the tests hold no pointer to it.
    // The values outlive a test and change only when a frame runs, so step at least one frame
    // before reading them.
    static inline bool network = false;
    static inline std::string language;

protected:
    void OnFrame() override {
        const Device& device = world().services().Get<Device>();
        network = device.network_reachable();
        language = device.language();
        // Frame 2 comes once in a run, so however many frames a script plays, the event goes out a
        // single time.
        if (world().time().frame() != 2) return;
        // The values mix strings with a number to show that each keeps its type in the dump. The
        // byte 0xFF never occurs in valid UTF-8, so the dump has to replace it before the text can
        // be parsed as JSON.
        const AnalyticsParam params[] = {{"ad_platform", "AppLovin"},
                                         {"value", 0.0012},
                                         {"ad_source", "net\xff"},
                                         {"currency", "USD"}};
        world().services().Get<AnalyticsClient>().LogEvent("ad_impression", params);
    }
};

void BuildReaderScene(World& world) {
    world.CreateObject("reader").AddComponent<DeviceReader>();
}

// Each test gets its own host, store and runner, while the scripts within one test play on in the
// same world: clock, device settings and frame count carry over from one Run to the next.
class DeviceCommands : public testing::Test {
protected:
    DeviceCommands() : host_(Registered(scenes_)) {}
    // Fills the registry and hands the same one back, so that the scene is registered inside the
    // initializer, before the host's constructor sees it. No script line loads a scene: the reader
    // is already there on the first frame.
    static const SceneRegistry& Registered(SceneRegistry& scenes) {
        scenes.Register(0, "reader", BuildReaderScene);
        return scenes;
    }
    // Every call reads a new stream, so the line numbers in errors start again at 1. The error
    // text is not cleared here and adds up over calls.
    int Run(const std::string& script) {
        std::istringstream in(script);
        return runner_.Run(in, "test.txt", err_);
    }
    // Parses everything written since the test began, one JSON document a line, so earlier dumps
    // stay at the front. Any other text in the output makes the parse throw and fails the test.
    std::vector<Json> Dumps() const {
        std::vector<Json> dumps;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }
    int64_t Now() { return host_.world().time().UtcNowMilliseconds(); }

    // The order of these members matters: the host is built from the registry, and the runner is
    // built from the host, the store and the output stream, so each must be declared after what it
    // uses.
    SceneRegistry scenes_;
    HeadlessHost host_;
    MemoryStore store_;
    std::ostringstream out_, err_;
    ScenarioRunner runner_{host_, store_, out_};
};

// 2026-12-22T09:00:00Z.
constexpr int64_t kTenInBerlin = 1797930000000;

TEST_F(DeviceCommands, ClockSetsTheInstantAndZoneThenMovesWithGameTime) {
    ASSERT_EQ(Run("clock 2026-12-22T10:00:00+01:00\n"), 0) << err_.str();
    // No frame has run yet, so the clock line takes effect at once and the instant is exact.
    EXPECT_EQ(Now(), kTenInBerlin);
    EXPECT_EQ(host_.world().time().UtcOffsetSeconds(), 3600);
    LocalDateTime local = host_.world().time().LocalNow();
    EXPECT_EQ(local.hour, 10);
    EXPECT_EQ(local.day, 22);
    ASSERT_EQ(Run("seconds 2\n"), 0) << err_.str();
    EXPECT_EQ(Now(), kTenInBerlin + 2000);
    // Set again mid-run: the new instant holds from there, in the new zone.
    ASSERT_EQ(Run("clock 2027-01-01T00:00:00.5Z\nframes 6\n"), 0) << err_.str();
    // The half second gives the 500, and six frames at 60 a second add 100 ms. The two seconds
    // played before the second clock line leave no trace.
    EXPECT_EQ(Now(), 1798761600500 + 100);
    EXPECT_EQ(host_.world().time().UtcOffsetSeconds(), 0);
}

TEST_F(DeviceCommands, NetworkAndLanguageAreWhatTheGameReadsFromTheNextFrame) {
    // One frame under the defaults first: the static flag starts out false, so reading true shows
    // that the component ran.
    ASSERT_EQ(Run("frames 1\n"), 0) << err_.str();
    EXPECT_TRUE(DeviceReader::network);
    EXPECT_EQ(DeviceReader::language, "en");
    ASSERT_EQ(Run("network off\nlanguage pt-BR\nframes 1\n"), 0) << err_.str();
    EXPECT_FALSE(DeviceReader::network);
    EXPECT_EQ(DeviceReader::language, "pt-BR");
    ASSERT_EQ(Run("network on\nlanguage zh-Hant-TW\nframes 1\n"), 0) << err_.str();
    EXPECT_TRUE(DeviceReader::network);
    EXPECT_EQ(DeviceReader::language, "zh-Hant-TW");
}

TEST_F(DeviceCommands, BadLinesSayWhatIsWrongAndChangeNothing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The messages are fragments looked up anywhere in the error. The code with an accented letter
    // is three bytes long, so it fails on its characters and not its length; the last one has 36
    // characters, one over the limit.
    const Case cases[] = {
        {"clock", "clock takes one date and time with its zone, as 2026-12-22T10:00:00+01:00"},
        {"clock 2026-12-22T10:00:00+01:00 extra", "clock takes one date and time"},
        {"clock 2026-12-22T10:00:00", "clock '2026-12-22T10:00:00': not an ISO-8601 date"},
        {"clock tomorrow", "clock 'tomorrow': not an ISO-8601"},
        {"clock 2026-02-29T10:00:00Z", "clock '2026-02-29T10:00:00Z': not an ISO-8601"},
        {"network", "network takes 'on' or 'off'"},
        {"network yes", "network takes 'on' or 'off'"},
        {"network on off", "network takes 'on' or 'off'"},
        {"language", "language takes one code, as en or pt-BR"},
        {"language en de", "language takes one code"},
        {"language e", "language 'e': a code is 2..35 letters, digits and '-'"},
        {"language pt_BR", "language 'pt_BR': a code is 2..35"},
        {"language d\xc3\xa9", "a code is 2..35 letters, digits and '-'"},
        {"language abcdefghijklmnopqrstuvwxyz0123456789", "a code is 2..35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, the text left by the first case would already satisfy the second, whose
        // message is its beginning.
        err_.str("");
        EXPECT_EQ(Run(std::string(c.line) + "\n"), 2);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check.
        EXPECT_EQ(err_.str().rfind("test.txt:1: ", 0), 0u) << err_.str();
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
    // One host took all the refused lines and no frame ran, so the clock must still stand exactly
    // at its default start.
    EXPECT_EQ(Now(), FixedClock::kDefaultStartMilliseconds);
    EXPECT_TRUE(host_.device().network_reachable());
    EXPECT_EQ(host_.device().language(), "en");
}

TEST_F(DeviceCommands, TheDumpShowsTheEventsSentSinceTheLastDump) {
    // The first dump comes before any frame, the second after the frame that sends the event, and
    // the third directly after, to show that a dump uses up the events it prints.
    ASSERT_EQ(Run("dump\nframes 3\ndump\ndump\n"), 0) << err_.str();
    std::vector<Json> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    // With no events the key is still present as an empty array; a missing key would read as null
    // and fail here.
    EXPECT_EQ(dumps[0]["analytics"], Json::array());
    // Parameters in the order sent, the revenue a number; a bad byte shown as U+FFFD.
    EXPECT_EQ(dumps[1]["analytics"].dump(),
              "[{\"event\":\"ad_impression\",\"params\":{\"ad_platform\":\"AppLovin\","
              "\"value\":0.0012,\"ad_source\":\"net\xef\xbf\xbd\",\"currency\":\"USD\"}}]")
        << out_.str();
    EXPECT_EQ(dumps[2]["analytics"], Json::array());
}

TEST(InstantText, ReadsStrictIsoDatesWithTheirZone) {
    struct Case {
        const char* text;
        bool ok;
        int64_t utc_milliseconds;
        int32_t offset_seconds;
    };
    // The offset is subtracted to reach UTC: 05:30 at -03:30 is 09:00Z. A fraction has one to
    // three digits and counts as a decimal, so .2 is 200 ms. Offsets reach 18:00 and 18:01 is
    // refused. The year 2000 has a 29 February, being divisible by 400, and 2100 has none.
    // Instants before 1970 are negative.
    const Case cases[] = {
        {"2026-12-22T10:00:00+01:00", true, kTenInBerlin, 3600},
        {"2026-12-22T09:00:00Z", true, kTenInBerlin, 0},
        {"2026-12-22T09:00:00+00:00", true, kTenInBerlin, 0},
        {"2026-12-22T09:00:00-00:00", true, kTenInBerlin, 0},
        {"2026-12-22T05:30:00-03:30", true, kTenInBerlin, -12600},
        {"2026-12-22T09:00:00.250Z", true, kTenInBerlin + 250, 0},
        {"2026-12-22T09:00:00.2Z", true, kTenInBerlin + 200, 0},
        {"1970-01-01T00:00:00Z", true, 0, 0},
        {"1969-12-31T23:59:59Z", true, -1000, 0},
        {"2024-02-29T00:00:00Z", true, 1709164800000, 0},
        {"2000-02-29T00:00:00Z", true, 951782400000, 0},
        {"2026-01-01T00:00:00+14:00", true, 1767175200000, 50400},
        {"2026-01-01T00:00:00-18:00", true, 1767290400000, -64800},
        {"2100-02-29T00:00:00Z", false, 0, 0},
        {"2026-02-29T00:00:00Z", false, 0, 0},
        {"2026-04-31T00:00:00Z", false, 0, 0},
        {"2026-13-01T00:00:00Z", false, 0, 0},
        {"2026-00-01T00:00:00Z", false, 0, 0},
        {"2026-12-00T00:00:00Z", false, 0, 0},
        {"2026-12-22T24:00:00Z", false, 0, 0},
        {"2026-12-22T10:60:00Z", false, 0, 0},
        {"2026-12-22T10:00:60Z", false, 0, 0},
        {"2026-12-22T10:00:00", false, 0, 0},
        {"2026-12-22T10:00Z", false, 0, 0},
        {"2026-12-22 10:00:00Z", false, 0, 0},
        {"2026-12-22t10:00:00Z", false, 0, 0},
        {"2026-12-22T10:00:00z", false, 0, 0},
        {"2026-12-22T10:00:00+0100", false, 0, 0},
        {"2026-12-22T10:00:00+1", false, 0, 0},
        {"2026-12-22T10:00:00+18:01", false, 0, 0},
        {"2026-12-22T10:00:00+01:60", false, 0, 0},
        {"2026-12-22T10:00:00.Z", false, 0, 0},
        {"2026-12-22T10:00:00.1234Z", false, 0, 0},
        {"2026-12-22T10:00:00Z ", false, 0, 0},
        {"2026-12-22T10:00:00+01:00x", false, 0, 0},
        {"26-12-22T10:00:00Z", false, 0, 0},
        {"+2026-12-22T10:00:00Z", false, 0, 0},
        {"2026-1-22T10:00:00Z", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Instant instant;
        ASSERT_EQ(ParseInstant(c.text, instant), c.ok);
        // For refused text only the result is checked, so the zeros in those rows are fillers.
        if (!c.ok) continue;
        EXPECT_EQ(instant.utc_milliseconds, c.utc_milliseconds);
        EXPECT_EQ(instant.utc_offset_seconds, c.offset_seconds);
    }
}

}  // namespace
}  // namespace mf
