#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace mf {
namespace {

namespace fs = std::filesystem;

struct SimRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

SimRun Sim(const std::string& arguments) {
    SimRun run;
    std::string command = std::string(MF_SIM_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SimStartUp : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mf_sim_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
};

TEST_F(SimStartUp, AFreshDataFolderGetsAProfileAndSetValuesPrint) {
    std::string data = "--data-dir " + folder_ + "/data";
    EXPECT_EQ(Sim(data + " --frames 2").status, 0);
    EXPECT_TRUE(fs::exists(folder_ + "/data/profile.db"));
    EXPECT_EQ(Sim(data + " profile set coin 75").status, 0);
    EXPECT_EQ(Sim(data + " profile set current_team '{\"positions\":[]}'").status, 0);
    SimRun shown = Sim(data + " profile");
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find(R"({"coin":75,"level_unlock":0,"animal_level":1,)"),
              std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find(R"("current_team":"{\"positions\":[]}")"), std::string::npos);
    EXPECT_EQ(Sim(data + " profile set coin ten").status, 2);
    EXPECT_EQ(Sim(data + " profile set no_such_key 1").status, 2);
}

TEST_F(SimStartUp, BadContentStopsWithItsMessageBeforeTheProfileIsTouched) {
    std::string fixture = std::string(MF_FIXTURES_DIR) + "/content_bad_level";
    SimRun run =
        Sim("--data-dir " + folder_ + "/data --content-dir " + fixture + " profile set coin 5");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "mergefield-sim: " + fixture +
                              "/levels.json: levels[12].enemies[3].evolution: 11 is outside "
                              "0..10\n");
    EXPECT_FALSE(fs::exists(folder_ + "/data"));
    EXPECT_EQ(Sim("--content-dir " + folder_ + "/none").status, 2);
}

// Each content file broken in a copy of the shipped content: start-up stops with status 2 and
// one message naming the file, before the data folder is made.
TEST_F(SimStartUp, EachBadContentFileStopsWithOneMessageNamingIt) {
    struct Case {
        const char* file;
        const char* shipped;  // text replaced in the file; empty: the file becomes a folder
        const char* broken;
        const char* message;
    };
    const Case cases[] = {
        {"layout.json", R"("body_scale": 0.8)", R"("body_scale": 0)",
         "units.body_scale: 0 is outside (0, 10]"},
        {"layout.json", R"("reference_resolution": [1080, 1920])",
         R"("reference_resolution": [0, 1920])", "reference_resolution[0]: 0 is not above 0"},
        {"sounds/clips.txt", "\nmerge 0.50\n", "\n", "\"merge\" is missing: the game plays it"},
        {"stats.json", "", "", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path content = fs::path(folder_) / "content";
        fs::remove_all(content);
        fs::copy(MF_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path file = content / c.file;
        if (*c.shipped == '\0') {
            fs::remove(file);
            fs::create_directory(file);
        } else {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            const std::size_t at = text.find(c.shipped);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::string_view(c.shipped).size(), c.broken);
            std::ofstream(file, std::ios::trunc) << text;
        }
        SimRun run = Sim("--data-dir " + folder_ + "/data --content-dir " + content.string() +
                         " --frames 5");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "mergefield-sim: " + file.string() + ": " + c.message + "\n");
        EXPECT_FALSE(fs::exists(folder_ + "/data"));
    }
}

}  // namespace
}  // namespace mf
