/*
 * Checks how a popup opens, closes and builds its contents, in a scene whose screen starts
 * inactive. The first fixture follows the inner object's scale and the sounds played through Show
 * and Hide. The second gives the popup a builder and opens it in two ways, to check that both run
 * it once. A counting component on the built rows records their steps, and a shared pointer's use
 * count tells when the builder is released.
 */
#include "screens/popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "tests/support/sound_scene.h"

namespace mf {
namespace {

class PopupOpening : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register(0, "popup", [](World& world) {
            test::MakeSoundControl(world, 2);
            SceneObject& root = world.CreateObject("SettingPopup");
            auto& popup = root.AddComponent<Popup>();
            popup.main = world.CreateObject("main", &root);
            // The screen starts closed, so the lookup after Boot passes true to find inactive
            // objects as well.
            root.SetActive(false);
        });
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        host.StepFrame();
        popup = host.world().FindComponent<Popup>(true);
        ASSERT_NE(popup, nullptr);
    }

    float main_scale() const { return popup->main->transform().local_scale().x; }
    // Counts every sound played, whatever the clip, so the tests rely on Show and Hide being the
    // only sources.
    std::size_t clicks() const { return host.audio().played().size(); }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    Popup* popup = nullptr;
};

TEST_F(PopupOpening, PopsFromAFifthToFullSizeInAFifthOfASecond) {
    popup->Show();
    EXPECT_TRUE(popup->visible());
    EXPECT_FLOAT_EQ(main_scale(), 0.2f);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(host.audio().played()[0].clip, "click");
    EXPECT_FLOAT_EQ(host.audio().played()[0].volume, 0.7f);

    host.StepSeconds(0.1);  // halfway, OutQuad: 0.75 of the way
    // At half the time OutQuad gives 1 - 0.5 * 0.5 = 0.75, so the expected scale is 0.2 + 0.6 =
    // 0.8.
    EXPECT_NEAR(main_scale(), 0.2f + 0.8f * 0.75f, 0.01f);
    host.StepSeconds(0.1);
    EXPECT_NEAR(main_scale(), 1, 1e-4f);
    Vec3 scale = popup->main->transform().local_scale();
    EXPECT_FLOAT_EQ(scale.y, scale.x);
    EXPECT_FLOAT_EQ(scale.z, scale.x);
}

TEST_F(PopupOpening, ShowingAnOpenPopupRestartsThePop) {
    popup->Show(PopupData{true});
    host.StepSeconds(0.3);
    // The first pop was over after 0.2 seconds. Show without a Hide in between puts the scale back
    // to 0.2 at once and clicks again, whatever kind of data it carries.
    popup->Show(PopupData{int32_t{3}});
    EXPECT_FLOAT_EQ(main_scale(), 0.2f);
    EXPECT_EQ(clicks(), 2u);
    host.StepSeconds(0.2);
    EXPECT_NEAR(main_scale(), 1, 1e-4f);
}

TEST_F(PopupOpening, HidingClicksEvenWhenAlreadyHidden) {
    popup->Hide();
    EXPECT_FALSE(popup->visible());
    EXPECT_EQ(clicks(), 1u);
    popup->Show();
    popup->Hide();
    EXPECT_FALSE(popup->visible());
    // One click for the Hide that had nothing to hide, then one each for Show and Hide.
    EXPECT_EQ(clicks(), 3u);
}

// A part of a screen's contents: counts its creation steps and activations, and how many
// rows stood beside its own at its creation step.
class Part : public Component {
public:
    int created = 0;
    int activated = 0;
    std::size_t rows_at_creation = 0;

protected:
    void OnCreate() override {
        ++created;
        // Counted through the parent, so the first row sees 2 only if the second was added before
        // any creation step ran.
        rows_at_creation = object().parent()->child_count();
    }
    void OnActivate() override { ++activated; }
};

// A screen whose contents are built at its first opening, however it is opened.
class PopupBuiltLater : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        scenes.Register(0, "popup", [this](World& world) {
            test::MakeSoundControl(world, 2);
            SceneObject& root = world.CreateObject("SettingPopup");
            auto& popup = root.AddComponent<Popup>();
            popup.main = world.CreateObject("main", &root);
            // The builder holds its own copy of the shared pointer, so the use count shows whether
            // a builder is still alive. The copy is made when the scene is built, not when it is
            // registered.
            popup.build_later = [this, held = held](Popup& screen) {
                ++builds;
                for (const char* name : {"row_1", "row_2"})
                    screen.world().CreateObject(name, screen.main.get()).AddComponent<Part>();
            };
            root.SetActive(false);
        });
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        host.StepFrame();
        popup = host.world().FindComponent<Popup>(true);
        ASSERT_NE(popup, nullptr);
    }

    void Open() {
        // The parameter picks the way in; activating the object directly shows that building does
        // not depend on Show.
        if (GetParam())
            popup->Show();
        else
            popup->object().SetActive(true);
    }

    std::size_t rows() const { return popup->main->child_count(); }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    Popup* popup = nullptr;
    int builds = 0;
    std::shared_ptr<int> held = std::make_shared<int>(0);
};

TEST_P(PopupBuiltLater, BuildsItsContentsAtTheFirstOpeningAndOnlyThen) {
    host.StepFrames(3);
    EXPECT_EQ(builds, 0) << "a screen never opened costs nothing";
    EXPECT_EQ(rows(), 0u);
    Open();
    // No frame is stepped after Open: the contents must stand when the call returns.
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(rows(), 2u);
    for (std::size_t i = 0; i < rows(); ++i) {
        SceneObject& row = popup->main->child(i);
        EXPECT_TRUE(row.active_in_hierarchy());
        const Part* part = row.GetComponent<Part>();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->created, 1);
        EXPECT_EQ(part->activated, 1);
        EXPECT_EQ(part->rows_at_creation, 2u) << "the contents are whole before their steps run";
    }
    popup->Hide();
    host.StepFrames(2);
    Open();
    EXPECT_EQ(builds, 1) << "opened again, the screen keeps what it built";
    EXPECT_EQ(rows(), 2u);
    // The kept rows go off and on with the screen, so reopening adds a second activation.
    EXPECT_EQ(popup->main->child(0).GetComponent<Part>()->activated, 2);
    EXPECT_FALSE(popup->build_later) << "the builder and what it holds are let go once run";
}

TEST_P(PopupBuiltLater, AScreenNeverOpenedLetsGoOfItsBuilderWithTheScene) {
    // One reference is the fixture's, the other the waiting builder's.
    EXPECT_EQ(held.use_count(), 2);
    host.world().LoadScene(0);
    host.StepFrame();
    EXPECT_EQ(builds, 0);
    // The unloaded scene's builder is gone; the new scene's holds its own copy.
    EXPECT_EQ(held.use_count(), 2);
    // The old pointer belonged to the unloaded scene, so the popup is looked up afresh.
    popup = host.world().FindComponent<Popup>(true);
    ASSERT_NE(popup, nullptr);
    Open();
    EXPECT_EQ(builds, 1);
    // Running the builder drops it, which leaves only the fixture's reference.
    EXPECT_EQ(held.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(OpenedByShowOrByActivation, PopupBuiltLater, ::testing::Bool());

}  // namespace
}  // namespace mf
