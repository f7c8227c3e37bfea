/*
 * Checks that the camera's separate ways of projecting agree with each other: world point to
 * pixel, pixel to ray, and the view and projection matrices. Tests build a fresh world, often with
 * the tilted 540 by 960 camera from BattleCamera, send points through one path and compare the
 * result with another path or with plain trigonometry. Others cover how the main camera is picked,
 * how a transform's matrix matches its point transform, and how a lens widens on narrow screens.
 */
#include "platform/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

// The tolerance bounds the error on each axis, not the distance between the points. A failure is
// reported at these lines, not at the caller's.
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
    // Tests write pixels against this size: {270, 480} is the centre and y = 960 the top edge, so
    // changing it means changing those numbers too.
    camera.screen_size = {540, 960};
    return camera;
}

TEST(Camera, TheScreenCentreLooksAlongTheForwardAxis) {
    World world;
    Camera& camera = BattleCamera(world);
    Ray ray = camera.ScreenPointToRay({270, 480});
    ExpectNear(ray.direction, camera.transform().forward(), 1e-5f);
    // Rays start on the near plane, 0.3 in front of the camera, not at the camera's own position.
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
        // Going the straight-line distance from the ray's origin must land on the starting point,
        // so this also checks that distances along a ray are in world units.
        Vec3 back = ray.GetPoint(Distance(ray.origin, world_point));
        ExpectNear(back, world_point, 2e-3f);
    }
}

TEST(Camera, ScreenOriginIsTheBottomLeftCorner) {
    World world;
    Camera& camera = BattleCamera(world);
    camera.transform().set_rotation(Quat::Identity());
    camera.transform().set_position({0, 0, 0});
    // With a 60 degree vertical angle the view reaches 5 * tan(30) = 2.89 above the axis at depth
    // 5, so y = 1 lands near pixel 480 + 480 / 2.89 = 646.
    Vec3 right_above = camera.WorldToScreenPoint({1, 1, 5});
    EXPECT_GT(right_above.x, 270);
    EXPECT_GT(right_above.y, 480);
    EXPECT_FLOAT_EQ(right_above.z, 5);
    // The top edge is half the vertical field of view above the axis.
    Ray top = camera.ScreenPointToRay({270, 960});
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * kRadToDeg, 30, 1e-3f);
    // Depth is signed: a point behind the camera comes out negative, which is what the round-trip
    // test's check on screen.z relies on.
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST(Camera, MainIsTheFirstActiveCameraTaggedMainCamera) {
    World world;
    world.CreateObject("untagged").AddComponent<Camera>();
    SceneObject& hidden = world.CreateObject("hidden");
    hidden.set_tag("MainCamera");
    hidden.AddComponent<Camera>();
    hidden.SetActive(false);
    // Neither camera qualifies yet: one is active without the tag, the other tagged but inactive.
    // The answer is then null, not a fallback to some other camera.
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera& battle = BattleCamera(world);
    EXPECT_EQ(Camera::main(world), &battle);
    hidden.SetActive(true);
    // Once active, the hidden camera wins over the battle camera because its object was created
    // earlier.
    EXPECT_EQ(Camera::main(world), hidden.GetComponent<Camera>());
}

// A renderer drawing with the two matrices puts every point where the game's own projection
// (touches, the dump, world texts) says it is, and clips at the near and far planes.
TEST(Camera, TheMatricesProjectToTheSamePixelsAsTheCamera) {
    World world;
    Camera& camera = BattleCamera(world);
    // Yaw and roll on top of the pitch make screen x and y each depend on all three world axes, so
    // a swapped axis or a wrong rotation order shows up.
    camera.transform().set_euler_angles({60, 25, 5});
    const Mat4 clip_from_world = camera.ProjectionMatrix() * camera.ViewMatrix();
    for (float x : {-6.0f, 0.0f, 4.5f})
        for (float z : {-4.0f, 3.0f, 12.0f})
            for (float y : {0.0f, 2.0f}) {
                const Vec3 point{x, y, z};
                float w = 0;
                const Vec3 clip = clip_from_world.TransformPoint(point, &w);
                const Vec3 expected = camera.WorldToScreenPoint(point);
                // The divisions below need a positive w, so a point behind the camera ends the
                // test here.
                ASSERT_GT(w, 0);
                // After the division by w, x runs from -1 at the left edge to 1 at the right;
                // adding 1 and halving turns that into a share of the width, so 0 becomes pixel
                // 270.
                EXPECT_NEAR((clip.x / w + 1) * 0.5f * 540, expected.x, 1e-2f);
                EXPECT_NEAR((clip.y / w + 1) * 0.5f * 960, expected.y, 1e-2f);
                EXPECT_NEAR(w, expected.z, 1e-4f);  // the depth in front of the camera
            }
    const Transform& t = camera.transform();
    // Depth after the division runs from -1 at the near plane, 0.3 away, to 1 at the far plane,
    // 1000 away.
    for (auto [distance, ndc_z] : {std::pair{0.3f, -1.0f}, std::pair{1000.0f, 1.0f}}) {
        float w = 0;
        const Vec3 clip = clip_from_world.TransformPoint(t.position() + t.forward() * distance, &w);
        EXPECT_NEAR(clip.z / w, ndc_z, 1e-3f) << distance;
    }
}

TEST(Transform, ItsMatrixPlacesPointsAsTransformPointDoes) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    parent.transform().set_position({1, 2, 3});
    parent.transform().set_euler_angles({10, 40, -20});
    // Unequal scales on a turned parent, with a child turned by 90 degrees, make the result depend
    // on the order in which scale, rotation and position are combined.
    parent.transform().set_local_scale({2, 0.5f, 1.5f});
    SceneObject& child = world.CreateObject("child", &parent);
    child.transform().set_local_position({0.5f, -1, 2});
    child.transform().set_local_euler_angles({0, 90, 0});
    const Mat4 m = child.transform().LocalToWorldMatrix();
    for (Vec3 local : {Vec3{}, Vec3{1, 0, 0}, Vec3{0.3f, -2, 5}}) {
        float w = 0;
        ExpectNear(m.TransformPoint(local, &w), child.transform().TransformPoint(local), 1e-4f);
        // Exact on purpose: placing a point involves no perspective, so w must stay 1.
        EXPECT_EQ(w, 1);
    }
}

// A lens that keeps a least horizontal angle: a narrow screen sees more above and below so
// that what spans that angle side to side still reaches the edges; a wide one keeps its
// vertical angle. Rays and the drawing matrix follow the same widened lens.
TEST(Camera, ANarrowScreenWidensTheViewToKeepTheLeastHorizontalAngle) {
    struct Case {
        Vec2 screen;
        float vertical;  // degrees the screen gets
    };
    // Half of the 40 degree least angle. Dividing it by the aspect gives the half-height needed:
    // for 1080 by 1920, 0.364 / 0.5625 = 0.647, an angle of about 65.8 degrees. At 800 by 800 the
    // usual 60 already covers it.
    const float tan20 = std::tan(20 * kDegToRad);
    const Case cases[] = {
        {{1080, 1920}, 2 * std::atan(tan20 / (1080.0f / 1920)) / kDegToRad},
        {{412, 962}, 2 * std::atan(tan20 / (412.0f / 962)) / kDegToRad},
        {{1920, 1080}, 60},
        {{800, 800}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        World world;
        SceneObject& object = world.CreateObject("camera");
        Camera& camera =
            object.AddComponent<Camera>(CameraDef{.field_of_view = 60, .min_horizontal_fov = 40});
        camera.screen_size = c.screen;
        EXPECT_NEAR(camera.vertical_fov(), c.vertical, 1e-3f);
        // Half the width seen at depth 10, so a point this far to the side must sit exactly on the
        // right edge in each check below.
        const float half_width =
            10 * std::tan(camera.vertical_fov() * 0.5f * kDegToRad) * camera.aspect();
        EXPECT_GE(half_width, 10 * tan20 - 1e-3f);  // the 40 degrees always fit
        const Vec3 edge = camera.WorldToScreenPoint({half_width, 0, 10});
        EXPECT_NEAR(edge.x, c.screen.x, 0.05f);
        const Ray ray = camera.ScreenPointToRay({c.screen.x, c.screen.y * 0.5f});
        EXPECT_NEAR(ray.direction.x / ray.direction.z, half_width / 10, 1e-4f);
        float w = 0;
        // The camera was left at its starting pose, so the world point serves as a view-space
        // point and no view matrix is needed.
        const Vec3 clip = camera.ProjectionMatrix().TransformPoint({half_width, 0, 10}, &w);
        EXPECT_NEAR(clip.x / w, 1, 1e-4f);
    }
}

}  // namespace
}  // namespace mf
