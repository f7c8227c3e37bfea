/*
 * Breaks a private copy of the game's content one change at a time and checks the exact error the
 * loader gives. The fixture copies the content folder before each test and deletes it afterwards,
 * so the shipped files are never written. A typical test reads a shipped file, edits it as JSON or
 * as plain text, writes it back and loads the whole folder again, where an empty string stands for
 * success. Cases run in a loop within one copy, so each starts again from the shipped text or puts
 * back what it replaced.
 */
#include "scene/scene_content.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Binary mode keeps the bytes as they are, so line counts and text searches in the tests see the
// file unchanged. A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends. The load that
// follows therefore sees the complete text.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A copy of the shipped content in a temporary folder, for one test to break.
class ContentCopy : public testing::Test {
protected:
    // mkdtemp creates the folder and writes its unique name over the X characters in place, so
    // folder_ may take the pattern only after the call. The folder then exists already, and the
    // recursive copy puts the contents of the content folder straight into it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mf_content_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::copy(MF_CONTENT_DIR, folder_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Turns the result into one string to compare: empty for a successful load, otherwise the
    // error. The check that a failure has a message keeps a silent failure from being taken for a
    // success.
    std::string Load() {
        SceneContent content;
        std::string error;
        if (SceneContent::Load(folder_.string(), content, error)) return "";
        EXPECT_FALSE(error.empty());
        return error;
    }
    // Expected messages are built with this path, since an error starts with the full path of the
    // file at fault, not only its name.
    std::string Path(const std::string& file) const { return (folder_ / file).string(); }

    fs::path folder_;
};

TEST_F(ContentCopy, TheShippedContentLoads) {
    EXPECT_EQ(Load(), "");
}

// One change to the shipped layout.json: the value at `pointer` is replaced (or removed when
// `value` is discarded), and the load fails with `message` after the file's name.
struct LayoutCase {
    // A JSON pointer such as /cells/3/2, the third number of the fourth cell. The empty pointer
    // means the whole document.
    const char* pointer;
    Json value;
    const char* message;
};

// A discarded value cannot come from a JSON document, so it can mark removal without being
// mistaken for a replacement, as null could be.
const Json kRemove = Json(Json::value_t::discarded);

TEST_F(ContentCopy, EachBadLayoutNamesTheFileTheEntryAndTheField) {
    const Json shipped = Json::parse(ReadText(Path("layout.json")));
    Json same_cells = Json::array();
    // Fifteen cells on one point keep the count right, so only the overlap is wrong. Many pairs
    // clash, and the expected message names the first, cells 1 and 0.
    for (int i = 0; i < 15; ++i) same_cells.push_back({0, 0, 0});
    // Some rows pin down which check speaks first. 1e-50 is positive as a double but rounds to 0
    // as a float, so it is expected to be refused as not above 0. 1e39 exceeds the largest float,
    // about 3.4e38, and for body_scale that message is expected rather than the one about the
    // range (0, 10]. A wrong type or list length is reported for the entry, a bad number with its
    // index.
    const LayoutCase cases[] = {
        {"/cell_size/0", 0, "cell_size[0]: 0 is not above 0"},
        {"/cell_size/2", -2.0, "cell_size[2]: -2.0 is not above 0"},
        {"/cell_size", {2, 0.1}, "cell_size: expected a list of 3 numbers"},
        {"/ground/size/1", -0.2, "ground.size[1]: -0.2 is not above 0"},
        {"/gift/size/0", 1e-50, "gift.size[0]: 1e-50 is not above 0"},
        {"/camera/position/1", 1e39, "camera.position[1]: 1e+39 does not fit a float"},
        {"/camera/euler/0", -4e38, "camera.euler[0]: -4e+38 does not fit a float"},
        {"/cells/3/2", 3.5e38, "cells[3][2]: 3.5e+38 does not fit a float"},
        {"/slots/0/0", "left", "slots[0]: expected a list of 3 numbers"},
        {"/units/body_scale", 0, "units.body_scale: 0 is outside (0, 10]"},
        {"/units/body_scale", 1e39, "units.body_scale: 1e+39 does not fit a float"},
        {"/units/body_scale", 10.5, "units.body_scale: 10.5 is outside (0, 10]"},
        {"/units/body_scale", -0.8, "units.body_scale: -0.8 is outside (0, 10]"},
        {"/units/body_scale", kRemove, "units.body_scale: expected a number"},
        {"/units/scale_per_tier", -0.05, "units.scale_per_tier: -0.05 is outside [0, 1]"},
        {"/units/scale_per_tier", 2, "units.scale_per_tier: 2 is outside [0, 1]"},
        {"/units/hp_bar_height", 0, "units.hp_bar_height: 0 is outside (0, 10]"},
        {"/units/hp_bar_height", "2.2", "units.hp_bar_height: expected a number"},
        {"/reference_resolution/0", 0, "reference_resolution[0]: 0 is not above 0"},
        {"/reference_resolution/1", -1920, "reference_resolution[1]: -1920 is not above 0"},
        {"/ui/txt_level/anchor/0", 1.5, "ui.txt_level.anchor[0]: 1.5 is outside [0, 1]"},
        {"/ui/shop/anchor/1", -0.1, "ui.shop.anchor[1]: -0.1 is outside [0, 1]"},
        {"/ui/btn_start/size/0", 0, "ui.btn_start.size[0]: 0 is not above 0"},
        {"/ui/noti_popup/size/1", -120, "ui.noti_popup.size[1]: -120 is not above 0"},
        {"/ui/level_check/step/0", 1e40, "ui.level_check.step[0]: 1e+40 does not fit a float"},
        {"/ui/panel_money", 5, "ui.panel_money: expected an object of anchor, position and size"},
        {"/ui/txt_level", kRemove, "ui.txt_level: missing: the interface places it"},
        {"/ui/txt_all_positio_filled", kRemove,
         "ui.txt_all_positio_filled: missing: the interface places it"},
        {"/ui/noti_popup", kRemove, "ui.noti_popup: missing: the interface places it"},
        {"/ui", kRemove, "ui: expected an object of elements"},
        {"/cells", same_cells,
         "cells[1]: overlaps cells[0]: cells stand at least cell_size apart along x or z"},
        // 1.4 apart along x in a row 2 wide: the two footprints overlap.
        {"/cells/1",
         {-3.0, 0, -5.6},
         "cells[1]: overlaps cells[0]: cells stand at least cell_size apart along x or z"},
        {"/cells/14",
         {4.4, 0, -5.6},
         "cells[14]: overlaps cells[4]: cells stand at least cell_size apart along x or z"},
        {"/slots/9", {2.2, 0, 3.6}, "slots[9]: the same point as slots[8]"},
        {"/slots", {{0, 0, 0}}, "slots: expected 15 points"},
        {"/camera/field_of_view", 0, "camera.field_of_view: 0 is outside [1, 170]"},
        {"/camera/min_horizontal_fov", 200, "camera.min_horizontal_fov: 200 is outside [0, 170]"},
        {"/camera/field_of_view", "wide", "camera.field_of_view: expected a number"},
        {"", Json::array(), "the file must hold a JSON object {...}, not a list"},
        {"", 7, "the file must hold a JSON object {...}, not a number"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh copy for each case keeps the changes from adding up, so an error can come only
        // from the current row.
        Json layout = shipped;
        const Json::json_pointer at(c.pointer);
        // Removal goes through the parent, because a key can only be erased from the object that
        // holds it: for /ui/txt_level, txt_level is erased from ui. With the empty pointer the
        // assignment replaces the root itself.
        if (c.value.is_discarded())
            layout.at(at.parent_pointer()).erase(at.back());
        else
            layout[at] = c.value;
        WriteText(Path("layout.json"), layout.dump(2));
        EXPECT_EQ(Load(), Path("layout.json") + ": " + c.message);
    }
}

// The accepted side of the overlap limit. Cell i stands in column i % 5 of row i / 5, so cell 7 is
// at (4, 0, -2), exactly 2 from cell 6 at x = 2. A comparison that also refused equality would
// fail here.
TEST_F(ContentCopy, CellsWhoseEdgesTouchAreApartEnough) {
    Json layout = Json::parse(ReadText(Path("layout.json")));
    // Cells are 2 wide: 2 apart along x they touch without overlapping.
    for (int i = 0; i < 15; ++i) layout["cells"][i] = {2.0 * (i % 5), 0, -2.0 * (i / 5)};
    WriteText(Path("layout.json"), layout.dump(2));
    EXPECT_EQ(Load(), "");
}

TEST_F(ContentCopy, ANumberBeyondADoubleNamesItsField) {
    // The number is put in as text because a Json value cannot carry it: 1e400 overflows a double,
    // and an infinity would be dumped as null.
    std::string text = ReadText(Path("layout.json"));
    const std::string shipped = R"("body_scale": 0.8)";
    const std::size_t at = text.find(shipped);
    // The search needs the exact spelling in the shipped file. If that value or its spacing
    // changes, the test stops here instead of loading an unbroken file.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, shipped.size(), R"("body_scale": 1e400)");
    WriteText(Path("layout.json"), text);
    const std::string error = Load();
    // Only the start of the message is compared, because the byte offset that follows depends on
    // the rest of the shipped file.
    EXPECT_EQ(error.rfind(Path("layout.json") + ": units.body_scale: 1e400 is outside "
                                                "-1.8e308..1.8e308 (byte ",
                          0),
              0u)
        << error;
}

// One change to the shipped clips.txt: `remove` is taken out (a whole line, newline
// included) or `add` appended, and the load fails with `message` after the file's name.
TEST_F(ContentCopy, EachBadClipListNamesTheFileAndTheClip) {
    const std::string shipped = ReadText(Path("sounds/clips.txt"));
    auto line_of = [&](const std::string& name) {
        const std::size_t at = shipped.find("\n" + name + " ");
        EXPECT_NE(at, std::string::npos) << name;
        std::size_t line = 1;
        for (std::size_t i = 0; i <= at; ++i) line += shipped[i] == '\n';
        return std::to_string(line);
    };
    const std::size_t last_line =
        static_cast<std::size_t>(std::count(shipped.begin(), shipped.end(), '\n'));
    struct Case {
        std::string remove;
        std::string add;
        std::string message;
    };
    // In each row one of remove and add is empty. Repeating merge with 0.50 shows that a second
    // entry is refused by name, and merge without a length must be reported as malformed although
    // the name is also a repeat.
    const Case cases[] = {
        {"merge", "", "\"merge\" is missing: the game plays it"},
        {"click", "", "\"click\" is missing: the game plays it"},
        {"animal_dies_e11", "", "\"animal_dies_e11\" is missing: the game plays it"},
        {"human_dies", "", "\"human_dies\" is missing: the game plays it"},
        {"", "merge 0.50\n",
         "line " + std::to_string(last_line + 1) + ": \"merge\" is listed twice (first on line " +
             line_of("merge") + ")"},
        {"", "win 2\n",
         "line " + std::to_string(last_line + 1) + ": \"win\" is listed twice (first on line " +
             line_of("win") + ")"},
        {"", "merge\n",
         "line " + std::to_string(last_line + 1) +
             ": expected a clip name and a length in seconds above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string text = shipped;
        if (!c.remove.empty()) {
            // The newline before the name stays and the one ending the line goes. With at = 10 and
            // the line's end at 21, 11 characters are erased from 11, newline included, so no
            // blank line is left behind.
            const std::size_t at = text.find("\n" + c.remove + " ");
            ASSERT_NE(at, std::string::npos);
            text.erase(at + 1, text.find('\n', at + 1) - at);
        }
        WriteText(Path("sounds/clips.txt"), text + c.add);
        EXPECT_EQ(Load(), Path("sounds/clips.txt") + ": " + c.message);
    }
}

// Parses the theme text directly, without loading the other content files, so a failure here
// points at the theme alone.
TEST(Theme, TheShippedThemeParses) {
    const std::string file = std::string(MF_CONTENT_DIR) + "/theme.json";
    Theme theme;
    std::string error;
    EXPECT_TRUE(Theme::Parse(ReadText(file), file, theme, error)) << error;
    EXPECT_EQ(error, "");
}

// One change to the shipped theme.json, as for the layout: the value at `pointer` is
// replaced (or removed), and the load fails with `message` after the file's name.
TEST_F(ContentCopy, EachBadThemeNamesTheFileAndTheField) {
    const Json shipped = Json::parse(ReadText(Path("theme.json")));
    // The limits are tried from just outside: 961 is refused where (0, 960] still allows 960, and
    // 0 is refused because that end is open. A colour with a string among its channels is reported
    // as a whole, without an index.
    const LayoutCase cases[] = {
        {"/colours/panel/3", 1.5, "colours.panel[3]: 1.5 is outside [0, 1]"},
        {"/colours/dim/0", -0.1, "colours.dim[0]: -0.1 is outside [0, 1]"},
        {"/colours/end_panel", {0.1, 0.2, 0.3}, "colours.end_panel: expected a list of 4 numbers"},
        {"/colours/row/1", "1", "colours.row: expected a list of 4 numbers"},
        {"/colours/text", "white", "colours.text: expected a list of 4 numbers"},
        // The last entry of the table, so that a table cut short would be caught.
        {"/colours/hand_cuff", kRemove, "colours.hand_cuff: expected a list of 4 numbers"},
        {"/colours", kRemove, "colours: expected an object of colours"},
        {"/colours", Json::array(), "colours: expected an object of colours"},
        {"/font_sizes/fight", 0, "font_sizes.fight: 0 is outside (0, 960]"},
        {"/font_sizes/screen_title", 961, "font_sizes.screen_title: 961 is outside (0, 960]"},
        {"/font_sizes/outcome", 1e39, "font_sizes.outcome: 1e+39 does not fit a float"},
        {"/font_sizes/price", "40", "font_sizes.price: expected a number"},
        {"/font_sizes/loading", kRemove, "font_sizes.loading: expected a number"},
        {"/font_sizes", 44, "font_sizes: expected an object of font sizes"},
        {"/sizes/screen_cover/0", 0, "sizes.screen_cover[0]: 0 is not above 0"},
        {"/sizes/bonus_bar/1", -90, "sizes.bonus_bar[1]: -90 is not above 0"},
        {"/sizes/caption_shadow_offset/1", -4e38,
         "sizes.caption_shadow_offset[1]: -4e+38 does not fit a float"},
        {"/sizes/tutorial_cover", kRemove, "sizes.tutorial_cover: expected a list of 2 numbers"},
        {"/sizes", kRemove, "sizes: expected an object of sizes"},
        {"", Json::array(), "the file must hold a JSON object {...}, not a list"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.message);
        Json theme = shipped;
        const Json::json_pointer at(c.pointer);
        if (c.value.is_discarded())
            theme.at(at.parent_pointer()).erase(at.back());
        else
            theme[at] = c.value;
        WriteText(Path("theme.json"), theme.dump(2));
        EXPECT_EQ(Load(), Path("theme.json") + ": " + c.message);
    }
    // A shadow may fall any way: a negative offset is no error.
    Json theme = shipped;
    // Starts from the shipped theme again, not from the last broken case, so this offset is the
    // only difference and the load must succeed.
    theme["sizes"]["caption_shadow_offset"] = {-3, 3};
    WriteText(Path("theme.json"), theme.dump(2));
    EXPECT_EQ(Load(), "");
    // The same folder has just loaded, so the missing theme is the only possible cause of the
    // error. The text in brackets is the system's own wording for a missing file.
    fs::remove(Path("theme.json"));
    EXPECT_EQ(Load(), Path("theme.json") + ": cannot be read (No such file or directory)");
}

TEST_F(ContentCopy, AFolderInPlaceOfAnyContentFileIsCalledAFolder) {
    for (const char* file :
         {"stats.json", "levels.json", "layout.json", "theme.json", "sounds/clips.txt"}) {
        SCOPED_TRACE(file);
        // The text is kept in memory so the file can be put back before the next name is tried;
        // otherwise the error could name an earlier folder.
        const std::string kept = ReadText(Path(file));
        fs::remove(Path(file));
        fs::create_directory(Path(file));
        EXPECT_EQ(Load(), Path(file) + ": is a folder, not a file");
        // The folder has to go first, since a stream cannot open a path that is a directory for
        // writing. It was created empty, so a plain remove is enough.
        fs::remove(Path(file));
        WriteText(Path(file), kept);
    }
    // A clean load at the end proves that each file was restored, and so that each error in the
    // loop came from its own folder.
    EXPECT_EQ(Load(), "");
}

}  // namespace
}  // namespace mf
