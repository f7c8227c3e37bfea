/*
 * Checks how several kinds of singleton are found, kept or dropped, on a two-scene world that the
 * fixture boots afresh for each of its tests. SceneData, UIManager and the popups are asked for
 * through a world, Keeper through a static member, and Counter through a call that makes it. What
 * is known as the instance can outlive a test's world, so a test that needs none known loads a
 * scene first. Frames advance only by Step, and checks on removal or loading come after one.
 */
#include <gtest/gtest.h>

#include "framework/scene_data.h"
#include "framework/singleton.h"
#include "framework/singleton_behaviour.h"
#include "framework/ui_manager.h"
#include "platform/rect_transform.h"
#include "platform/scene_registry.h"
#include "platform/world.h"
#include "screens/popup_singleton.h"
#include "tests/support/resource_table.h"

namespace mf {
namespace {

class Keeper final : public SingletonDontDestroy<Keeper> {};

class Counter final : public Singleton<Counter> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

// Two popups made from resources, one tagged to stay across scene loads.
class StayingPopup final : public BasePopup<StayingPopup> {
public:
    static constexpr ContDestroyOnloadAttribute kContDestroyOnload{true};
};
class SceneTaggedOff final : public BasePopup<SceneTaggedOff> {
public:
    static constexpr ContDestroyOnloadAttribute kContDestroyOnload{};
};
class PlainPopup final : public BasePopup<PlainPopup> {};

// The popup is built by hand: the root, then "main" under it, then "close" under that. Show scales
// main and the close button shuts the popup, so both references must be filled in here for the
// opening test to work.
template <class T>
Template PopupResource() {
    return Template{"popup", [](SceneObject& root) {
                        root.AddComponent<RectTransform>();
                        SceneObject& panel = root.world().CreateObject("main", &root);
                        auto& popup = root.AddComponent<T>();
                        popup.main = panel;
                        SceneObject& close = root.world().CreateObject("close", &panel);
                        popup.btnClose = close.AddComponent<ButtonEffectLogic>();
                    }};
}

class SingletonTest : public ::testing::Test {
protected:
    SingletonTest() {
        scenes.Register(0, "a", [](World&) {});
        scenes.Register(1, "b", [](World&) {});
        // The keys are built with TypeName because these popup classes sit in an unnamed
        // namespace, whose spelling in a type's name varies by compiler.
        resources.Add("Popup/" + TypeName<StayingPopup>(), PopupResource<StayingPopup>());
        resources.Add("Popup/" + TypeName<SceneTaggedOff>(), PopupResource<SceneTaggedOff>());
        resources.Add("Popup/" + TypeName<PlainPopup>(), PopupResource<PlainPopup>());
        world.services().Provide<Resources>(&resources);
        world.BootScene(0);
    }
    SceneRegistry scenes;
    ResourceTable resources;
    // The world holds pointers to the two members above, so it is declared last and destroyed
    // first. It is built while the registry is still empty; the constructor body fills that before
    // booting scene 0.
    World world{&scenes};
};

TEST_F(SingletonTest, ASecondLoaderRemovesItselfOnceTheFirstWasAskedFor) {
    SceneData& first = world.CreateObject("first").AddComponent<SceneData>();
    // Asking here makes the first loader the known one; without this call both would stay, as the
    // next test shows.
    ASSERT_EQ(SceneData::Instance(world), &first);
    world.CreateObject("second").AddComponent<SceneData>();
    world.Step(0.02f);
    EXPECT_EQ(world.FindComponents<SceneData>().size(), 1u);
    EXPECT_EQ(SceneData::Instance(world), &first);
}

TEST_F(SingletonTest, UnaskedTwoLoadersBothStayAndTheFirstAskFindsOne) {
    // A scene load lets go of whichever loader an earlier test left known.
    world.LoadScene(1);
    world.Step(0.02f);
    SceneData& first = world.CreateObject("first").AddComponent<SceneData>();
    world.CreateObject("second").AddComponent<SceneData>();
    world.Step(0.02f);
    EXPECT_EQ(world.FindComponents<SceneData>().size(), 2u);
    EXPECT_EQ(SceneData::Instance(world), &first);
}

TEST_F(SingletonTest, TheKnownOneReadsEmptyAfterASceneLoadAndIsSearchedForAgain) {
    world.CreateObject("root").AddComponent<UIManager>();
    ASSERT_NE(UIManager::Instance(world), nullptr);
    world.LoadScene(1);
    world.Step(0.02f);
    EXPECT_EQ(UIManager::Instance(world), nullptr);
    UIManager& next = world.CreateObject("next").AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Instance(world), &next);
}

TEST_F(SingletonTest, TheFirstKeeperStaysAcrossLoadsAndLaterOnesGo) {
    Keeper& first = world.CreateObject("first").AddComponent<Keeper>();
    world.CreateObject("second").AddComponent<Keeper>();
    world.LoadScene(1);
    world.Step(0.02f);
    world.CreateObject("third").AddComponent<Keeper>();
    world.Step(0.02f);
    EXPECT_EQ(Keeper::Instance.get(), &first);
    EXPECT_EQ(world.FindComponents<Keeper>().size(), 1u);
}

TEST_F(SingletonTest, APlainSingletonIsMadeOnceAndInitialisedOnce) {
    Counter& counter = Counter::Instance();
    EXPECT_EQ(&Counter::Instance(), &counter);
    // Instance has been called twice by now, so a count of 1 also shows that the second call did
    // not run Init again.
    EXPECT_EQ(counter.inits, 1);
}

TEST(TypeName, IsTheFullNameOfTheClass) {
    EXPECT_EQ(TypeName<SceneData>(), "mf::SceneData");
}

TEST_F(SingletonTest, PopupsGoUnderTheRootTheirTagAsksFor) {
    UIManager& scene_root = world.CreateObject("UIManager").AddComponent<UIManager>();
    UIManagerDontDestroyOnload& kept_root =
        world.CreateObject("UIManagerDontDestroyOnload").AddComponent<UIManagerDontDestroyOnload>();
    StayingPopup* staying = StayingPopup::Instance(world);
    SceneTaggedOff* off = SceneTaggedOff::Instance(world);
    PlainPopup* plain = PlainPopup::Instance(world);
    ASSERT_TRUE(staying && off && plain);
    EXPECT_EQ(staying->object().parent(), &kept_root.object());
    EXPECT_EQ(off->object().parent(), &scene_root.object());
    EXPECT_EQ(plain->object().parent(), &scene_root.object());
    EXPECT_EQ(PlainPopup::Instance(world), plain);
    // Only the root kept across loads, and the popup under it, survive a load.
    world.LoadScene(1);
    world.Step(0.02f);
    EXPECT_EQ(StayingPopup::Instance(world), staying);
    // The root kept across loads is still alive here, so the zero also shows that a search for
    // UIManager does not count it.
    EXPECT_EQ(world.FindComponents<UIManager>().size(), 0u);
}

TEST_F(SingletonTest,
       ABasePopupOpensFillingItsParentWithItsPanelSpringingUpAndClosesFromItsButton) {
    world.CreateObject("UIManager").AddComponent<UIManager>();
    PlainPopup* popup = PlainPopup::Instance(world);
    ASSERT_NE(popup, nullptr);
    auto* rect = popup->object().GetComponent<RectTransform>();
    rect->anchor_min = {0, 0};
    rect->anchor_max = {1, 1};
    // A non-zero offset gives Show something to clear, so the zero offset_min checked below cannot
    // be a leftover default.
    rect->set_offset_min({10, 20});
    EXPECT_EQ(popup->Show(), popup);
    EXPECT_EQ(rect->offset_min(), Vec2{});
    EXPECT_EQ(rect->offset_max(), Vec2{});
    Transform& panel = popup->main->transform();
    EXPECT_FLOAT_EQ(panel.local_scale().x, 0.67f);
    // 20 steps of 0.02 make 0.4 seconds, by which time the panel must have grown from 0.67 to full
    // size.
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_FLOAT_EQ(panel.local_scale().x, 1.0f);
    popup->btnClose->onDown.Invoke();
    EXPECT_FALSE(popup->object().active_self());
}

}  // namespace
}  // namespace mf
