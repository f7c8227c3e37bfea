/*
 * Checks the content loader from two sides: hand-built texts and files show what it accepts and
 * the exact words it refuses with, and the shipped tables are then held to the balance the game
 * relies on. Small builders nest into one another to make a whole file that is sound except at one
 * chosen row, level or enemy, so an expected message can name that one place. Parser tests pass
 * the text straight in; loader tests put files in a folder and load that. The shipped-table tests
 * share a fixture that loads the real content before each of them.
 */
#include "data/content_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

// Opened in binary so that the length equals the size on disk, which the tests at the size bound
// count on. A file that cannot be opened gives an empty string, not an error.
std::string ReadShipped(const std::string& name) {
    std::ifstream in(std::string(MF_CONTENT_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and a load
// that follows sees the whole text.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a list of sound stat rows with the one at bad_row, counted from 0, replaced by the raw
// text in bad. The default of -1 matches no index and leaves all rows sound; a count of 0 gives an
// empty list. Rows(11, 4, x) has x as its fifth row, which messages call [4].
std::string Rows(int count, int bad_row = -1, const std::string& bad = "") {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += i == bad_row ? bad : R"({"damage":10,"hp":100})";
    }
    return text + "]";
}

// Both arguments go in as raw JSON, so a case can pass "5" where a list belongs.
std::string Stats(const std::string& animal_rows, const std::string& human_rows) {
    return R"({"animal_levels":)" + animal_rows + R"(,"human_levels":)" + human_rows + "}";
}

// A level that passes the loader's checks with a single enemy, the fewest allowed; it fills the
// places a case does not care about.
const std::string kLevel = R"({"name":"L","enemies":[{"animal_type":0,"evolution":0}]})";

// Same scheme as Rows, one step up: the text in bad stands in for a whole level.
std::string Levels(int count, int bad_level = -1, const std::string& bad = "") {
    std::string text = R"({"levels":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += i == bad_level ? bad : kLevel;
    }
    return text + "]}";
}

// Builds one level, not a file, so its result is meant to be handed to Levels as the replacement.
// Levels(50, 12, Enemies(5, 3, x)) puts x at levels[12].enemies[3]. The sound enemies carry the
// non-zero values 1 and 4, so a field left at zero by the parser would show.
std::string Enemies(int count, int bad_enemy = -1, const std::string& bad = "") {
    std::string text = R"({"name":"L","enemies":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += i == bad_enemy ? bad : R"({"animal_type":1,"evolution":4})";
    }
    return text + "]}";
}

TEST(ContentLoader, WellFormedTablesLoad) {
    AnimalLevelData stats;
    LevelData levels;
    std::string error;
    ASSERT_TRUE(ContentLoader::ParseStats(Stats(Rows(11), Rows(11)), "s", stats, error)) << error;
    // The replacement level is a sound one here: 15 enemies is the most a level may have, so the
    // upper end of the range is shown to load.
    ASSERT_TRUE(ContentLoader::ParseLevels(Levels(50, 3, Enemies(15)), "l", levels, error))
        << error;
    EXPECT_EQ(stats.animal_levels.size(), 11u);
    ASSERT_EQ(levels.levels.size(), 50u);
    ASSERT_EQ(levels.levels[3].enemies.size(), 15u);
    EXPECT_EQ(levels.levels[3].enemies[0].animal_type, animal_type::human);
    // Stored tiers count from 0 and the names from 1, so a 4 in the file is e5.
    EXPECT_EQ(levels.levels[3].enemies[0].evolution, evolution::e5);
}

// The whole message is compared, so a change to the loader's wording, its order of checks or its
// byte counting fails here.
TEST(ContentLoader, EachBadStatFileNamesTheFileRowAndField) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string f = "content/stats.json: ";
    // Byte positions count from 1, and text that breaks off is reported one past its end: the
    // first case is 19 bytes long and fails at byte 20, the empty one at byte 1. Some texts break
    // several rules, and the message fixes which is found first: the repeated "animal_levels" is
    // reported although both lists are also short of their 11 rows.
    const Case cases[] = {
        {R"({"animal_levels": [)", f + "not valid JSON: syntax error at byte 20"},
        {"", f + "not valid JSON: syntax error at byte 1"},
        {"[]", f + "the file must hold a JSON object {...}, not a list"},
        {R"("stats")", f + "the file must hold a JSON object {...}, not a string"},
        {"null", f + "the file must hold a JSON object {...}, not null"},
        {R"({"animal_levels": [{"damage": 1e400, "hp": 1}]})",
         f + "animal_levels[0].damage: 1e400 is outside -1.8e308..1.8e308 (byte 35)"},
        {"{}", f + "animal_levels: missing"},
        {Stats(Rows(10), Rows(11)), f + "animal_levels: 10 rows, expected 11"},
        {Stats(Rows(11), Rows(12)), f + "human_levels: 12 rows, expected 11"},
        {Stats("5", Rows(11)), f + "animal_levels: 5 is not a list"},
        {Stats(Rows(11), Rows(11, 4, R"({"damage":10,"hp":-5})")),
         f + "human_levels[4].hp: -5 is outside 1..2147483647"},
        {Stats(Rows(11, 7, R"({"damage":10,"hp":3000000000})"), Rows(11)),
         f + "animal_levels[7].hp: 3000000000 is outside 1..2147483647"},
        {Stats(Rows(11, 0, R"({"damage":"10","hp":100})"), Rows(11)),
         f + "animal_levels[0].damage: \"10\" is not an integer"},
        {Stats(Rows(11, 0, R"({"damage":0,"hp":100})"), Rows(11)),
         f + "animal_levels[0].damage: 0 is outside 1..2147483647"},
        {Stats(Rows(11, 2, R"({"damage":10})"), Rows(11)), f + "animal_levels[2].hp: missing"},
        {Stats(Rows(11, 3, "7"), Rows(11)), f + "animal_levels[3]: 7 is not an object"},
        // A repeated key would silently take one of its values.
        {Stats(Rows(11, 5, R"({"damage":10,"hp":100,"damage":99})"), Rows(11)),
         f + "animal_levels[5]: the key \"damage\" appears twice"},
        {R"({"animal_levels":[],"human_levels":[],"animal_levels":[]})",
         f + "the top-level object: the key \"animal_levels\" appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so that a message left by the case before cannot satisfy this one.
        AnimalLevelData stats;
        std::string error;
        EXPECT_FALSE(ContentLoader::ParseStats(c.text, "content/stats.json", stats, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(ContentLoader, EachBadLevelFileNamesTheFileRowAndField) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string f = "content/levels.json: ";
    // Indexes in the messages count from 0, so levels[49] is the last of the 50, and evolution
    // 0..10 covers e1 to e11. Where a level has two faults the order of checks matters: a repeated
    // key or a bad name is reported ahead of the empty enemy list beside it.
    const Case cases[] = {
        {Levels(50, 12, Enemies(5, 3, R"({"animal_type":0,"evolution":11})")),
         f + "levels[12].enemies[3].evolution: 11 is outside 0..10"},
        {Levels(50, 0, Enemies(1, 0, R"({"animal_type":2,"evolution":0})")),
         f + "levels[0].enemies[0].animal_type: 2 is outside 0..1"},
        {Levels(50, 9, Enemies(2, 1, R"({"animal_type":0,"evolution":-1})")),
         f + "levels[9].enemies[1].evolution: -1 is outside 0..10"},
        {Levels(50, 9, Enemies(2, 1, R"({"animal_type":0,"evolution":1.0})")),
         f + "levels[9].enemies[1].evolution: 1.0 is not an integer"},
        {Levels(50, 9, Enemies(2, 0, R"({"evolution":1})")),
         f + "levels[9].enemies[0].animal_type: missing"},
        {Levels(50, 7, Enemies(16)), f + "levels[7].enemies: 16 enemies, expected 1..15"},
        {Levels(50, 7, Enemies(0)), f + "levels[7].enemies: 0 enemies, expected 1..15"},
        {Levels(50, 3, R"({"enemies":[]})"), f + "levels[3].name: missing"},
        {Levels(50, 3, R"({"name":5,"enemies":[]})"), f + "levels[3].name: 5 is not a string"},
        {Levels(50, 49, R"({"name":"L"})"), f + "levels[49].enemies: missing"},
        {Levels(49), f + "levels: 49 levels, expected 50"},
        {Levels(51), f + "levels: 51 levels, expected 50"},
        {R"({"levels":{}})", f + "levels: {} is not a list"},
        {R"({"level":[]})", f + "levels: missing"},
        {Levels(50, 0, Enemies(1, 0, R"({"animal_type":0,"evolution":0,"evolution":9})")),
         f + "levels[0].enemies[0]: the key \"evolution\" appears twice"},
        {Levels(50, 4, R"({"name":"L","enemies":[],"name":"M","enemies":[]})"),
         f + "levels[4]: the key \"name\" appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LevelData levels;
        std::string error;
        EXPECT_FALSE(ContentLoader::ParseLevels(c.text, "content/levels.json", levels, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(ContentLoader, AMissingFileIsNamed) {
    GameContent content;
    std::string error;
    EXPECT_FALSE(ContentLoader::Load("/nonexistent/content", content, error));
    // Neither file exists, and the message names stats.json, so that one is read first. The words
    // in brackets are the system's own text for the error.
    EXPECT_EQ(error, "/nonexistent/content/stats.json: cannot be read (No such file or directory)");
}

TEST(ContentLoader, AFolderInPlaceOfAFileIsCalledAFolder) {
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "mf_content_folder_test";
    // Clears what an interrupted run may have left under this fixed name.
    std::filesystem::remove_all(folder);
    // Makes the outer folder and, inside it, a folder bearing the file's name.
    std::filesystem::create_directories(folder / "stats.json");
    GameContent content;
    std::string error;
    EXPECT_FALSE(ContentLoader::Load(folder.string(), content, error));
    EXPECT_EQ(error, (folder / "stats.json").string() + ": is a folder, not a file");
    // Reached even when a check above fails, since EXPECT, unlike ASSERT, does not leave the test.
    std::filesystem::remove_all(folder);
}

// Whatever a careless or hostile user puts in place of a content file is refused at once with
// its path and the reason: nothing waits on a pipe or reads a device without end. Each load
// runs in a child process with a few seconds to live, so a regression fails instead of hanging.
TEST(ContentLoader, AnythingButARegularFileWithinTheBoundIsRefusedAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process, which node's WebAssembly has not";
#else
    namespace fs = std::filesystem;
    // The size case below captures this by reference, so it has to outlive the table of cases.
    const std::string stats_text = ReadShipped("stats.json");
    struct Case {
        const char* name;
        // Puts the unwanted thing at the given path, which must still be free: making a pipe or a
        // link fails where something already exists.
        std::function<void(const std::string& path)> make;
        std::string why;
    };
    const std::string too_large =
        ": is larger than 1048576 bytes, the most a content file may hold";
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         ": is a pipe (FIFO), not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         ": is a device, not a regular file"},
        {"a link to /dev/null",
         [](const std::string& path) { fs::create_symlink("/dev/null", path); },
         ": is a device, not a regular file"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         ": is a folder, not a file"},
        {"a link to a folder", [](const std::string& path) { fs::create_symlink("/", path); },
         ": is a folder, not a file"},
        {"one byte past the bound",
         [&](const std::string& path) {
             // Pads with spaces to 1048577 bytes. JSON allows trailing blanks, so as stats.json
             // the file is wrong in its size alone.
             WriteFile(path, stats_text + std::string((1u << 20) + 1 - stats_text.size(), ' '));
         },
         too_large},
        {"100 MB of numbers",
         [](const std::string& path) {
             std::string numbers;
             // Each number and its comma take 11 bytes, so the block is 1.1 MB, and the 95 copies
             // written below come to about 104.5 MB. Writing it in blocks avoids holding the whole
             // file in memory.
             for (int i = 0; i < 100000; ++i) numbers += "1234567890,";
             std::ofstream out(path, std::ios::binary);
             out << "{\"animal_levels\":[";
             for (int i = 0; i < 95; ++i) out << numbers;
             // The last 0 follows the trailing comma and keeps the text valid JSON, so a syntax
             // error is no reason to refuse it.
             out << "0]}";
         },
         too_large},
    };
    for (const Case& c : cases) {
        // Each case is tried in both places. With levels.json spoilt, the load has to get through
        // a sound stats.json first, so the second read is shown to have the same guard.
        for (const char* spoilt : {"stats.json", "levels.json"}) {
            SCOPED_TRACE(std::string(c.name) + " as " + spoilt);
            // A new folder for each try leaves the spoilt path free for make; the loop below fills
            // in only the other file.
            test::TempFolder folder;
            for (const char* name : {"stats.json", "levels.json"})
                if (std::string(name) != spoilt) WriteFile(folder.File(name), ReadShipped(name));
            const std::string path = folder.File(spoilt);
            c.make(path);
            // The text the child returns comes back as result.said. A load that wrongly succeeds
            // says "loaded", which matches no expected reason.
            const test::ChildResult result = test::RunBounded([&] {
                GameContent content;
                std::string error;
                return ContentLoader::Load(folder.path(), content, error) ? "loaded" : error;
            });
            EXPECT_FALSE(result.timed_out()) << "the load hung";
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.said, path + c.why);
        }
    }
#endif
}

// Together with the case one byte longer above, this pins the bound as inclusive: 1048576 bytes
// load and 1048577 do not.
TEST(ContentLoader, AFileOfExactlyTheBoundLoads) {
    test::TempFolder folder;
    const std::string stats_text = ReadShipped("stats.json");
    WriteFile(folder.File("stats.json"),
              stats_text + std::string((1u << 20) - stats_text.size(), ' '));
    WriteFile(folder.File("levels.json"), ReadShipped("levels.json"));
    GameContent content;
    std::string error;
    EXPECT_TRUE(ContentLoader::Load(folder.path(), content, error)) << error;
}

// The shipped tables: complete, within the field, and fair in the ways the game relies on.
class ShippedContent : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests below can take
        // the tables as loaded.
        ASSERT_TRUE(ContentLoader::Load(MF_CONTENT_DIR, content_, error)) << error;
    }
    GameContent content_;
};

// Merging never weakens: each tier outdoes the one below. Up to e7, where the bonus units
// come in and most merging is done, a merged unit also outdoes the two it came from; above
// it the tiers grow slowly, so that the hit rewards (damage x both tier counters) stay
// within what a balance holds and a board built under the price rule can face an e11.
TEST_F(ShippedContent, AMergedUnitIsStrongerAndUpToE7WorthMoreThanTheTwoItCameFrom) {
    // Row index of e7, as rows count from 0.
    constexpr std::size_t kE7 = 6;
    for (const auto* rows : {&content_.stats.animal_levels, &content_.stats.human_levels}) {
        // Row i is the tier being merged and row i + 1 the result. Adding on the left, rather than
        // subtracting from the unsigned size, keeps an empty table from wrapping. The reward limit
        // below looks only at row i + 1; row 0 is covered because it must be smaller than row 1.
        for (std::size_t i = 0; i + 1 < rows->size(); ++i) {
            SCOPED_TRACE(i);
            // The factor depends on the merged tier: at i = 5 the result is e7 and must beat twice
            // e6, while at i = 6 it is e8 and need only beat e7. The 64-bit type keeps the
            // doubling from overflowing. With the factor of 121 below, the largest damage that
            // passes is 17747798.
            const int64_t doubled = i + 1 <= kE7 ? 2 : 1;
            EXPECT_GT((*rows)[i + 1].hp, doubled * (*rows)[i].hp);
            EXPECT_GT((*rows)[i + 1].damage, doubled * (*rows)[i].damage);
            // The hit reward multiplies damage by both tier counters (at most 11 each).
            EXPECT_LE(int64_t{(*rows)[i + 1].damage} * 11 * 11,
                      std::numeric_limits<int32_t>::max());
        }
    }
}

// Walks the levels in order, comparing each line-up with the tier schedule and, late in the game,
// with the level before it.
TEST_F(ShippedContent, TiersArriveOnScheduleWithinTheBoardAndTheLastLevelsKeepChanging) {
    // Level numbers at which a new enemy tier shows on the level's progress strip.
    const int new_enemy_levels[] = {1, 2, 6, 10, 12, 14, 16, 18, 20, 22, 23};
    // Lives outside the loop to carry the previous level's line-up into the next pass.
    std::vector<std::pair<int, int>> before;
    for (std::size_t i = 0; i < content_.level_data.levels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i + 1);
        int n = static_cast<int>(i) + 1;
        // Counts the tiers that have arrived by level n, less one to make an index. For level 12
        // the entries 1, 2, 6, 10 and 12 qualify, so 5 - 1 = 4, which is e5. From level 23 on it
        // stays at 10.
        int newest =
            static_cast<int>(std::count_if(std::begin(new_enemy_levels), std::end(new_enemy_levels),
                                           [n](int l) { return l <= n; })) -
            1;
        int top = 0;
        std::vector<std::pair<int, int>> line_up;
        for (const enemy_data& enemy : content_.level_data.levels[i].enemies) {
            ASSERT_TRUE(content_.stats.getData(enemy.animal_type, enemy.evolution).has_value());
            top = std::max(top, static_cast<int>(enemy.evolution));
            line_up.emplace_back(static_cast<int>(enemy.animal_type),
                                 static_cast<int>(enemy.evolution));
        }
        // Equality works both ways: a tier that comes too early fails just as one that is late.
        EXPECT_EQ(top, newest) << "the newest tier of the strip should be on the field";
        // A 15-cell board holds about 11 units of the top tier and a tail of lower ones.
        EXPECT_LE(std::count_if(line_up.begin(), line_up.end(),
                                [top](const auto& e) { return e.second == top; }),
                  11);
        EXPECT_LE(line_up.size(), 15u);
        // Sorted so that the same units listed in another order still count as the same fight.
        std::sort(line_up.begin(), line_up.end());
        // After level 23 no new tier arrives to tell levels apart, so the line-ups themselves must
        // differ. The first comparison is level 24 against level 23.
        if (n > 23) {
            EXPECT_NE(line_up, before) << "the same fight as the level before";
        }
        // Stored on each pass, not only past level 23, so that level 24 has something to be
        // compared with.
        before = line_up;
    }
}

}  // namespace
}  // namespace mf
