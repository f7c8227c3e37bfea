// The lists of enabled components the world keeps for its systems must never go stale: after
// every change they hold exactly what a search of the scene would find, in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "platform/world.h"

namespace mf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Marker : public Component {
public:
    explicit Marker(std::string name = "") : name(std::move(name)) {}
    std::string name;
};

class SubMarker final : public Marker {
public:
    using Marker::Marker;
};

// Runs a call in its frame step, as game code changes the scene mid-frame.
class Hook final : public Component {
public:
    std::function<void()> on_frame;

protected:
    void OnFrame() override {
        if (on_frame) on_frame();
    }
};

// What a search of the scene finds: enabled markers on active objects, in scene order.
std::vector<Marker*> Searched(const World& world) {
    std::vector<Marker*> found;
    for (Marker* m : world.FindComponents<Marker>())
        if (m->enabled()) found.push_back(m);
    return found;
}

std::vector<Marker*> Listed(const World& world) {
    std::vector<Marker*> listed;
    for (Marker* m : world.ActiveComponents<Marker>()) listed.push_back(m);
    return listed;
}

std::vector<std::string> Names(const std::vector<Marker*>& markers) {
    std::vector<std::string> names;
    for (const Marker* m : markers) names.push_back(m->name);
    return names;
}

// A scene of three roots, the middle one with a child, each with markers; the list is made
// before any change so that every change has to be followed.
class ComponentListTest : public ::testing::Test {
public:
    ComponentListTest() {
        a.AddComponent<Marker>("a");
        b.AddComponent<SubMarker>("b");
        child.AddComponent<Marker>("child");
        c.AddComponent<Marker>("c");
        c.AddComponent<Marker>("c2");
        EXPECT_EQ(Names(Listed(world)), (std::vector<std::string>{"a", "b", "child", "c", "c2"}));
    }
    void ExpectListedAsSearched(const std::string& after) {
        EXPECT_EQ(Names(Listed(world)), Names(Searched(world))) << "after " << after;
    }

    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    SceneObject& child = world.CreateObject("child", &b);
    SceneObject& c = world.CreateObject("c");
};

TEST_F(ComponentListTest, FollowsEveryChangeInSceneOrder) {
    struct Case {
        const char* change;
        std::function<void(ComponentListTest&)> apply;
    };
    const std::vector<Case> cases = {
        {"deactivating a parent", [](ComponentListTest& t) { t.b.SetActive(false); }},
        {"adding to an inactive child",
         [](ComponentListTest& t) { t.child.AddComponent<Marker>("late"); }},
        {"reactivating the parent", [](ComponentListTest& t) { t.b.SetActive(true); }},
        {"disabling a component",
         [](ComponentListTest& t) { t.c.GetComponent<Marker>()->set_enabled(false); }},
        {"adding to an older object", [](ComponentListTest& t) { t.a.AddComponent<Marker>("a2"); }},
        {"enabling it again",
         [](ComponentListTest& t) { t.c.GetComponent<Marker>()->set_enabled(true); }},
        {"reparenting under an inactive object",
         [](ComponentListTest& t) {
             t.a.SetActive(false);
             t.c.SetParent(&t.a);
         }},
        {"reparenting back to the root", [](ComponentListTest& t) { t.c.SetParent(nullptr); }},
        {"destroying a component",
         [](ComponentListTest& t) { t.world.Destroy(*t.a.GetComponent<Marker>()); }},
        {"destroying a parent", [](ComponentListTest& t) { t.b.Destroy(); }},
        {"the end of the frame", [](ComponentListTest& t) { t.world.Step(kFrame); }},
        {"a new object",
         [](ComponentListTest& t) { t.world.CreateObject("d").AddComponent<Marker>("d"); }},
        {"reactivating the first root", [](ComponentListTest& t) { t.a.SetActive(true); }},
    };
    for (const Case& change : cases) {
        change.apply(*this);
        ExpectListedAsSearched(change.change);
    }
    // Reactivated objects come back in their place in the scene, not at the end.
    EXPECT_EQ(Names(Listed(world)), (std::vector<std::string>{"a2", "c", "c2", "d"}));
}

TEST_F(ComponentListTest, ChangesMadeInsideAFrameShowAtOnce) {
    Hook& hook = world.CreateObject("hook").AddComponent<Hook>();
    std::vector<std::string> seen_in_frame;
    hook.on_frame = [&] {
        world.CreateObject("made").AddComponent<Marker>("made");
        c.Destroy();
        child.SetActive(false);
        seen_in_frame = Names(Listed(world));
    };
    world.Step(kFrame);
    EXPECT_EQ(seen_in_frame, (std::vector<std::string>{"a", "b", "made"}));
    hook.on_frame = nullptr;
    world.Step(kFrame);
    ExpectListedAsSearched("the frame after");
}

TEST_F(ComponentListTest, AComponentInsideABuildIsListedBeforeItsCreationStep) {
    // A creation step asking for the camera or a canvas must see those made beside it.
    std::vector<std::string> seen;
    {
        World::BuildScope scope(world);
        world.CreateObject("built").AddComponent<Marker>("built");
        seen = Names(Listed(world));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "child", "c", "c2", "built"}));
}

TEST(ComponentList, ASceneReloadListsOnlyTheNewSceneAndWhatWasKept) {
    SceneRegistry scenes;
    int builds = 0;
    scenes.Register(0, "scene", [&builds](World& world) {
        ++builds;
        world.CreateObject("scene").AddComponent<Marker>("scene " + std::to_string(builds));
    });
    HeadlessHost host(scenes);
    host.Boot(0);
    SceneObject& kept = host.world().CreateObject("kept");
    kept.AddComponent<Marker>("kept");
    kept.KeepAcrossLoads();
    host.world().LoadScene(0);
    host.StepFrame();
    EXPECT_EQ(Names(Listed(host.world())), (std::vector<std::string>{"kept", "scene 2"}));
    EXPECT_EQ(Names(Listed(host.world())), Names(Searched(host.world())));
}

TEST(ComponentList, ListsOfDifferentTypesAreKeptApart) {
    World world;
    SceneObject& object = world.CreateObject("o");
    object.AddComponent<Marker>("plain");
    object.AddComponent<SubMarker>("sub");
    ASSERT_EQ(world.ActiveComponents<SubMarker>().size(), 1u);
    EXPECT_EQ(world.ActiveComponents<SubMarker>()[0]->name, "sub");
    EXPECT_EQ(world.ActiveComponents<Marker>().size(), 2u);
    object.SetActive(false);
    EXPECT_TRUE(world.ActiveComponents<SubMarker>().empty());
    EXPECT_TRUE(world.ActiveComponents<Marker>().empty());
}

}  // namespace
}  // namespace mf
