/*
 * Steps a World frame by frame, directly or through a HeadlessHost, and checks what objects,
 * components, scenes, transforms and model views look like afterwards. Where order matters,
 * Recorder and similar helpers append lines to a vector owned by the test, and that vector is
 * compared with the expected sequence. Destroy and LoadScene are requests that take effect at the
 * end of a frame, so tests make them first, step, and then look at the result. Tests with scenes
 * register them before building the host and call Boot before stepping it. Transform tests
 * recompute world values from local ones and compare both.
 */
#include "platform/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "platform/model_view.h"

namespace mf {
namespace {

// Shorter than the 0.02 s fixed step, so a frame of this length does not always bring a fixed step
// with it: 60 of them make 50.
constexpr float kFrame = 1.0f / 60.0f;

// Writes every step it receives into a shared log, as "name:step".
class Recorder : public Component {
public:
    // The log is held by reference and must outlive the component. Tests declare the vector ahead
    // of the World or host, so it is destroyed after them.
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // Optional hook that lets a test act from inside the frame loop. It runs after the ":frame"
    // line is written, so anything it causes is logged behind that line.
    std::function<void(Recorder&)> on_frame;

protected:
    void OnCreate() override { log_.push_back(name_ + ":create"); }
    void OnStart() override { log_.push_back(name_ + ":start"); }
    void OnFrame() override {
        log_.push_back(name_ + ":frame");
        if (on_frame) on_frame(*this);
    }
    void OnActivate() override { log_.push_back(name_ + ":activate"); }
    void OnDeactivate() override { log_.push_back(name_ + ":deactivate"); }
    void OnDestroy() override { log_.push_back(name_ + ":destroy"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Reports the two engine-system hooks of the loop.
class RecordingSystem final : public EngineSystem {
public:
    explicit RecordingSystem(std::vector<std::string>& log) : log_(log) {}
    // The step length is ignored; what counts is where the line lands among the others.
    void FixedStep(float) override { log_.push_back("system:fixed"); }
    void SampleInput() override { log_.push_back("system:input"); }

private:
    std::vector<std::string>& log_;
};

TEST(World, HandleReadsUntilTheEndOfTheFrameThenComparesEqualToEmpty) {
    std::vector<std::string> log;
    World world;
    SceneObject& object = world.CreateObject("doomed");
    auto& component = object.AddComponent<Recorder>(log, "r");
    Ref<SceneObject> object_ref(object);
    Ref<Recorder> component_ref(component);
    // Starts false, so the test also fails if the killer's hook never runs.
    bool readable_in_frame = false;

    auto& killer = world.CreateObject("killer").AddComponent<Recorder>(log, "k");
    killer.on_frame = [&](Recorder&) {
        // Dereferencing an empty Ref ends the program, so the handle is tested before each use.
        if (!object_ref) return;
        object_ref->Destroy();
        // Still there, fields readable, until the end of this frame.
        readable_in_frame = object_ref && object_ref->name() == "doomed" && component_ref;
    };
    // One step covers it all: the killer asks for the destruction in its frame step, and the
    // object is gone by the time Step returns.
    world.Step(kFrame);

    EXPECT_TRUE(readable_in_frame);
    EXPECT_FALSE(object_ref);
    EXPECT_EQ(object_ref, nullptr);
    // A handle whose target is gone equals both nullptr and a Ref that was never set, so callers
    // need just one test for "nothing there".
    EXPECT_EQ(component_ref, nullptr);
    EXPECT_EQ(component_ref, Ref<Recorder>());
    EXPECT_EQ(world.Find("doomed"), nullptr);
}

TEST(World, ASlotReusedByANewObjectDoesNotReviveAnOldHandle) {
    World world;
    Ref<SceneObject> old_ref(world.CreateObject("old"));
    // Asked for between frames, the destruction is carried out by the next Step.
    old_ref->Destroy();
    world.Step(kFrame);
    // Even if the newcomer takes over the place the old object had, the old handle must stay empty
    // and must differ from a handle to the newcomer.
    SceneObject& fresh = world.CreateObject("fresh");
    EXPECT_FALSE(old_ref);
    EXPECT_NE(old_ref, Ref<SceneObject>(fresh));
}

TEST(World, DestroyingSelfParentOrSiblingDuringAFrameStepIsSafe) {
    struct Case {
        const char* what;
        std::function<SceneObject*(SceneObject& self, SceneObject& parent, SceneObject& sibling)>
            pick;
        // Names left at the end, in the order of the walk below: a root, then its children. The
        // list is empty for "parent" because its children go with it.
        std::vector<const char*> survivors;
    };
    const std::vector<Case> cases = {
        {"self",
         [](SceneObject& s, SceneObject&, SceneObject&) { return &s; },
         {"parent", "sibling"}},
        {"parent", [](SceneObject&, SceneObject& p, SceneObject&) { return &p; }, {}},
        {"sibling",
         [](SceneObject&, SceneObject&, SceneObject& b) { return &b; },
         {"parent", "self"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        World world;
        SceneObject& parent = world.CreateObject("parent");
        SceneObject& self = world.CreateObject("self", &parent);
        SceneObject& sibling = world.CreateObject("sibling", &parent);
        auto& actor = self.AddComponent<Recorder>(log, "self");
        sibling.AddComponent<Recorder>(log, "sibling");
        SceneObject* victim = c.pick(self, parent, sibling);
        // The flag keeps the raw pointer from being used twice. With "sibling" as victim, self
        // lives on and runs this hook again in the second frame, when the victim is already gone.
        // The lambda is mutable so that the flag, kept inside the stored function, carries over
        // between frames.
        actor.on_frame = [victim, done = false](Recorder&) mutable {
            if (!done) victim->Destroy();
            done = true;
        };
        world.Step(kFrame);
        // A second frame runs over whatever is left, to show that the loop still works after the
        // removal.
        world.Step(kFrame);

        std::vector<std::string> names;
        // Going one level below the roots is enough, since the tree built above has just two
        // levels.
        for (SceneObject* root : world.RootObjects()) {
            names.push_back(root->name());
            for (SceneObject* child : root->children()) names.push_back(child->name());
        }
        EXPECT_EQ(names, std::vector<std::string>(c.survivors.begin(), c.survivors.end()));
    }
}

TEST(World, DestroyStepsThatDestroyMoreRunInTheSameFrame) {
    std::vector<std::string> log;
    World world;
    SceneObject& first = world.CreateObject("first");
    SceneObject& second = world.CreateObject("second");
    second.AddComponent<Recorder>(log, "second");

    // Asks for another object's destruction from its own destroy step, at a time when the world is
    // already busy removing objects.
    class Chain final : public Component {
    public:
        explicit Chain(SceneObject& next) : next_(next) {}

    protected:
        void OnDestroy() override {
            // The next object may have gone first, and an empty Ref must not be dereferenced.
            if (next_) next_->Destroy();
        }

    private:
        Ref<SceneObject> next_;
    };
    first.AddComponent<Chain>(second);
    // Just the first object is destroyed here; the second follows through Chain. If a request made
    // during removal waited for the next frame, object_count would be 1 after this single Step
    // instead of 0.
    first.Destroy();
    world.Step(kFrame);
    EXPECT_EQ(world.object_count(), 0u);
    EXPECT_EQ(log.back(), "second:destroy");
}

TEST(HeadlessHost, StepSecondsStepsWholeFramesAndNothingForNoTime) {
    SceneRegistry scenes;
    scenes.Register(0, "zero", [](World&) {});
    // At 50 frames per second a frame lasts 0.02 s, which the counts below rest on.
    HeadlessHost host(scenes, {.fps = 50});
    host.Boot();
    // Read after Boot, so that frames which are not due to StepSeconds stay out of the count.
    const int64_t start = host.world().time().frame();
    // NaN compares false with every number, so a guard written as "seconds <= 0" would let it
    // through; it needs its own case beside zero and the negatives.
    for (double none : {0.0, -1.0, -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()})
        host.StepSeconds(none);
    EXPECT_EQ(host.world().time().frame(), start);
    host.StepSeconds(0.05);  // 2.5 frames: whole frames until the time has passed
    EXPECT_EQ(host.world().time().frame(), start + 3);
}

TEST(World, FrameLoopRunsItsStepsInOrder) {
    std::vector<std::string> log;
    SceneRegistry scenes;
    scenes.Register(0, "zero", [](World&) {});
    // Writes to the log when it is built, which makes the moment of the scene change visible in
    // the expected order.
    scenes.Register(1, "one", [&log](World&) { log.push_back("scene:build"); });
    HeadlessHost host(scenes, {.fps = 50});  // one fixed step per frame
    World& world = host.world();
    host.Boot();
    RecordingSystem system(log);
    world.AddSystem(system);

    // Logs the destroy step alone. A Recorder on the victim would add its create, start and frame
    // lines to the sequence.
    class DestroyLogger final : public Component {
    public:
        explicit DestroyLogger(std::vector<std::string>& log) : log_(log) {}

    protected:
        void OnDestroy() override { log_.push_back("victim:destroy"); }

    private:
        std::vector<std::string>& log_;
    };
    SceneObject& victim = world.CreateObject("victim");
    victim.AddComponent<DestroyLogger>(log);
    SceneObject& object = world.CreateObject("recorded");
    auto& recorder = object.AddComponent<Recorder>(log, "c");
    world.main_thread_queue().Post([&log] { log.push_back("queue"); });
    // The log is passed as a parameter and not captured. The lambda is a temporary that dies at
    // the end of this statement, while the coroutine resumes later: a capture would be read from
    // the dead closure, whereas a reference parameter is kept in the coroutine's own frame and
    // still points to the vector.
    recorder.StartRoutine([](std::vector<std::string>& out) -> Routine {
        out.push_back("routine:first");
        co_await NextFrame{};
        out.push_back("routine:resume");
    }(log));
    // The tween gets no duration and the timer below no delay, so both finish within the one frame
    // that is stepped and their relative order shows.
    world.tweens().Value(object, 0, 1, 0, [](float) {}).OnComplete([&log] {
        log.push_back("tween:complete");
    });
    world.timers().After(object, 0, [&log] { log.push_back("timer"); });
    // Both requests are made in the middle of the frame, yet their effects must come last in the
    // log, after routines, tweens and timers have run.
    recorder.on_frame = [&](Recorder&) {
        victim.Destroy();
        world.LoadScene(1);
    };
    host.StepFrame();

    // Creation and start are separate: the posted queue runs between "c:activate" and "c:start".
    // The fixed step precedes input sampling, and a waiting routine resumes after the frame steps,
    // followed by tweens and timers. Removal closes the frame: first the victim that was destroyed
    // by request, then the old scene's object "c", and only then is the new scene built.
    const std::vector<std::string> expected = {
        "c:create",     "c:activate",     "routine:first", "queue",          "c:start",
        "system:fixed", "system:input",   "c:frame",       "routine:resume", "tween:complete",
        "timer",        "victim:destroy", "c:destroy",     "scene:build",
    };
    EXPECT_EQ(log, expected);
}

TEST(World, CreationStepsOfATemplateSeeTheWholeTreeAndTheFieldsTheBuilderSet) {
    struct Probe final : public Component {
        int value = 0;
        // The starting values tell failures apart: -1 means that OnCreate never ran, 0 that it ran
        // before the builder set the field, and 7 is the wanted result.
        int value_at_create = -1;
        bool saw_child = false;
        void OnCreate() override {
            value_at_create = value;
            saw_child = object().Find("child") != nullptr;
        }
    };
    World world;
    // The order inside the builder matters. The component is added first, its field set next and
    // the child made last, so a creation step run straight from AddComponent would read 0 and find
    // no child. Instantiate has to hold the step back until the builder has returned.
    Template recipe{"unit", [](SceneObject& root) {
                        auto& probe = root.AddComponent<Probe>();
                        probe.value = 7;
                        root.world().CreateObject("child", &root);
                    }};
    SceneObject& made = world.Instantiate(recipe, {1, 2, 3}, Quat::Identity());
    auto* probe = made.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(made.name(), "unit");
    EXPECT_EQ(made.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(probe->value_at_create, 7);
    EXPECT_TRUE(probe->saw_child);
}

TEST(World, AnObjectMadeInactiveIsCreatedAndStartedAtItsFirstActivation) {
    std::vector<std::string> log;
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.SetActive(false);
    SceneObject& child = world.CreateObject("child", &parent);
    child.AddComponent<Recorder>(log, "c");
    world.Step(kFrame);
    EXPECT_TRUE(log.empty());
    // SetActive was not called on the child itself; the inactive parent alone makes this false.
    EXPECT_FALSE(child.active_in_hierarchy());

    parent.SetActive(true);
    world.Step(kFrame);
    // No Step follows, so the "c:deactivate" line must be written during this call.
    parent.SetActive(false);
    const std::vector<std::string> expected = {"c:create", "c:activate", "c:start", "c:frame",
                                               "c:deactivate"};
    EXPECT_EQ(log, expected);
}

TEST(World, ChildrenFollowTheirParentInWorldSpace) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_euler_angles({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});
    SceneObject& child = world.CreateObject("child", &parent);
    child.transform().set_local_position({0, 0, 1});

    // Scale comes first, then rotation, then position: (0,0,1) doubles to (0,0,2), the quarter
    // turn about y takes it to (2,0,0), and the parent's position brings it to (12,0,0).
    Vec3 world_position = child.transform().position();
    EXPECT_NEAR(world_position.x, 12, 1e-4);
    EXPECT_NEAR(world_position.z, 0, 1e-4);

    // Reparenting keeps the world position unless asked not to.
    child.SetParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 12, 1e-4);
    // As a root the child has no parent scale to inherit, so its local scale goes from 1 to 2 to
    // keep its size in the world.
    EXPECT_NEAR(child.transform().local_scale().x, 2, 1e-5);
    child.SetParent(&parent);
    EXPECT_NEAR(child.transform().position().x, 12, 1e-4);
    // After leaving and coming back, the child must be listed once, not twice.
    EXPECT_EQ(parent.child_count(), 1u);
    EXPECT_EQ(&parent.child(0), &child);
}

// The world values of an object worked out afresh from the local values up its chain.
struct Derived {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale = Vec3::One();
};
// Uses no kept world value: it climbs to the root by recursion, where local and world values are
// the same, and combines them on the way down.
Derived DeriveFromLocals(const SceneObject& object) {
    const Transform& t = object.transform();
    if (!object.parent()) return {t.local_position(), t.local_rotation(), t.local_scale()};
    const Derived up = DeriveFromLocals(*object.parent());
    // The parent's scale is applied to the local position before its rotation, and its position is
    // added last. Scales multiply per axis, which is what lossy_scale is compared with.
    return {up.rotation * Scale(up.scale, t.local_position()) + up.position,
            up.rotation * t.local_rotation(), Scale(up.scale, t.local_scale())};
}

// World values are kept between reads: after any change above an object, what it reads must
// be what its local values up the chain make now.
TEST(World, WorldValuesFollowEveryChangeAboveThemAfterTheyWereRead) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& top, SceneObject& middle, SceneObject& other)> change;
    };
    const Case cases[] = {
        {"top moved",
         [](SceneObject& top, SceneObject&, SceneObject&) {
             top.transform().set_position({3, -1, 2});
         }},
        {"top turned",
         [](SceneObject& top, SceneObject&, SceneObject&) {
             top.transform().set_euler_angles({10, 45, 0});
         }},
        {"top scaled",
         [](SceneObject& top, SceneObject&, SceneObject&) {
             top.transform().set_local_scale({1, 3, 0.5f});
         }},
        {"middle moved in its parent",
         [](SceneObject&, SceneObject& middle, SceneObject&) {
             middle.transform().set_local_position({0, 4, 0});
         }},
        {"middle moved under another parent",
         [](SceneObject&, SceneObject& middle, SceneObject& other) {
             // With false the local values stay as they are, so the world values jump to fit the
             // new parent. The next case leaves the argument out, which keeps the world position
             // and rewrites the local values instead.
             middle.SetParent(&other, false);
         }},
        {"middle kept in place under another parent",
         [](SceneObject&, SceneObject& middle, SceneObject& other) { middle.SetParent(&other); }},
        {"middle made a root",
         [](SceneObject&, SceneObject& middle, SceneObject&) { middle.SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& top = world.CreateObject("top");
        top.transform().set_position({10, 0, 0});
        top.transform().set_euler_angles({0, 90, 0});
        top.transform().set_local_scale({2, 2, 2});
        SceneObject& middle = world.CreateObject("middle", &top);
        middle.transform().set_local_position({0, 0, 1});
        middle.transform().set_local_euler_angles({0, 0, 30});
        SceneObject& leaf = world.CreateObject("leaf", &middle);
        leaf.transform().set_local_position({1, 1, 0});
        leaf.transform().set_local_scale({0.5f, 0.5f, 0.5f});
        SceneObject& other = world.CreateObject("other");
        other.transform().set_position({-5, 0, 0});
        other.transform().set_euler_angles({0, -90, 0});
        const SceneObject* all[] = {&top, &middle, &leaf, &other};
        // Reading once makes the world values be worked out and kept before the change. Without
        // this read nothing could be out of date afterwards and the test would prove little.
        for (const SceneObject* o : all) static_cast<void>(o->transform().position());

        // For "top moved", middle stood at (12,0,0) when it was read. With top at (3,-1,2) its
        // offset of (2,0,0) is unchanged, so it must now read (5,-1,2); a stale value would still
        // be (12,0,0).
        c.change(top, middle, other);
        // The leaf is two levels below top, so a change there has to reach past the direct
        // children. The untouched objects are checked as well.
        for (const SceneObject* o : all) {
            const Derived expected = DeriveFromLocals(*o);
            EXPECT_EQ(o->transform().position(), expected.position) << o->name();
            EXPECT_EQ(o->transform().rotation(), expected.rotation) << o->name();
            EXPECT_EQ(o->transform().lossy_scale(), expected.scale) << o->name();
        }
    }
}

// An object kept at one world point (an anchor over a unit) is placed there again whatever
// moved above it in between.
TEST(World, SettingTheSameWorldPositionAgainFollowsWhatMovedAbove) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& top, SceneObject& middle, SceneObject& leaf,
                           SceneObject& other)>
            change;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject&, SceneObject&, SceneObject&, SceneObject&) {}},
        {"top moved",
         [](SceneObject& top, SceneObject&, SceneObject&, SceneObject&) {
             top.transform().set_position({3, -1, 2});
         }},
        {"middle turned",
         [](SceneObject&, SceneObject& middle, SceneObject&, SceneObject&) {
             middle.transform().set_local_euler_angles({0, 45, 0});
         }},
        {"middle scaled",
         [](SceneObject&, SceneObject& middle, SceneObject&, SceneObject&) {
             middle.transform().set_local_scale({2, 1, 1});
         }},
        {"leaf under another parent", [](SceneObject&, SceneObject&, SceneObject& leaf,
                                         SceneObject& other) { leaf.SetParent(&other, false); }},
    };
    const Vec3 point{1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& top = world.CreateObject("top");
        top.transform().set_position({10, 0, 0});
        SceneObject& middle = world.CreateObject("middle", &top);
        middle.transform().set_local_position({0, 1, 0});
        SceneObject& leaf = world.CreateObject("leaf", &middle);
        SceneObject& other = world.CreateObject("other");
        other.transform().set_position({-5, 0, 0});
        // The first placement gives the leaf a local position that suits the parents as they stand
        // now.
        leaf.transform().set_position(point);
        c.change(top, middle, leaf, other);
        // The value is the same as before, but the call may not be skipped for that. For "top
        // moved" the leaf's local position was (-9,1,3) under a middle at (10,1,0). With middle
        // now at (3,0,2) the leaf has drifted to (-6,1,5), and only a new local position of
        // (-2,2,1) brings it back to (1,2,3).
        leaf.transform().set_position(point);
        // The leaf has a parent in each of the cases, either middle or other, so the pointer can
        // be dereferenced.
        const Transform& parent = *leaf.transform().parent();
        EXPECT_EQ(leaf.transform().local_position(), parent.InverseTransformPoint(point));
        // Reading the position back goes through the parents' values again and may round, hence a
        // tolerance here, while the local position above is compared directly.
        EXPECT_NEAR(leaf.transform().position().x, point.x, 1e-4);
        EXPECT_NEAR(leaf.transform().position().y, point.y, 1e-4);
        EXPECT_NEAR(leaf.transform().position().z, point.z, 1e-4);
    }
}

TEST(World, FindWalksNamesAndPathsOfActiveObjects) {
    World world;
    SceneObject& ui = world.CreateObject("ui");
    SceneObject& panel = world.CreateObject("start_ui", &ui);
    world.CreateObject("btn_start", &panel);
    EXPECT_EQ(world.Find("ui/start_ui/btn_start"), &panel.child(0));
    // A bare name is found at any depth here, while a path is followed name by name from the root.
    EXPECT_EQ(world.Find("btn_start"), &panel.child(0));
    EXPECT_EQ(world.Find("ui/missing"), nullptr);
    panel.SetActive(false);
    // The button's own flag was not touched; being under an inactive panel is enough to hide it
    // from the world's search.
    EXPECT_EQ(world.Find("btn_start"), nullptr);
    // A search from an object takes a path relative to that object and, unlike the world's search,
    // reaches inactive ones.
    EXPECT_EQ(ui.Find("start_ui/btn_start"), &panel.child(0));
}

// Stands for program state outside the World: a scene load rebuilds objects and leaves globals as
// they are.
int g_static_survives = 0;

TEST(World, SceneLoadRebuildsTheSceneAndKeepsWhatWasKept) {
    SceneRegistry scenes;
    int builds = 0;
    // Counts its runs: Boot builds the scene once and the reload below makes it two.
    scenes.Register(0, "game", [&builds](World& world) {
        ++builds;
        world.CreateObject("board");
    });
    HeadlessHost host(scenes);
    host.Boot();
    World& world = host.world();
    Ref<SceneObject> board(world.Find("board"));
    SceneObject& ads = world.CreateObject("ads");
    SceneObject& ads_child = world.CreateObject("ads_child", &ads);
    // Called on the child, yet the parent above it must stay too, which ads_ref checks after the
    // load.
    ads_child.KeepAcrossLoads();  // keeps its whole tree
    Ref<SceneObject> ads_ref(ads);
    g_static_survives = 41;

    // Loading the scene that is already running is a real reload and not a request to be ignored.
    world.LoadScene(0);
    EXPECT_TRUE(board) << "the load waits for the end of the frame";
    host.StepFrame();

    EXPECT_EQ(builds, 2);
    EXPECT_EQ(world.scene_load_count(), 2);
    // The old board is gone although a board of the same name exists again: a handle follows one
    // object, not a name.
    EXPECT_FALSE(board);
    EXPECT_NE(world.Find("board"), nullptr);
    EXPECT_TRUE(ads_ref);
    EXPECT_EQ(ads_ref->child_count(), 1u);
    EXPECT_EQ(g_static_survives, 41);
}

TEST(World, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    SceneRegistry scenes;
    scenes.Register(0, "splash", [](World&) {});
    scenes.Register(1, "home", [](World& world) { world.CreateObject("home"); });
    HeadlessHost host(scenes);
    host.Boot();
    World& world = host.world();
    // Loading fills the first 0.9 of the progress, so three frames give 0.3 each.
    world.set_background_load_frames(3);

    SceneLoad load = world.LoadSceneAsync(1);
    // Set before the first frame, so the load cannot activate before the test has seen it wait.
    load.set_allow_activation(false);
    std::vector<float> progress;
    // Three frames bring the load to 0.9, and two more show that it stays there while activation
    // is held back.
    for (int i = 0; i < 5; ++i) {
        host.StepFrame();
        progress.push_back(load.progress());
    }
    EXPECT_NEAR(progress[0], 0.3f, 1e-5);
    EXPECT_NEAR(progress[2], 0.9f, 1e-5);
    EXPECT_NEAR(progress[4], 0.9f, 1e-5);
    EXPECT_FALSE(load.done());
    EXPECT_EQ(world.Find("home"), nullptr);

    load.set_allow_activation(true);
    // One more frame is enough: the scene is built, and progress goes from 0.9 to 1.
    host.StepFrame();
    EXPECT_TRUE(load.done());
    EXPECT_FLOAT_EQ(load.progress(), 1);
    EXPECT_NE(world.Find("home"), nullptr);
    EXPECT_EQ(world.scene_index(), 1);
}

TEST(World, FixedStepsFollowTheAccumulatedGameTime) {
    World world;
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60.0f);
        steps += world.fixed_steps_last_frame();
    }
    EXPECT_EQ(steps, 50);  // one second of 0.02 s steps
    // Less than a fixed step, so nothing runs, but the time is carried over. The next frame brings
    // the sum to 0.105 s, which holds five steps of 0.02 s and leaves 0.005 s.
    world.Step(0.005f);
    EXPECT_EQ(world.fixed_steps_last_frame(), 0);
    world.Step(0.1f);
    EXPECT_EQ(world.fixed_steps_last_frame(), 5);
}

TEST(World, FindComponentSkipsInactiveObjectsUnlessAsked) {
    struct Marker final : public Component {};
    World world;
    SceneObject& hidden = world.CreateObject("hidden");
    hidden.AddComponent<Marker>();
    hidden.SetActive(false);
    EXPECT_EQ(world.FindComponent<Marker>(), nullptr);
    // Passing true includes components on inactive objects; the counts below differ by the hidden
    // one for the same reason.
    EXPECT_NE(world.FindComponent<Marker>(true), nullptr);
    world.CreateObject("shown").AddComponent<Marker>();
    EXPECT_EQ(world.FindComponents<Marker>().size(), 1u);
    EXPECT_EQ(world.FindComponents<Marker>(true).size(), 2u);
}

// Searches remember per class whether it is of the type asked for: every class answers for
// itself, a derived one as its base, whichever was asked first.
TEST(World, SearchesFindComponentsByTheirClassAndItsBases) {
    struct Base : public Component {};
    struct Derived final : public Base {};
    struct Other final : public Component {};
    World world;
    SceneObject& object = world.CreateObject("object");
    // Added ahead of the derived component, so a search for Base has to pass over a component of
    // an unrelated class first.
    Other& other = object.AddComponent<Other>();
    Derived& derived = object.AddComponent<Derived>();
    SceneObject& plain = world.CreateObject("plain");
    Base& base = plain.AddComponent<Base>();
    // The first round lets the searches remember their answers, and the second asks again with
    // those answers in place; both must agree.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(object.GetComponent<Derived>(), &derived);
        EXPECT_EQ(object.GetComponent<Base>(), &derived);
        EXPECT_EQ(object.GetComponent<Other>(), &other);
        // The relation goes one way: a derived component answers for its base, but a plain base is
        // not taken for the derived class.
        EXPECT_EQ(plain.GetComponent<Derived>(), nullptr);
        EXPECT_EQ(plain.GetComponent<Base>(), &base);
        EXPECT_EQ(plain.GetComponent<Other>(), nullptr);
        // The comparison fixes the order as well as the contents: the object made first comes
        // first.
        EXPECT_EQ(world.FindComponents<Base>(), (std::vector<Base*>{&derived, &base}));
        EXPECT_EQ(world.FindComponents<Derived>(), (std::vector<Derived*>{&derived}));
    }
}

using WorldDeathTest = ::testing::Test;

// googletest runs suites whose names end in DeathTest ahead of the others. Each dying statement
// runs in a child process, so the world here goes on to the next check, and the text is a pattern
// looked for in the child's error output.
TEST(WorldDeathTest, ProgrammerErrorsSayHowToFixThem) {
    World world;
    EXPECT_DEATH_IF_SUPPORTED(world.LoadScene(3), "register it in the SceneRegistry");
    Ref<SceneObject> empty;
    EXPECT_DEATH_IF_SUPPORTED(empty->name(), "test the Ref");
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b", &a);
    // b is already a child of a, so putting a under b would close a loop with no root.
    EXPECT_DEATH_IF_SUPPORTED(a.SetParent(&b), "cycle");
}

// A model view given a source asks it once, when the view first shows: made hidden, made
// under a hidden parent or made showing, and never again as it hides and shows.
TEST(ModelViewSource, IsAskedOnceWhenTheViewFirstShows) {
    World world;
    int asked = 0;
    const MeshPtr mesh = std::make_shared<const Mesh>();
    // Each view gets its own copy of this closure, but the copies share the counter by reference,
    // so "asked" is the total over all the views.
    auto source = [&] {
        ++asked;
        return mesh;
    };
    SceneObject& parent = world.CreateObject("screen");
    parent.SetActive(false);
    SceneObject& under = world.CreateObject("under", &parent);
    ModelView& hidden = under.AddComponent<ModelView>(std::function<MeshPtr()>(source), "a");
    SceneObject& own = world.CreateObject("own");
    own.SetActive(false);
    ModelView& off = own.AddComponent<ModelView>(std::function<MeshPtr()>(source), "b");
    world.Step(kFrame);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(hidden.mesh, nullptr);
    EXPECT_EQ(off.mesh, nullptr);

    parent.SetActive(true);
    // No Step lies between SetActive and this check, so the source must be asked during the
    // activation itself.
    EXPECT_EQ(asked, 1) << "shown, so drawn this frame: the mesh is there at once";
    EXPECT_EQ(hidden.mesh, mesh);
    parent.SetActive(false);
    // The mesh from the first showing is kept, so hiding and showing again leaves the count at 1.
    parent.SetActive(true);
    EXPECT_EQ(asked, 1);

    own.SetActive(true);
    EXPECT_EQ(off.mesh, mesh);
    // Made on an active object, so the source is asked while the component is being added. With
    // one request for each of the three views the total comes to 3.
    ModelView& showing = world.CreateObject("showing").AddComponent<ModelView>(
        std::function<MeshPtr()>(source), "c");
    EXPECT_EQ(showing.mesh, mesh);
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace mf
