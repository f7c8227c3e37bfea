#include "platform/camera.h"

#include <gtest/gtest.h>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The battle camera's pose: up and behind the board, looking down.
Camera& BattleCamera(World& world) {
    SceneObject& object = world.CreateObject("Main Camera");
    object.set_tag("MainCamera");
    object.transform().set_position({0, 16.76f, -11.09f});
    object.transform().set_euler_angles({60, 0, 0});
    auto& camera = object.AddComponent<Camera>();
    camera.screen_size = {540, 960};
    return camera;
}

TEST(Camera, TheScreenCentreLooksAlongTheForwardAxis) {
    World world;
    Camera& camera = BattleCamera(world);
    Ray ray = camera.ScreenPointToRay({270, 480});
    ExpectNear(ray.direction, camera.transform().forward(), 1e-5f);
    ExpectNear(ray.origin, camera.transform().position() + camera.transform().forward() * 0.3f,
               1e-4f);
}

TEST(Camera, ScreenPointsAndRaysRoundTrip) {
    World world;
    Camera& camera = BattleCamera(world);
    const Vec3 points[] = {{0, 0, 0}, {3, 0, 4}, {-2.5f, 1, 7}, {4, -1, -3}};
    for (Vec3 world_point : points) {
        Vec3 screen = camera.WorldToScreenPoint(world_point);
        ASSERT_GT(screen.z, 0) << "the point should lie in front of the camera";
        Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
        Vec3 back = ray.GetPoint(Distance(ray.origin, world_point));
        ExpectNear(back, world_point, 2e-3f);
    }
}

TEST(Camera, ScreenOriginIsTheBottomLeftCorner) {
    World world;
    Camera& camera = BattleCamera(world);
    camera.transform().set_rotation(Quat::Identity());
    camera.transform().set_position({0, 0, 0});
    Vec3 right_above = camera.WorldToScreenPoint({1, 1, 5});
    EXPECT_GT(right_above.x, 270);
    EXPECT_GT(right_above.y, 480);
    EXPECT_FLOAT_EQ(right_above.z, 5);
    // The top edge is half the vertical field of view above the axis.
    Ray top = camera.ScreenPointToRay({270, 960});
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRadToDeg, 30, 1e-3f);
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCamera) {
    World world;
    world.CreateObject("untagged").AddComponent<Camera>();
    SceneObject& hidden = world.CreateObject("hidden");
    hidden.set_tag("MainCamera");
    hidden.AddComponent<Camera>();
    hidden.SetActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera& battle = BattleCamera(world);
    EXPECT_EQ(Camera::main(world), &battle);
    hidden.SetActive(true);
    EXPECT_EQ(Camera::main(world), hidden.GetComponent<Camera>());
}

}  // namespace
}  // namespace mf
