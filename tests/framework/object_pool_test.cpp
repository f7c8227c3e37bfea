/*
 * Exercises the object pools against a real world, first a bare Pool and then the ObjectPool
 * registry. Templates count each copy they build in a shared counter, so a test can tell a reused
 * copy from a new one. A pool is given its template and count, then prepared, then asked for
 * copies. The map passed to both steps records which pool each copy belongs to.
 */
#include <gtest/gtest.h>

#include "framework/object_pool.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

// Counts the copies made from it, and marks each so a test can tell them apart.
struct Marked final : public Component {
    int number = 0;
};

class PoolTest : public ::testing::Test {
protected:
    // The builder captures the fixture, so a template must not be used after its test ends. The
    // scale of 3 differs from one on purpose: a copy later seen at scale one shows that the pool
    // reset it.
    Template Recipe(const char* name) {
        return Template{name, [this](SceneObject& root) {
                            root.AddComponent<Marked>().number = ++made;
                            root.transform().set_local_scale({3, 3, 3});
                        }};
    }
    SceneObject* First(Pool& pool) { return pool.Get(container.transform(), clones); }

    World world;
    // Declared after the world because its initialiser uses it.
    SceneObject& container = world.CreateObject("pools");
    std::map<int32_t, int32_t> clones;
    int made = 0;
};

TEST_F(PoolTest, APoolOfNoneMakesItsFirstCopyOnItsFirstGet) {
    Template coin = Recipe("coin");
    Pool pool;
    pool.go = &coin;
    pool.InitaPool(container.transform(), clones);
    EXPECT_EQ(made, 0);
    SceneObject* copy = First(pool);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(made, 1);
    // Handed out prepared: inactive, at scale one, under the container, and recorded.
    EXPECT_FALSE(copy->active_self());
    EXPECT_EQ(copy->transform().local_scale(), Vec3::One());
    EXPECT_EQ(copy->parent(), &container);
    EXPECT_EQ(clones.at(ObjectPool::Identity(*copy)), pool.identity());
    EXPECT_EQ(pool.actives.size(), 1u);
}

TEST_F(PoolTest, GetReturnGetOnAPoolOfOneHandsOutTheSameCopy) {
    Template coin = Recipe("coin");
    Pool pool;
    pool.go = &coin;
    pool.count = 1;
    pool.InitaPool(container.transform(), clones);
    SceneObject* copy = First(pool);
    // Activated first, so that the inactive state checked below can come only from Return.
    copy->SetActive(true);
    pool.Return(*copy);
    EXPECT_FALSE(copy->active_self());
    EXPECT_TRUE(pool.actives.empty());
    EXPECT_EQ(First(pool), copy);
    EXPECT_EQ(made, 1);
}

TEST_F(PoolTest, TheRegistryFillsItsPoolsAtStartAndTakesEachCopyBackToItsOwnPool) {
    Template coin = Recipe("coin"), scale = Recipe("scale"), star = Recipe("star");
    ObjectPool& registry = world.CreateObject("ObjectPool").AddComponent<ObjectPool>();
    registry.coinUp.go = &coin;
    registry.coinUp.count = 2;
    registry.scaleItem.go = &scale;
    registry.scaleItem.count = 1;
    registry.starItem.go = &star;
    registry.starItem.count = 1;
    world.Step(0.02f);
    // Two coins, one scale and one star: 2 + 1 + 1 = 4 copies, made by the first step.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(registry.coinUp.deactives.size(), 2u);
    EXPECT_EQ(registry.object().child_count(), 4u);

    SceneObject* c = registry.Get(registry.coinUp);
    SceneObject* s = registry.Get(registry.scaleItem);
    SceneObject* t = registry.Get(registry.starItem);
    registry.Return(*c);
    registry.Return(*s);  // the pool the lookup falls back to
    registry.Return(*t);
    EXPECT_EQ(registry.coinUp.deactives.back(), c);
    EXPECT_EQ(registry.scaleItem.deactives.back(), s);
    EXPECT_EQ(registry.starItem.deactives.back(), t);
    EXPECT_TRUE(registry.coinUp.actives.empty() && registry.scaleItem.actives.empty());

    // An object no pool made is not taken.
    SceneObject& stranger = world.CreateObject("stranger");
    registry.Return(stranger);
    EXPECT_TRUE(stranger.active_self());
    // The fallback pool is the one a stranger would wrongly land in, so its count staying at 1 is
    // the proof.
    EXPECT_EQ(registry.scaleItem.deactives.size(), 1u);
}

}  // namespace
}  // namespace mf
