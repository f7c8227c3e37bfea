/*
 * Checks how a target is picked from a list of units: the nearest living one within reach of a
 * point, or null. The fixture boots an empty scene, then the tests place units in its world and
 * query lists of references to them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/combatant.h"
#include "engine/headless_host.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

struct Standing final : Component {
    bool dead = false;
};

class Targeting : public ::testing::Test {
protected:
    Targeting() : host_(scenes_, {}) {
        scenes_.Register(0, "empty", [](World&) {});
        host_.Boot();
    }
    Ref<Standing> At(Vec3 position, bool dead = false) {
        SceneObject& object = host_.world().CreateObject("unit");
        object.transform().set_position(position);
        Standing& unit = object.AddComponent<Standing>();
        unit.dead = dead;
        return unit;
    }
    // Declared before host_, whose constructor takes it: members are built in this order and
    // destroyed in reverse.
    SceneRegistry scenes_;
    HeadlessHost host_;
};

TEST_F(Targeting, TheNearestLivingUnitWinsAndTiesGoToTheEarlierOne) {
    std::vector<Ref<Standing>> list = {At({0, 0, 5}), At({3, 0, 4}), At({0, 0, 1}, true)};
    // Both at distance 5: the first listed; the nearer dead one is skipped.
    EXPECT_EQ(NearestLiving(list, {}), list[0].get());
    list.push_back(At({0, 0, -2}));
    EXPECT_EQ(NearestLiving(list, {}), list[3].get());
}

TEST_F(Targeting, NothingFarOrGoneIsChosen) {
    // The first unit lives but is too far; the second is near but gone once the frame has run.
    std::vector<Ref<Standing>> list = {At({100000, 0, 0}), At({0, 0, 1})};
    list[1]->object().Destroy();
    host_.StepFrames(1);
    EXPECT_EQ(NearestLiving(list, {}), nullptr);
    EXPECT_EQ(NearestLiving(std::vector<Ref<Standing>>{}, {}), nullptr);
}

}  // namespace
}  // namespace mf
