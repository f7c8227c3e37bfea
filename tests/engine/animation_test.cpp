/*
 * Steps a world in fixed slices of 0.1 s and checks how far clips and effects have got. The
 * fixture puts an Animator on one object and lets it move a child, so motion shows as the child's
 * distance from its rest position. The particle test uses its own world.
 */
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/particle_effect.h"
#include "platform/world.h"

namespace mf {
namespace {

class AnimationTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1f);
    }
    // Declared first because the references below are initialised from it.
    World world;
    SceneObject& unit = world.CreateObject("unit");
    SceneObject& model = world.CreateObject("model", &unit);
    Animator& animator = unit.AddComponent<Animator>();
};

TEST_F(AnimationTest, ClipsRunForTheirLengthOverTheSpeedAndReturnToRest) {
    animator.clips = {{"attack", 0.8f, false, ClipMotion::Lunge, 0.5f},
                      {"walk", 0.4f, true, ClipMotion::Bob, 0.2f}};
    animator.target = Ref<SceneObject>(model);
    animator.speed = 2;
    EXPECT_FLOAT_EQ(animator.ClipLength("attack"), 0.8f);
    EXPECT_EQ(animator.ClipLength("missing"), 0);
    EXPECT_FALSE(animator.Play("missing"));

    ASSERT_TRUE(animator.Play("attack"));
    Frames(2);  // 0.4 s of clip time at speed 2: the middle of the lunge
    EXPECT_NEAR(animator.normalized_time(), 0.5f, 1e-4);
    EXPECT_GT(model.transform().local_position().Length(), 0.1f) << "the model lunges";
    // Five frames in all make 0.5 s, or 1.0 s of clip time at speed 2, past the clip's 0.8 s.
    Frames(3);
    EXPECT_FALSE(animator.playing());
    EXPECT_NEAR(model.transform().local_position().Length(), 0, 1e-4) << "back at rest";

    ASSERT_TRUE(animator.Play("walk"));
    // One second at speed 2 is 2 s of clip time, five rounds of the 0.4 s clip.
    Frames(10);
    EXPECT_TRUE(animator.playing()) << "a looping clip keeps playing";
}

TEST(ParticleEffect, PlaysAtAPositionForItsDuration) {
    World world;
    auto& effect = world.CreateObject("win_par").AddComponent<ParticleEffect>();
    effect.duration = 0.3f;
    effect.Play({1, 2, 3});
    EXPECT_EQ(effect.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(effect.playing());
    // Four steps reach 0.4 s, just past the duration of 0.3 s.
    for (int i = 0; i < 4; ++i) world.Step(0.1f);
    EXPECT_FALSE(effect.playing());
}

}  // namespace
}  // namespace mf
