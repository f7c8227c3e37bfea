// The theme reaches every screen: with each entry of theme.json set to a value of its own, every
// colour and font size the interface shows is one of the theme's, so no screen keeps a
// constant of its own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/image.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/support/fresh_process.h"

namespace mf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

auto Key(const Color& c) {
    return std::tuple(c.r, c.g, c.b, c.a);
}

// The shipped content with every theme entry made unique, and the values the theme holds.
class MarkedTheme : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mf_theme_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::copy(MF_CONTENT_DIR, folder_, fs::copy_options::recursive);
        std::ifstream in(folder_ / "theme.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Json theme = Json::parse(text.str());
        int i = 0;
        for (auto& [name, colour] : theme["colours"].items()) {
            ++i;
            colour = {i / 128.0, 0.125, 0.375, 1};
            colours_.insert(Key(Color{i / 128.0f, 0.125f, 0.375f, 1}));
        }
        // The share a button keeps at its bottom, unlike any colour's channel.
        theme["look"]["button_shade"] = 0.3;
        for (auto& [name, size] : theme["font_sizes"].items()) {
            size = 200 + ++i;
            font_sizes_.insert(static_cast<float>(200 + i));
        }
        std::ofstream(folder_ / "theme.json", std::ios::binary | std::ios::trunc) << theme.dump(2);
        std::string error;
        ASSERT_TRUE(SceneContent::Load(folder_.string(), content_, error)) << error;
    }
    void TearDown() override { fs::remove_all(folder_); }

    World& Boot(StartScene start) {
        test::FreshProcess();
        RegisterScenes(scenes_, start);
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = 1});
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&content_);
        host_->Boot(0);
        host_->StepFrames(3);
        return host_->world();
    }

    // Every image and text, shown or hidden, wears the theme's colours and sizes.
    void ExpectOnlyThemeValues(const World& world) {
        for (const Image* image : world.FindComponents<Image>(true)) {
            const std::string& name = image->object().name();
            // The map pictures are shades of one formula, the rows between the striped ones
            // clear: neither is a colour of the palette.
            if (name.starts_with("map_") || image->color.a == 0) continue;
            EXPECT_TRUE(colours_.contains(Key(image->color))) << name;
            // A frame is the theme's; a shade too, or the theme's share of a button's colour.
            if (image->outline.a > 0) {
                EXPECT_TRUE(colours_.contains(Key(image->outline))) << name;
            }
            const Color c = image->color;
            const float keep = content_.theme.look.button_shade;
            const Color button_shade{c.r * keep, c.g * keep, c.b * keep, c.a};
            if (image->shade.a > 0) {
                EXPECT_TRUE(colours_.contains(Key(image->shade)) || image->shade == button_shade)
                    << name;
            }
        }
        for (const Text* text : world.FindComponents<Text>(true)) {
            const std::string& name = text->object().name();
            EXPECT_TRUE(colours_.contains(Key(text->color))) << name;
            EXPECT_TRUE(font_sizes_.contains(text->font_size)) << name << " " << text->font_size;
        }
    }

    fs::path folder_;
    SceneContent content_;
    SceneRegistry scenes_;
    MemoryStore store_;
    std::unique_ptr<HeadlessHost> host_;
    std::set<std::tuple<float, float, float, float>> colours_;
    std::set<float> font_sizes_;
};

TEST_F(MarkedTheme, EveryScreenOfTheGameSceneWearsOnlyTheThemesValues) {
    World& world = Boot(StartScene::Game);
    ASSERT_NE(world.FindComponents<Text>(true).size(), 0u);
    ExpectOnlyThemeValues(world);
}

TEST_F(MarkedTheme, TheSplashAndItsLoaderWearOnlyTheThemesValues) {
    World& world = Boot(StartScene::Splash);
    ASSERT_NE(world.FindComponents<Text>(true).size(), 0u);
    ExpectOnlyThemeValues(world);
}

}  // namespace
}  // namespace mf
