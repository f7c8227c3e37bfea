/*
 * Runs TMediation_Config against real files in a temporary folder and checks both what its calls
 * return and which bytes are left on disk. Failures come back through an `error` string, which the
 * tests print or compare word for word. The default text serves both as expected output and as a
 * valid starting file, so a change to the record's written form reaches several tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/tmediation_config.h"
#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

// Binary mode keeps the bytes as they are on disk, so comparisons are exact. A file that cannot be
// opened reads as an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The adjacent literals join into one line with no spaces or final newline, and it is compared
// byte for byte, so key order and spacing count as well as values.
constexpr const char* kDefaultText =
    R"({"tmediationVersion":"v2.6","enableLogData4Game":false,)"
    R"("ironsource":{"ironsource_key_android":"","ironsource_key_ios":""},)"
    R"("max":{"MaxSdkKey":"","InterstitialAdUnitId":"","RewardedAdUnitId":"",)"
    R"("RewardedInterstitialAdUnitId":"","BannerAdUnitId":"","MRecAdUnitId":""}})";

TEST(TMediationConfig, AnEmptyFileGetsTheDefaultRecordWrittenIntoIt) {
    test::TempFolder folder;
    const std::string path = folder.File("config.txt");
    // Creates the file with zero bytes: an empty file is filled with defaults, while a missing one
    // is an error, as a later test checks.
    std::ofstream(path).close();
    TMediation_Config config(path);
    std::string error;
    const auto record = config.ReadConfig(error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(*record, TMediation_ConfigRecord{});
    EXPECT_EQ(ReadWhole(path), kDefaultText);
}

TEST(TMediationConfig, EverySetterWritesTheFileAtOnceAndAFreshReaderSeesIt) {
    test::TempFolder folder;
    const std::string path = folder.File("config.txt");
    std::ofstream(path) << kDefaultText;
    TMediation_Config config(path);
    std::string error;
    ASSERT_TRUE(config.ConfigMAX("key", "inter", "reward", "", "banner", "", error)) << error;
    ASSERT_TRUE(config.ConfigIronsource("android", "ios", error)) << error;
    ASSERT_TRUE(config.SetLogData4Game(true, error)) << error;
    ASSERT_TRUE(config.SetSdkVersion("v2.7", error)) << error;

    // A second object on the same path, so a setter that only changed the memory of `config` would
    // fail the checks below.
    TMediation_Config reader(path);
    const auto max = reader.GetMaxConfig(error);
    ASSERT_TRUE(max) << error;
    EXPECT_EQ(*max, (TMediation_MaxConfig{"key", "inter", "reward", "", "banner", ""}));
    const auto record = reader.ReadConfig(error);
    ASSERT_TRUE(record) << error;
    EXPECT_TRUE(record->enableLogData4Game);
    EXPECT_EQ(record->tmediationVersion, "v2.7");
    EXPECT_EQ(record->ironsource, (TMediation_IronsourceConfig{"android", "ios"}));
    EXPECT_EQ(TMediation_Config::GetIronsourceVersion(), "none");
}

TEST(TMediationConfig, AMissingOrDamagedFileIsReportedAndLeftAsItIs) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not JSON", "{\"tmediationVersion\":"},
        {"not an object", "[1,2]"},
        {"a member of the wrong type", R"({"max":{"MaxSdkKey":7}})"},
        {"bytes that are no text", "\xff\xfe\x00\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(std::string(c.name) + ".txt");
        if (c.text) std::ofstream(path, std::ios::binary) << c.text;
        TMediation_Config config(path);
        std::string error;
        EXPECT_FALSE(config.ReadConfig(error));
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(config.SetLogData4Game(true, error)) << "nothing is written over it";
        if (c.text) {
            EXPECT_EQ(ReadWhole(path), c.text);
        }
    }
}

// A pipe in place of the file is refused at once (the read runs in a child process with a few
// seconds to live, so a regression fails instead of hanging), and a link in its place is never
// written through: the file it points to keeps every byte.
TEST(TMediationConfig, APipeOrALinkInPlaceOfTheFileIsRefused) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#else
    test::TempFolder folder;
    const std::string pipe = folder.File("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const test::ChildResult result = test::RunBounded([&] {
        // `error` is filled in the child's own memory, so the body returns its text to get it to
        // the parent; "read" would mean the pipe was accepted.
        std::string error;
        return TMediation_Config(pipe).ReadConfig(error) ? std::string("read") : error;
    });
    EXPECT_FALSE(result.timed_out()) << "the read hung";
    EXPECT_EQ(result.said, "config: " + pipe + ": is a pipe (FIFO), not a regular file");

    const std::string victim = folder.File("victim.txt");
    std::ofstream(victim, std::ios::binary) << kDefaultText;
    const std::string link = folder.File("link.txt");
    std::filesystem::create_symlink(victim, link);
    TMediation_Config config(link);
    std::string error;
    // Reading through the link is allowed and the target holds valid text, so the refusal below
    // comes from the link and not from damaged content.
    ASSERT_TRUE(config.ReadConfig(error)) << error;
    EXPECT_FALSE(config.SetLogData4Game(true, error));
    EXPECT_EQ(error, "config: cannot write " + link +
                         " (is a symbolic link, which the game does not write through)");
    // The stored flag is false and the call asked for true, so a write that followed the link
    // would show as a difference.
    EXPECT_EQ(ReadWhole(victim), kDefaultText);
#endif
}

}  // namespace
}  // namespace mf
