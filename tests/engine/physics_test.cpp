#include "platform/physics.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

struct Report {
    char kind;  // 'b'egin, 's'tay, 'e'nd
    std::string self;
    std::string other;  // "-" when the other side is gone
    int step;
    bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << r.kind << ' ' << r.self << '/' << r.other << " @" << r.step;
}

// Counts fixed steps; added after the physics, so it sees each step's reports done.
class StepCounter final : public EngineSystem {
public:
    explicit StepCounter(World& world) : world_(world) { world_.AddSystem(*this); }
    ~StepCounter() override { world_.RemoveSystem(*this); }
    void FixedStep(float) override {
        ++steps;
        if (on_step) on_step(steps);
    }
    int steps = 0;
    std::function<void(int)> on_step;

private:
    World& world_;
};

// Logs every report to its object as "kind self/other @step".
class ContactLog final : public Component, public ContactListener {
public:
    ContactLog(std::vector<Report>& log, const StepCounter& counter)
        : log_(log), counter_(counter) {}
    std::function<void(const Contact&)> on_begin;
    Contact last_begin;

    void OnContactBegin(const Contact& c) override {
        Add('b', c);
        last_begin = c;
        if (on_begin) on_begin(c);
    }
    void OnContactStay(const Contact& c) override { Add('s', c); }
    void OnContactEnd(const Contact& c) override { Add('e', c); }

private:
    void Add(char kind, const Contact& c) {
        log_.push_back(
            {kind, object().name(), c.other ? c.other->name() : "-", counter_.steps + 1});
    }
    std::vector<Report>& log_;
    const StepCounter& counter_;
};

// Walks at a constant velocity in the frame steps, as a unit does.
class Walker final : public Component {
public:
    explicit Walker(Vec3 velocity) : velocity_(velocity) {}

protected:
    void OnFrame() override {
        transform().set_position(transform().position() + velocity_ * world().time().delta());
    }

private:
    Vec3 velocity_;
};

// A host with an empty scene 0 and a step counter.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        scenes_.Register(0, "empty", [](World&) {});
        host_.Boot(0);
    }
    World& world() { return host_.world(); }
    SceneObject& Sphere(const std::string& name, Vec3 at, float radius = 0.5f) {
        SceneObject& object = world().CreateObject(name);
        object.transform().set_position(at);
        object.AddComponent<SphereCollider>(SphereColliderDef{.radius = radius});
        return object;
    }
    ContactLog& Log(SceneObject& object) { return object.AddComponent<ContactLog>(log_, counter_); }
    void StepFixed(int steps = 1) {
        int until = counter_.steps + steps;
        while (counter_.steps < until) host_.StepFrame();
    }

    SceneRegistry scenes_;
    HeadlessHost host_{scenes_};
    StepCounter counter_{host_.world()};
    std::vector<Report> log_;
};

TEST(Physics, TwoWalkingSpheresBeginStayAndEndInTheStepsTheyOverlap) {
    SceneRegistry scenes;
    scenes.Register(0, "duel", [](World& world) {
        SceneObject& a = world.CreateObject("a");
        a.transform().set_position({-3, 0, 0});
        a.AddComponent<SphereCollider>();
        a.AddComponent<Walker>(Vec3{2.5f, 0, 0});
        SceneObject& b = world.CreateObject("b");
        b.transform().set_position({3, 0, 0});
        b.AddComponent<SphereCollider>();
        b.AddComponent<Walker>(Vec3{-2.5f, 0, 0});
    });
    HeadlessHost host(scenes);
    StepCounter counter(host.world());
    host.Boot(0);
    std::vector<Report> log;
    host.world().Find("a")->AddComponent<ContactLog>(log, counter);
    host.world().Find("b")->AddComponent<ContactLog>(log, counter);

    // What each fixed step saw: the gap between the spheres' surfaces.
    std::vector<float> gap{0};
    counter.on_step = [&](int) {
        float d = Distance(host.world().Find("a")->transform().position(),
                           host.world().Find("b")->transform().position());
        gap.push_back(d - 1.0f);
    };
    host.StepSeconds(2.5);

    std::vector<Report> expected;
    for (int s = 1; s < static_cast<int>(gap.size()); ++s) {
        bool now = gap[s] < 0;
        bool before = s > 1 && gap[s - 1] < 0;
        char kind = now && !before ? 'b' : now ? 's' : before ? 'e' : 0;
        if (!kind) continue;
        expected.push_back({kind, "a", "b", s});
        expected.push_back({kind, "b", "a", s});
    }
    ASSERT_GE(expected.size(), 6u) << "the scene should make the spheres pass through each other";
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsTest, ContactPointsLieBetweenTheSpheresWithNormalsTowardTheReceiver) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.8f, 0, 0});
    ContactLog& log_a = Log(a);
    ContactLog& log_b = Log(b);
    StepFixed();

    ASSERT_GE(log_a.last_begin.point_count, 1);
    const ContactPoint& pa = log_a.last_begin.points[0];
    EXPECT_NEAR(pa.point.x, 0.4f, 0.05f);
    EXPECT_NEAR(pa.normal.x, -1, 1e-3f);  // from b toward a
    EXPECT_NEAR(pa.separation, -0.2f, 1e-3f);
    EXPECT_EQ(log_a.last_begin.other, &b);
    EXPECT_EQ(log_a.last_begin.collider, a.GetComponent<SphereCollider>());
    ASSERT_GE(log_b.last_begin.point_count, 1);
    EXPECT_NEAR(log_b.last_begin.points[0].normal.x, 1, 1e-3f);
}

// What the collision library's own sphere pair test finds for two spheres, seen from the
// first: run in a bare collision world that holds them in the order they were added.
struct LibraryTouch {
    bool touching = false;
    ContactPoint point;
};

LibraryTouch LibrarySpheres(Vec3 at_a, float radius_a, Vec3 at_b, float radius_b) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btSphereShape shape_a(radius_a);
    btSphereShape shape_b(radius_b);
    btCollisionObject a;
    btCollisionObject b;
    a.setCollisionShape(&shape_a);
    b.setCollisionShape(&shape_b);
    a.getWorldTransform().setOrigin({at_a.x, at_a.y, at_a.z});
    b.getWorldTransform().setOrigin({at_b.x, at_b.y, at_b.z});
    world.addCollisionObject(&a);
    world.addCollisionObject(&b);
    world.performDiscreteCollisionDetection();
    LibraryTouch touch;
    for (int i = 0; i < dispatcher.getNumManifolds() && !touch.touching; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < manifold.getNumContacts() && !touch.touching; ++j) {
            const btManifoldPoint& p = manifold.getContactPoint(j);
            if (p.getDistance() > 0) continue;
            const btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
            // The library's normal points from its body 1 toward its body 0.
            const float toward_a = manifold.getBody0() == &a ? 1.0f : -1.0f;
            const btVector3& n = p.m_normalWorldOnB;
            touch = {true,
                     {{mid.x(), mid.y(), mid.z()},
                      {n.x() * toward_a, n.y() * toward_a, n.z() * toward_a},
                      p.getDistance()}};
        }
    }
    world.removeCollisionObject(&b);
    world.removeCollisionObject(&a);
    return touch;
}

struct SpherePairCase {
    const char* name;
    Vec3 a_at;
    float a_radius;
    Vec3 b_at;
    float b_radius;
};

// Sphere pairs are the units' bodies; their points must be the library's to the bit, so
// that a battle plays out the same whichever way they are worked out.
TEST_F(PhysicsTest, SpherePairsTouchAtTheVeryPointsOfTheLibrarysSphereTest) {
    const SpherePairCase cases[] = {
        {"apart", {0, 0, 0}, 0.5f, {1.2f, 0, 0}, 0.5f},
        {"along x", {0, 0, 0}, 0.5f, {0.8f, 0, 0}, 0.5f},
        {"surfaces meeting", {0, 0, 0}, 0.5f, {1, 0, 0}, 0.5f},
        {"slanted", {0.1f, -0.2f, 0.3f}, 0.6f, {0.4f, 0.2f, 0.1f}, 0.6f},
        {"unequal", {0, 0.6f, 0}, 0.3f, {0.5f, 0.7f, -0.4f}, 0.9f},
        {"one centre", {2, 0, 1}, 0.5f, {2, 0, 1}, 0.7f},
        {"far out", {103.7f, 0.6f, -41.2f}, 0.72f, {104.5f, 0.9f, -41.0f}, 0.48f},
    };
    for (const SpherePairCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& a = Sphere("a", c.a_at, c.a_radius);
        SceneObject& b = Sphere("b", c.b_at, c.b_radius);
        ContactLog& log = Log(a);
        StepFixed();
        const LibraryTouch expected = LibrarySpheres(c.a_at, c.a_radius, c.b_at, c.b_radius);
        ASSERT_EQ(log.last_begin.point_count, expected.touching ? 1 : 0);
        if (expected.touching) {
            auto bits = [](Vec3 v) {
                return std::array{FloatBits(v.x), FloatBits(v.y), FloatBits(v.z)};
            };
            const ContactPoint& got = log.last_begin.points[0];
            EXPECT_EQ(bits(got.point), bits(expected.point.point));
            EXPECT_EQ(bits(got.normal), bits(expected.point.normal));
            EXPECT_EQ(FloatBits(got.separation), FloatBits(expected.point.separation));
        }
        a.Destroy();
        b.Destroy();
        host_.StepFrame();
    }
}

struct OverlapCase {
    const char* name;
    std::function<void(SceneObject&)> make_a;
    std::function<void(SceneObject&)> make_b;
    Vec3 b_at;
    bool touching;
};

TEST_F(PhysicsTest, ShapesTouchExactlyWhenTheyOverlap) {
    auto capsule_y = [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); };
    auto capsule_x = [](SceneObject& o) {
        o.AddComponent<CapsuleCollider>(CapsuleColliderDef{.direction = Axis::X});
    };
    auto sphere = [](SceneObject& o) { o.AddComponent<SphereCollider>(); };
    auto box = [](SceneObject& o) {
        o.AddComponent<BoxCollider>(BoxColliderDef{.size = {2, 1, 1}});
    };
    auto turned_box = [](SceneObject& o) {
        o.transform().set_euler_angles({0, 45, 0});
        o.AddComponent<BoxCollider>();
    };
    auto big_sphere = [](SceneObject& o) {
        o.transform().set_local_scale({1, 3, 1});  // the largest axis scales a sphere
        o.AddComponent<SphereCollider>();
    };
    auto offset_sphere = [](SceneObject& o) {
        o.AddComponent<SphereCollider>(SphereColliderDef{.center = {0, 0, 2}});
    };
    const OverlapCase cases[] = {
        // A y capsule of height 2 reaches 1 up: a sphere 1.4 above touches, 1.6 does not.
        {"capsule top", capsule_y, sphere, {0, 1.4f, 0}, true},
        {"capsule top miss", capsule_y, sphere, {0, 1.6f, 0}, false},
        {"capsule side miss", capsule_y, sphere, {1.1f, 0, 0}, false},
        {"x capsule side", capsule_x, sphere, {1.4f, 0, 0}, true},
        {"x capsule above miss", capsule_x, sphere, {0, 1.1f, 0}, false},
        {"capsule vs box end", capsule_x, box, {1.9f, 0, 0}, true},
        {"capsule vs box apart", capsule_x, box, {2.1f, 0, 0}, false},
        {"box vs box", box, box, {1.9f, 0.9f, 0}, true},
        {"box vs box apart", box, box, {2.1f, 0, 0}, false},
        // A unit box turned 45 degrees reaches 0.707 along x.
        {"turned box corner", turned_box, sphere, {1.15f, 0, 0}, true},
        {"turned box miss", turned_box, sphere, {1.25f, 0, 0}, false},
        {"scaled sphere", big_sphere, sphere, {1.9f, 0, 0}, true},
        {"scaled sphere miss", big_sphere, sphere, {2.1f, 0, 0}, false},
        {"center offset", offset_sphere, sphere, {0, 0, 2.9f}, true},
        {"center offset miss", offset_sphere, sphere, {0, 0, 0.9f}, false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& a = world().CreateObject("a");
        c.make_a(a);
        SceneObject& b = world().CreateObject("b");
        b.transform().set_position(c.b_at);
        c.make_b(b);
        StepFixed();
        EXPECT_EQ(host_.physics().contact_count(), c.touching ? 1 : 0);
        a.Destroy();
        b.Destroy();
        host_.StepFrame();
    }
}

TEST_F(PhysicsTest, CollidersFollowTheirParentsWorldTransform) {
    SceneObject& parent = world().CreateObject("parent");
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_local_scale({2, 2, 2});
    SceneObject& child = Sphere("child", {0, 0, 0});
    child.SetParent(&parent, false);
    child.transform().set_local_position({0, 0, 1});  // world (10, 0, 2), radius 1
    Sphere("probe", {10, 0, 3.3f});                   // touches only a sphere scaled to radius 1
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
    parent.transform().set_position({0, 0, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);
}

TEST_F(PhysicsTest, ShapesFollowScaleAndFieldChangesBetweenSteps) {
    SceneObject& arrow = Sphere("arrow", {0, 0, 0});
    Sphere("target", {0.9f, 0, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
    arrow.transform().set_local_scale({0.5f, 0.5f, 0.5f});  // radius 0.25: apart
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);
    arrow.GetComponent<SphereCollider>()->shape.radius = 1;  // scaled: 0.5 again
    arrow.GetComponent<SphereCollider>()->Reshaped();
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
    arrow.transform().set_position({NAN, 0, 0});  // a broken transform leaves it in place
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
}

// The sync looks only at the colliders it was told about; each row is one change between two
// steps of three colliders standing apart, and which of them the next sync looks at.
TEST_F(PhysicsTest, OnlyCollidersThatChangedAreSynced) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& a, SceneObject& b, SceneObject& holder)> change;
        int synced;
    };
    const std::vector<Case> cases = {
        {"nothing", [](SceneObject&, SceneObject&, SceneObject&) {}, 0},
        {"a moved",
         [](SceneObject& a, SceneObject&, SceneObject&) {
             a.transform().set_position({0, 1, 0});
         },
         1},
        {"a set where it is",
         [](SceneObject& a, SceneObject&, SceneObject&) {
             a.transform().set_position(a.transform().position());
         },
         0},
        {"a moved twice",
         [](SceneObject& a, SceneObject&, SceneObject&) {
             a.transform().set_position({0, 1, 0});
             a.transform().set_position({0, 2, 0});
         },
         1},
        {"b's parent moved",
         [](SceneObject&, SceneObject&, SceneObject& holder) {
             holder.transform().set_position({0, 0, 3});
         },
         1},
        {"b's layer", [](SceneObject&, SceneObject& b, SceneObject&) { b.set_layer(5); }, 1},
        {"a reshaped",
         [](SceneObject& a, SceneObject&, SceneObject&) {
             a.GetComponent<SphereCollider>()->shape.radius = 0.25f;
             a.GetComponent<SphereCollider>()->Reshaped();
         },
         1},
        {"a and b moved",
         [](SceneObject& a, SceneObject& b, SceneObject&) {
             a.transform().set_local_scale({2, 2, 2});
             b.transform().set_local_rotation(Quat::Euler({0, 30, 0}));
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& a = Sphere("a", {0, 0, 0});
        SceneObject& holder = world().CreateObject("holder");
        holder.transform().set_position({10, 0, 0});
        SceneObject& b = Sphere("b", {10, 0, 0});
        b.SetParent(&holder, true);
        Sphere("c", {-10, 0, 0});
        StepFixed(2);
        EXPECT_EQ(host_.physics().synced_count(), 0);
        c.change(a, b, holder);
        StepFixed();
        EXPECT_EQ(host_.physics().synced_count(), c.synced);
        StepFixed();
        EXPECT_EQ(host_.physics().synced_count(), 0) << "the list empties with each sync";
        holder.Destroy();
        world().Find("a")->Destroy();
        world().Find("c")->Destroy();
        StepFixed();
    }
}

// What the list-driven sync must still see: a parent carried, a layer changed, a collider
// destroyed earlier in the same frame (gone from rays at once, before its destroy step).
TEST_F(PhysicsTest, RaysSeeMovedLayeredAndDestroyedCollidersAtOnce) {
    SceneObject& holder = world().CreateObject("holder");
    SceneObject& ball = Sphere("ball", {0, 0, 5});
    ball.SetParent(&holder, true);
    StepFixed();
    auto at = [&](uint32_t mask = kAllLayers) {
        auto hit = host_.physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, mask);
        return hit ? hit->object : nullptr;
    };
    EXPECT_EQ(at(), &ball);
    holder.transform().set_position({3, 0, 0});  // carried off the ray, no step between
    EXPECT_EQ(at(), nullptr);
    holder.transform().set_position({0, 0, 0});
    EXPECT_EQ(at(), &ball);
    ball.set_layer(7);
    EXPECT_EQ(at(LayerMask(0)), nullptr);
    EXPECT_EQ(at(LayerMask(7)), &ball);
    ball.Destroy();  // its destroy step waits for the end of the frame
    EXPECT_EQ(at(), nullptr);
    StepFixed();
    EXPECT_EQ(at(), nullptr);
    EXPECT_EQ(host_.physics().collider_count(), 0);
}

TEST_F(PhysicsTest, DisabledCollidersEndTheirContactsAndTouchNothingUntilEnabled) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.5f, 0, 0});
    Log(a);
    Log(b);
    StepFixed(2);
    a.GetComponent<SphereCollider>()->set_enabled(false);
    StepFixed(2);
    a.GetComponent<SphereCollider>()->set_enabled(true);
    StepFixed();
    b.SetActive(false);
    StepFixed();

    std::vector<Report> expected = {
        {'b', "a", "b", 1},
        {'b', "b", "a", 1},
        {'s', "a", "b", 2},
        {'s', "b", "a", 2},
        {'e', "a", "b", 3},
        {'e', "b", "a", 3},
        // Enabled again, a joins after b and so comes second.
        {'b', "b", "a", 5},
        {'b', "a", "b", 5},
        {'e', "a", "b", 6},  // b's object is inactive: its listener hears nothing
    };
    EXPECT_EQ(log_, expected);
}

TEST_F(PhysicsTest, AColliderDestroyedInAContactCallbackIsNeverReportedAgain) {
    SceneObject& hunter = Sphere("hunter", {0, 0, 0});
    SceneObject& prey = Sphere("prey", {0.5f, 0, 0});
    SceneObject& bystander = Sphere("bystander", {-0.6f, 0, 0});
    ContactLog& hunter_log = Log(hunter);
    Log(prey);
    Log(bystander);
    // The hunter joined first, so it hears of the prey before the prey hears of it.
    hunter_log.on_begin = [](const Contact& c) {
        if (c.other->name() == "prey") c.other->Destroy();
    };
    StepFixed(2);

    std::vector<Report> expected = {
        {'b', "hunter", "prey", 1},      {'b', "hunter", "bystander", 1},
        {'b', "bystander", "hunter", 1}, {'e', "hunter", "-", 2},
        {'s', "hunter", "bystander", 2}, {'s', "bystander", "hunter", 2},
    };
    // The prey's object went at the end of the first frame: the end names nobody.
    EXPECT_EQ(log_, expected);
    for (const Report& r : log_) EXPECT_NE(r.self, "prey");
    EXPECT_EQ(log_.size(), expected.size());
}

TEST_F(PhysicsTest, AListenerThatDisablesItsOwnColliderStopsTheOthersOnItsObject) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    Sphere("b", {0.5f, 0, 0});
    ContactLog& first = Log(a);
    Log(a);  // a second listener on the same object
    first.on_begin = [&](const Contact& c) { c.collider->set_enabled(false); };
    StepFixed(2);
    std::vector<Report> expected = {{'b', "a", "b", 1}, {'e', "a", "b", 2}, {'e', "a", "b", 2}};
    // Both listeners are owed the end, since the pair began on their side.
    EXPECT_EQ(log_, expected);
}

// Listeners sit among other components; one added by a listener during a report hears that
// same report, and one destroyed hears nothing more, while the listener after it goes on
// hearing, before and after the destroyed one is gone.
TEST_F(PhysicsTest, ListenersAddedOrDestroyedAmongOtherComponentsHearFromThenOn) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.5f, 0, 0});
    a.AddComponent<Walker>(Vec3{});  // not a listener
    ContactLog& first = Log(a);
    ContactLog* added = nullptr;
    first.on_begin = [&](const Contact&) { added = &Log(a); };
    Log(b);
    StepFixed();
    ASSERT_NE(added, nullptr);
    added->on_begin = [](const Contact&) {};
    world().Destroy(first);
    StepFixed();
    StepFixed();  // first is gone from its object by now

    std::vector<Report> expected = {
        {'b', "a", "b", 1}, {'b', "a", "b", 1},  // the added listener hears the begin too
        {'b', "b", "a", 1}, {'s', "a", "b", 2}, {'s', "b", "a", 2},
        {'s', "a", "b", 3}, {'s', "b", "a", 3},
    };
    EXPECT_EQ(log_, expected);
}

TEST_F(PhysicsTest, ReportsComeInJoinOrderWithEndsFirst) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.5f, 0, 0});
    SceneObject& c = Sphere("c", {0.25f, 0.5f, 0});
    Log(c);
    Log(b);
    Log(a);
    StepFixed();
    b.transform().set_position({5, 0, 0});
    SceneObject& d = Sphere("d", {-0.5f, -0.3f, 0});
    Log(d);
    StepFixed();
    std::vector<Report> expected = {
        {'b', "a", "b", 1}, {'b', "b", "a", 1}, {'b', "a", "c", 1}, {'b', "c", "a", 1},
        {'b', "b", "c", 1}, {'b', "c", "b", 1}, {'e', "a", "b", 2}, {'e', "b", "a", 2},
        {'e', "b", "c", 2}, {'e', "c", "b", 2}, {'s', "a", "c", 2}, {'s', "c", "a", 2},
        {'b', "a", "d", 2}, {'b', "d", "a", 2},
    };
    EXPECT_EQ(log_, expected);
}

TEST_F(PhysicsTest, LayerCollisionSettingsKeepLayersApart) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.5f, 0, 0});
    a.set_layer(3);
    b.set_layer(4);
    host_.physics().SetLayerCollision(3, 4, false);
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);
    b.set_layer(5);
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
}

// Bodies that joined apart (layers that did not collide) and never move meet as soon as a
// layer or a mask lets them.
TEST_F(PhysicsTest, RestingBodiesMeetWhenALayerOrMaskChangeLetsThem) {
    host_.physics().SetLayerCollision(3, 4, false);
    host_.physics().SetLayerCollision(6, 6, false);
    SceneObject& a = world().CreateObject("a");
    a.set_layer(3);
    a.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
    SceneObject& b = world().CreateObject("b");
    b.set_layer(4);
    b.transform().set_position({0.5f, 0, 0});
    b.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
    SceneObject& c = world().CreateObject("c");
    c.set_layer(6);
    c.transform().set_position({0, 5, 0});
    c.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
    SceneObject& d = world().CreateObject("d");
    d.set_layer(6);
    d.transform().set_position({0.5f, 5, 0});
    d.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);
    b.set_layer(5);
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
    host_.physics().SetLayerCollision(6, 6, true);
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 2);
}

struct RayCase {
    const char* name;
    uint32_t mask;
    float max_distance;
    const char* hit;  // nullptr: no hit
    float distance;
};

TEST_F(PhysicsTest, RaycastsHitTheNearestColliderOnTheMasksLayers) {
    SceneObject& ground = world().CreateObject("ground");
    ground.set_layer(8);
    ground.transform().set_position({0, 0, 5});
    ground.AddComponent<BoxCollider>(BoxColliderDef{.size = {4, 4, 2}});
    SceneObject& cell = Sphere("cell", {0, 0, 10});
    cell.set_layer(9);

    const RayCase cases[] = {
        {"everything", kAllLayers, 100, "ground", 4},
        {"ground only", LayerMask(8), 100, "ground", 4},
        {"the mask skips the nearer box", LayerMask(9), 100, "cell", 9.5f},
        {"no layer of the mask", LayerMask(2), 100, nullptr, 0},
        {"too short", LayerMask(9), 9, nullptr, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = host_.physics().Raycast({0, 0, 0}, {0, 0, 2}, c.max_distance, c.mask);
        ASSERT_EQ(hit.has_value(), c.hit != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit->object->name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
        EXPECT_EQ(hit->collider->kind(),
                  hit->object == &ground ? ColliderKind::Box : ColliderKind::Sphere);
    }
}

// The object-only cast meets what the full cast meets (boxes apart, as the cells are): turned,
// scaled and nested boxes hit
// on a face, through a corner region, from inside, missed past an edge or behind the ray's
// end, beside a sphere and a capsule, with the mask taken into account.
TEST_F(PhysicsTest, ObjectRaysMeetWhatFullRaysMeet) {
    auto box = [&](const char* name, Vec3 at, Vec3 size, Vec3 turn, int layer) -> SceneObject& {
        SceneObject& object = world().CreateObject(name);
        object.set_layer(layer);
        object.transform().set_position(at);
        object.transform().set_rotation(Quat::Euler(turn));
        object.AddComponent<BoxCollider>(BoxColliderDef{.size = size});
        return object;
    };
    box("floor", {0, -0.5f, 0}, {20, 1, 30}, {0, 0, 0}, 8);
    SceneObject& holder = world().CreateObject("holder");
    holder.transform().set_local_scale({1.5f, 0.5f, 2});
    holder.transform().set_rotation(Quat::Euler({0, 35, 0}));
    for (int i = 0; i < 4; ++i) {
        SceneObject& cell =
            box("cell", {-4.5f + 3 * i, 0.6f, 2}, {2, 0.1f, 2}, {0, 10.0f * i, 5.0f * i}, 9);
        cell.SetParent(&holder, true);
    }
    Sphere("ball", {2, 1, -4}, 0.8f).set_layer(9);
    SceneObject& capsule = world().CreateObject("capsule");
    capsule.set_layer(9);
    capsule.transform().set_position({-3, 1, -3});
    capsule.AddComponent<CapsuleCollider>();
    StepFixed();

    const Vec3 eye{0.3f, 12, -14};
    int hits = 0;
    int cell_hits = 0;
    for (int x = -12; x <= 12; ++x) {
        for (int z = -12; z <= 12; ++z) {
            const Vec3 target{0.7f * x, 0, 0.9f * z};
            for (uint32_t mask : {kAllLayers, LayerMask(9), LayerMask(3)}) {
                for (float length : {40.0f, 12.0f}) {
                    auto full = host_.physics().Raycast(eye, target - eye, length, mask);
                    SceneObject* object =
                        host_.physics().RaycastObject(eye, target - eye, length, mask);
                    ASSERT_EQ(object, full ? full->object : nullptr) << x << ' ' << z;
                    hits += object != nullptr;
                    cell_hits += object != nullptr && object->name() == "cell";
                }
            }
        }
    }
    EXPECT_GT(hits, 500) << "the rays should meet the scene";
    EXPECT_GT(cell_hits, 50) << "and the cells";
    // From inside a box, it is the box.
    EXPECT_EQ(host_.physics().RaycastObject({0, -0.5f, 0}, {0, 1, 0}, 5, LayerMask(8)),
              world().Find("floor"));
}

TEST_F(PhysicsTest, RaycastsSeeCollidersWhereTheyAreNowAndNotDisabledOnes) {
    SceneObject& target = Sphere("target", {0, 0, 10});
    StepFixed();
    target.transform().set_position({0, 0, 20});
    auto hit = host_.physics().Raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);
    target.GetComponent<SphereCollider>()->set_enabled(false);
    EXPECT_FALSE(host_.physics().Raycast({0, 0, 0}, {0, 0, 1}, 100));
    EXPECT_FALSE(host_.physics().Raycast({0, 0, 0}, {0, 0, 0}, 100));  // no direction
}

// An arrow's round: shot, switched off where it hit, moved while off, switched on elsewhere.
// The broad phase hears only of boxes that changed, so each change must reach it, whether a
// ray cast or a fixed step comes first.
TEST_F(PhysicsTest, CollidersMovedWhileOffOrBetweenRaysTouchWhereTheyAreNow) {
    SceneObject& left = Sphere("left", {-10, 0, 0});
    SceneObject& right = Sphere("right", {10, 0, 0});
    SceneObject& arrow = Sphere("arrow", {-10.6f, 0, 0}, 0.25f);
    Log(left);
    Log(right);
    StepFixed(3);
    auto& collider = *arrow.GetComponent<SphereCollider>();
    collider.set_enabled(false);
    arrow.transform().set_position({10.6f, 0, 0});
    StepFixed(3);
    collider.set_enabled(true);
    StepFixed();
    // Rays down beside the spheres meet only the arrow. It moves back between two of them.
    const Vec3 down{0, -1, 0};
    auto hit = host_.physics().Raycast({10.7f, 5, 0}, down, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &arrow);
    arrow.transform().set_position({-10.6f, 0, 0});
    EXPECT_FALSE(host_.physics().Raycast({10.7f, 5, 0}, down, 10));
    hit = host_.physics().Raycast({-10.7f, 5, 0}, down, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &arrow);
    StepFixed();

    std::vector<Report> expected = {
        {'b', "left", "arrow", 1}, {'s', "left", "arrow", 2},  {'s', "left", "arrow", 3},
        {'e', "left", "arrow", 4}, {'b', "right", "arrow", 7}, {'e', "right", "arrow", 8},
        {'b', "left", "arrow", 8},
    };
    EXPECT_EQ(log_, expected);
}

// Static colliders (the board's cells and ground) are never tested against each other, but
// everything else meets them exactly as before.
TEST_F(PhysicsTest, AWalkerMeetsStaticCollidersThatNeverMeetEachOther) {
    SceneObject& ground = world().CreateObject("ground");
    ground.AddComponent<BoxCollider>(BoxColliderDef{.size = {20, 1, 20}}).set_static(true);
    SceneObject& cell = world().CreateObject("cell");
    cell.transform().set_position({0, 0.5f, 0});
    cell.AddComponent<BoxCollider>(BoxColliderDef{.size = {2, 1, 2}}).set_static(true);
    SceneObject& walker = Sphere("walker", {-2.5f, 0.5f, 0});
    walker.AddComponent<Walker>(Vec3{3, 0, 0});
    Log(ground);
    Log(cell);
    Log(walker);

    // The walker stands in the ground throughout and crosses the cell; the cell lies in the
    // ground throughout and is told nothing about it.
    StepFixed(100);
    auto count = [&](char kind, const std::string& self, const std::string& other) {
        int n = 0;
        for (const Report& r : log_) n += r.kind == kind && r.self == self && r.other == other;
        return n;
    };
    EXPECT_EQ(count('b', "walker", "ground"), 1);
    EXPECT_EQ(count('b', "ground", "walker"), 1);
    EXPECT_EQ(count('b', "walker", "cell"), 1);
    EXPECT_EQ(count('b', "cell", "walker"), 1);
    EXPECT_GT(count('s', "cell", "walker"), 10);
    EXPECT_EQ(count('e', "walker", "cell"), 1);
    EXPECT_EQ(count('e', "cell", "walker"), 1);
    for (const Report& r : log_) EXPECT_FALSE(r.self != "walker" && r.other != "walker") << r;

    // Ray casts still find a static collider.
    auto hit = host_.physics().Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &cell);
}

TEST_F(PhysicsTest, ChangingTheStaticFlagStartsOrEndsTouchingOtherStatics) {
    SceneObject& a = Sphere("a", {0, 0, 0});
    SceneObject& b = Sphere("b", {0.5f, 0, 0});
    a.GetComponent<SphereCollider>()->set_static(true);
    Log(a);
    Log(b);
    SphereCollider& b_collider = *b.GetComponent<SphereCollider>();
    StepFixed(2);
    b_collider.set_static(true);
    StepFixed(2);
    b_collider.set_static(false);
    StepFixed();

    std::vector<Report> expected = {
        {'b', "a", "b", 1}, {'b', "b", "a", 1}, {'s', "a", "b", 2}, {'s', "b", "a", 2},
        {'e', "a", "b", 3}, {'e', "b", "a", 3}, {'b', "a", "b", 5}, {'b', "b", "a", 5},
    };
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(host_.physics().contact_count(), 1);
}

// A box and a sphere resting together keep the points of their last test; once either moves,
// also between steps (a ray cast brings the world up to date), they are tested again.
TEST_F(PhysicsTest, RestingPairsKeepTheirPointsAndMovingEitherTestsThemAgain) {
    SceneObject& box = world().CreateObject("box");
    box.AddComponent<BoxCollider>(BoxColliderDef{.size = {2, 1, 1}});
    ContactLog& box_log = Log(box);
    // Over the box's corner, in reach of it.
    SceneObject& ball = Sphere("ball", {1.3f, 0.8f, 0});
    Log(ball);
    StepFixed();
    ASSERT_EQ(box_log.last_begin.point_count, 1);
    const ContactPoint first = box_log.last_begin.points[0];
    StepFixed(3);
    EXPECT_EQ(host_.physics().contact_count(), 1);
    // Out of reach, though the boxes round the two still overlap, and brought up to date by
    // a ray cast before the step, so the step itself finds nothing new to place.
    ball.transform().set_position({1.4f, 0.9f, 0});
    EXPECT_FALSE(host_.physics().Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask(7)));
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);
    ball.transform().set_position({1.3f, 0.8f, 0});
    StepFixed();
    ASSERT_EQ(box_log.last_begin.point_count, 1);
    EXPECT_EQ(box_log.last_begin.points[0].point, first.point);
    EXPECT_EQ(box_log.last_begin.points[0].normal, first.normal);
    // The box turns in place, its long side away from the sphere: apart now.
    box.transform().set_euler_angles({0, 90, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);

    std::vector<Report> expected = {
        {'b', "box", "ball", 1}, {'b', "ball", "box", 1}, {'s', "box", "ball", 2},
        {'s', "ball", "box", 2}, {'s', "box", "ball", 3}, {'s', "ball", "box", 3},
        {'s', "box", "ball", 4}, {'s', "ball", "box", 4}, {'e', "box", "ball", 5},
        {'e', "ball", "box", 5}, {'b', "box", "ball", 6}, {'b', "ball", "box", 6},
        {'e', "box", "ball", 7}, {'e', "ball", "box", 7},
    };
    EXPECT_EQ(log_, expected);
}

// The broad phase works in bounds around the field; colliders past them still touch exactly
// when they overlap, and ray casts still find them.
TEST_F(PhysicsTest, CollidersFarPastTheFieldTouchExactlyWhenTheyOverlap) {
    SceneObject& a = Sphere("a", {2000, 0, 0});
    Sphere("b", {2000.9f, 0, 0});
    Sphere("c", {3000, 0, 0});
    Sphere("d", {-5000, 0, -5000});
    Sphere("e", {-5000, 0, -5000.6f});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 2);  // a with b, d with e
    auto hit = host_.physics().Raycast({3000, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "c");
    a.transform().set_position({2999.2f, 0, 0});  // from b to c
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 2);
    a.transform().set_position({2002, 0, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);
}

// The broad phase holds a fixed number of colliders: past it, a collider meets nothing and
// the others go on; a freed place is taken by the next collider that joins.
TEST_F(PhysicsTest, CollidersPastTheBroadPhasesRoomMeetNothingAndBreakNothing) {
    std::vector<SceneObject*> crowd;
    // Room for 510: five times the most a battle of the campaign holds.
    for (int i = 0; i < 600; ++i)
        crowd.push_back(
            &Sphere("crowd", {static_cast<float>(i % 64) * 3, 0, static_cast<float>(i / 64) * 3}));
    StepFixed();
    EXPECT_LT(host_.physics().collider_count(), 600);
    EXPECT_GT(host_.physics().collider_count(), 500);
    EXPECT_EQ(host_.physics().contact_count(), 0);
    SceneObject& late = Sphere("late", {0.5f, 0, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 0);  // no room: it touches nothing
    late.Destroy();
    crowd[1]->Destroy();
    StepFixed();
    Sphere("again", {0.5f, 0, 0});
    StepFixed();
    EXPECT_EQ(host_.physics().contact_count(), 1);  // with the first of the crowd
}

TEST(Physics, CollidersMadeBeforeThePhysicsJoinIt) {
    World world;
    world.CreateObject("a").AddComponent<SphereCollider>();
    SceneObject& b = world.CreateObject("b");
    b.AddComponent<SphereCollider>();
    b.transform().set_position({0.5f, 0, 0});
    {
        Physics physics(world);
        EXPECT_EQ(physics.collider_count(), 2);
        world.Step(0.02f);
        EXPECT_EQ(physics.contact_count(), 1);
    }
    // The physics is gone; colliders destroyed later must not reach it.
    b.Destroy();
    world.Step(0.02f);
}

}  // namespace
}  // namespace mf
