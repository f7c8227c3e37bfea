#include "render/scene_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "models/mesh_builder.h"
#include "models/model_library.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/model_view.h"
#include "platform/particle_effect.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "platform/world_bar.h"
#include "platform/world_text.h"
#include "render/sprite_batch.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/render/gl_test_context.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

using test::GlTestContext;
using test::Pixel;

// Side of the square frame in pixels. Cameras and canvases are given the same size, so screen
// points can be used directly as pixel coordinates, with 64 as the middle.
constexpr int kSize = 128;

// Holds the context, the renderer and the last frame read back; each test makes its own World.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gl_ = GlTestContext::Make(kSize, kSize, why);
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests use
        // gl_ and renderer_ without checking them.
        if (!gl_) GTEST_SKIP() << "no OpenGL context: " << why;
        // Needs the context from the line above, since its GL functions are loaded through it.
        renderer_ = SceneRenderer::Create(&GlTestContext::Load, {}, why);
        ASSERT_NE(renderer_, nullptr) << why;
    }

    // The camera at the origin looking along +z, drawing on the test's frame.
    Camera& MakeCamera(World& world) {
        SceneObject& object = world.CreateObject("Main Camera");
        object.set_tag("MainCamera");
        Camera& camera = object.AddComponent<Camera>();
        camera.screen_size = {kSize, kSize};
        return camera;
    }
    // Names the object after its mesh, so the name has to be read before the pointer is moved into
    // the component.
    SceneObject& MakeMesh(World& world, MeshPtr mesh, Vec3 at, Material material = {}) {
        SceneObject& object = world.CreateObject(mesh->name);
        object.transform().set_position(at);
        object.AddComponent<MeshRenderer>(std::move(mesh), material);
        return object;
    }
    static MeshPtr Cube(Color color = {0.8f, 0.8f, 0.8f, 1}) {
        return MeshBuilder("cube").Box({}, {1, 1, 1}, color).Finish();
    }

    // Draws the world and reads it into pixels_. The reference returned is to that one buffer,
    // which the next Frame overwrites: a test that compares two frames has to copy the first.
    const std::vector<Pixel>& Frame(const World& world) {
        gl_->Bind();
        renderer_->Draw(world, kSize, kSize);
        gl_->Read(pixels_);
        return pixels_;
    }
    Pixel At(int x, int y) const { return gl_->At(pixels_, x, y); }
    // Drops the fraction to find the pixel. No flip is needed, as screen points and the rows read
    // back both count y from the bottom. The point must lie on the frame, since the index is not
    // checked.
    Pixel At(Vec3 screen) const {
        return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // Compares the colour channels only; alpha is left out.
    static bool Near(Pixel a, Pixel b, int tolerance = 6) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are not `background`.
    int Changed(int x0, int y0, int x1, int y1, Pixel background) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += Near(At(x, y), background) ? 0 : 1;
        return count;
    }

    // Declared before the renderer, so it is destroyed after it and the context still exists while
    // the renderer is torn down.
    std::unique_ptr<GlTestContext> gl_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::vector<Pixel> pixels_;
};

TEST_F(Renderer, AMeshInFrontOfTheCameraChangesThePixelsWhereItProjectsAndNoOthers) {
    World world;
    Camera& camera = MakeCamera(world);
    // An empty world gives the background colour, so no sky colour has to be written into the
    // test.
    const Pixel sky = [&] {
        Frame(world);
        return At(kSize / 2, kSize / 2);
    }();
    // Off to the right and up, so that a mirrored or upside-down projection misses it.
    SceneObject& cube = MakeMesh(world, Cube(), {1.5f, 1, 8});
    Frame(world);
    const Vec3 center = camera.WorldToScreenPoint(cube.transform().position());
    // The cube must land well away from both centre lines, or its mirror images would fall on the
    // cube itself and the checks below would prove nothing.
    ASSERT_GT(center.x, kSize / 2 + 10);
    ASSERT_GT(center.y, kSize / 2 + 10);
    EXPECT_FALSE(Near(At(center), sky));
    // Its mirror images across the centre and the far corners stay sky.
    EXPECT_TRUE(Near(At(kSize - 1 - static_cast<int>(center.x), static_cast<int>(center.y)), sky));
    EXPECT_TRUE(Near(At(static_cast<int>(center.x), kSize - 1 - static_cast<int>(center.y)), sky));
    EXPECT_TRUE(Near(At(2, 2), sky));
    // The cube spans about one unit at eight units: a few pixels beyond its edge stay sky.
    const Vec3 right_edge =
        camera.WorldToScreenPoint(cube.transform().position() + Vec3{0.5f, 0, -0.5f});
    EXPECT_TRUE(Near(At(static_cast<int>(right_edge.x) + 3, static_cast<int>(center.y)), sky));

    // Behind the camera it draws nothing.
    cube.transform().set_position({1.5f, 1, -8});
    // At z = -8 a projection that ignored the sign of the depth would still put it on the frame,
    // so the whole frame is compared.
    Frame(world);
    EXPECT_EQ(Changed(0, 0, kSize, kSize, sky), 0);
}

TEST_F(Renderer, OnlyFacesTurnedTowardTheCameraAreDrawn) {
    World world;
    Camera& camera = MakeCamera(world);
    // Wound outward by the right-hand rule, as the model builder winds every face: its
    // outside looks at the camera (toward -z), then away.
    auto face = [](bool toward_camera) {
        Mesh mesh;
        mesh.name = toward_camera ? "toward" : "away";
        mesh.positions = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
        // Swapping two corners reverses the winding. In the first order the edges (1, 2, 0) and
        // (2, 0, 0) have a cross product of (0, 0, -4), which points at the camera; swapped, it
        // points away. The normals are turned to match, so winding and lighting agree.
        if (!toward_camera) std::swap(mesh.positions[1], mesh.positions[2]);
        const Vec3 n{0, 0, toward_camera ? -1.0f : 1.0f};
        mesh.normals = {n, n, n};
        mesh.colors.assign(3, {1, 0, 0, 1});
        mesh.indices = {0, 1, 2};
        return std::make_shared<const Mesh>(std::move(mesh));
    };
    SceneObject& toward = MakeMesh(world, face(true), {0, 0, 5});
    Frame(world);
    // At y = -0.3 the triangle reaches 0.65 to either side of the middle, so the probe is well
    // inside it.
    const Vec3 middle = camera.WorldToScreenPoint({0, -0.3f, 5});
    const Pixel drawn = At(middle);
    EXPECT_GT(drawn.r, drawn.b + 60);
    toward.SetActive(false);
    MakeMesh(world, face(false), {0, 0, 5});
    Frame(world);
    // With the face culled the probe sees the sky, which has more blue than red.
    EXPECT_LT(At(middle).r, At(middle).b);
}

TEST_F(Renderer, AFaceTheLightFallsOnIsBrighterThanOneTurnedAway) {
    World world;
    MakeCamera(world);
    SceneObject& cube = MakeMesh(world, Cube(), {0, 0, 4});
    SceneObject& sun = world.CreateObject("sun");
    sun.AddComponent<Light>(LightDef{.ambient_intensity = 0.3f});
    // The camera sees the cube's -z face: light travelling +z falls on it.
    auto brightness = [&](Vec3 euler) {
        sun.transform().set_euler_angles(euler);
        Frame(world);
        return At(kSize / 2, kSize / 2).Brightness();
    };
    const int lit = brightness({0, 0, 0});
    // Half a turn about y sends the light along -z, onto the cube's far side; a quarter turn sends
    // it along x, edge-on to the face being probed.
    const int away = brightness({0, 180, 0});
    // Measured last, so the sun stays at this angle for the tint and emissive frames below.
    const int grazing = brightness({0, 90, 0});
    EXPECT_GT(lit, away + 150);
    EXPECT_GT(lit, grazing);
    EXPECT_GT(grazing, away);
    // Soft shade: the side away from the light still shows, lit by the sky alone.
    EXPECT_GT(away, 60);
    (void)cube;

    // The tint multiplies the vertex colours and emissive adds to them.
    Material& material = cube.GetComponent<MeshRenderer>()->material;
    material.tint = {1, 0, 0, 1};
    Frame(world);
    EXPECT_GT(At(kSize / 2, kSize / 2).r, 40);
    // The tint has no green, so the product is zero there whatever the light.
    EXPECT_LT(At(kSize / 2, kSize / 2).g, 8);
    material.emissive = {0, 0, 1, 0};
    Frame(world);
    // The tint also removed the blue, so all of it here comes from the emissive colour.
    EXPECT_GT(At(kSize / 2, kSize / 2).b, 240);
}

// The page's start makes the renderer in two halves with other work between them: the frame
// must be the one a renderer made at once draws, meshes, interface, text and icons alike.
TEST_F(Renderer, MadeInTwoHalvesItDrawsWhatOneMadeAtOnceDraws) {
    World world;
    MakeCamera(world);
    MakeMesh(world, Cube({0.9f, 0.5f, 0.2f, 1}), {0.5f, 0, 4});
    SceneObject& canvas = test::MakeCanvas(world, "Canvas", 0, {kSize, kSize});
    test::MakeImage(canvas, "image", {30, 30}, {40, 20}).GetComponent<Image>()->color = {0, 1, 0,
                                                                                         1};
    SceneObject& label = world.CreateObject("label", &canvas);
    label.set_layer(LayerNames::kUi);
    RectTransform& rect = label.AddComponent<RectTransform>();
    rect.anchor_min = rect.anchor_max = {0, 0};
    rect.anchored_position = {64, 100};
    rect.size_delta = {100, 30};
    Text& text = label.AddComponent<Text>();
    text.text = "Go 12";
    text.font_size = 24;
    SceneObject& sun = world.CreateObject("sun");
    sun.transform().set_euler_angles({40, 30, 0});
    sun.AddComponent<Light>();
    const std::vector<Pixel> at_once = Frame(world);
    std::string why;
    renderer_ = SceneRenderer::Begin(&GlTestContext::Load, {}, why);
    ASSERT_NE(renderer_, nullptr) << why;
    // Another renderer made and dropped meanwhile leaves the first's started programs alone.
    ASSERT_NE(SceneRenderer::Create(&GlTestContext::Load, {}, why), nullptr) << why;
    ASSERT_TRUE(renderer_->Complete(why)) << why;
    const std::vector<Pixel>& halves = Frame(world);
    int differ = 0;
    for (std::size_t i = 0; i < halves.size(); ++i) differ += halves[i] == at_once[i] ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

// The font is read in the second half: a missing one fails it, named, and nothing is drawn.
TEST_F(Renderer, AMissingFontFailsTheSecondHalfWithItsPath) {
    std::string why;
    std::unique_ptr<SceneRenderer> renderer =
        SceneRenderer::Begin(&GlTestContext::Load, {.font_path = "/no/such/font.ttf"}, why);
    ASSERT_NE(renderer, nullptr) << why;
    EXPECT_FALSE(renderer->Complete(why));
    EXPECT_NE(why.find("/no/such/font.ttf"), std::string::npos) << why;
}

TEST_F(Renderer, ThePhoneDialectOfTheShadersDrawsTheSameFrame) {
    World world;
    MakeCamera(world);
    MakeMesh(world, Cube({0.9f, 0.5f, 0.2f, 1}), {0.5f, 0, 4});
    SceneObject& canvas = test::MakeCanvas(world, "Canvas", 0, {kSize, kSize});
    test::MakeImage(canvas, "image", {30, 30}, {40, 20}).GetComponent<Image>()->color = {0, 1, 0,
                                                                                         1};
    SceneObject& sun = world.CreateObject("sun");
    sun.transform().set_euler_angles({40, 30, 0});
    sun.AddComponent<Light>();
    // A copy, because the next Frame writes over the buffer that this one returns.
    const std::vector<Pixel> desktop = Frame(world);
    std::string why;
    renderer_ = SceneRenderer::Create(&GlTestContext::Load, {.gles = true}, why);
    // Desktop Mesa compiles ES shaders in a core context; a driver that cannot is no fault here.
    if (!renderer_) GTEST_SKIP() << "no ES shaders in this context: " << why;
    const std::vector<Pixel>& phone = Frame(world);
    int differ = 0;
    // Two steps a channel are allowed for rounding between the two dialects; a pixel beyond that
    // counts as different.
    for (std::size_t i = 0; i < phone.size(); ++i) differ += Near(phone[i], desktop[i], 2) ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

TEST_F(Renderer, ASeeThroughMeshShowsWhatIsBehindIt) {
    World world;
    MakeCamera(world);
    MakeMesh(world, Cube({0, 0, 1, 1}), {0, 0, 8});
    SceneObject& front = MakeMesh(world, Cube({1, 0, 0, 1}), {0, 0, 4});
    // Half size at half the distance, so that it covers about as much of the frame as the blue
    // cube; the middle pixel lies on both.
    front.transform().set_local_scale({0.5f, 0.5f, 0.5f});
    Frame(world);
    const Pixel solid = At(kSize / 2, kSize / 2);
    // Only the tint's alpha changes, with the mesh left as it is: half of the red should stay and
    // half of the blue come through.
    front.GetComponent<MeshRenderer>()->material.tint = {1, 1, 1, 0.5f};
    Frame(world);
    const Pixel blended = At(kSize / 2, kSize / 2);
    EXPECT_GT(solid.r, 100);
    // While opaque, the front cube hides the blue one completely.
    EXPECT_LT(solid.b, 10);
    EXPECT_GT(blended.b, 30);
    EXPECT_GT(blended.r, 30);
}

// The field may skip the frame's clear when its top face fills the view: whatever the frame
// before left, colour or depth, must not show through, and a field that leaves sky in view
// must keep the clear.
TEST_F(Renderer, AFieldThatFillsTheViewLeavesNothingOfTheFrameBeforeAndOneThatDoesNotKeepsTheSky) {
    struct Case {
        const char* what;
        Vec3 field_scale;
        bool sky_in_corners;
        int strip;  // pixels reserved at the bottom
    };
    constexpr int kStrip = 16;
    const Case cases[] = {
        {"a field wider than the view", {20, 1, 20}, false, 0},
        {"a field smaller than the view", {3, 1, 3}, true, 0},
        {"a field wider than the view over a strip", {20, 1, 20}, false, kStrip},
    };
    World before;
    MakeCamera(before);
    const Pixel sky = [&] {
        Frame(before);
        return At(2, 2);
    }();
    // A red wall right in front of the camera: its colour everywhere, its depth the nearest.
    SceneObject& wall = MakeMesh(before, Cube({1, 0, 0, 1}), {0, 0, 1});
    wall.transform().set_local_scale({10, 10, 0.2f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame(before);
        ASSERT_GT(At(2, 2).r, At(2, 2).g + 100);
        World world;
        Camera& camera = MakeCamera(world);
        camera.screen_size = {kSize, static_cast<float>(kSize - c.strip)};
        // Looking steeply down on the field from above it.
        camera.transform().set_position({0, 6, 0});
        camera.transform().set_euler_angles({75, 0, 0});
        SceneObject& field = MakeMesh(world, Cube({0.3f, 0.8f, 0.3f, 1}), {0, -0.5f, 1.6f});
        field.transform().set_local_scale(c.field_scale);
        field.GetComponent<MeshRenderer>()->ground = true;
        renderer_->set_reserved_bottom(c.strip);
        // A blue box standing on it, farther than the wall was: the wall's depth must be gone.
        MakeMesh(world, Cube({0, 0, 1, 1}), {0, 0.5f, 1.6f});
        Frame(world);
        const Vec3 box =
            camera.WorldToScreenPoint({0, 1, 1.6f}) + Vec3{0, static_cast<float>(c.strip), 0};
        ASSERT_GT(box.z, 0);
        EXPECT_GT(At(box).b, At(box).r + 60);
        int red = 0, strip_not_sky = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                red += At(x, y).r > At(x, y).g + 60 ? 1 : 0;
                strip_not_sky += y < c.strip && !Near(At(x, y), sky) ? 1 : 0;
            }
        EXPECT_EQ(red, 0);
        EXPECT_EQ(strip_not_sky, 0);
        const int low = c.strip + 1, high = kSize - 2;
        for (auto [x, y] : {std::pair{1, low}, {high, low}, {1, high}, {high, high}})
            EXPECT_EQ(Near(At(x, y), sky), c.sky_in_corners) << x << ", " << y;
    }
}

TEST_F(Renderer, AMeshItCannotDrawIsSkippedAndTheRestIsDrawn) {
    // Each case takes a sound cube and damages it in one way, so a failure points to a single
    // check in the renderer.
    struct Case {
        const char* fault;
        void (*spoil)(Mesh&);
    };
    const Case cases[] = {
        {"an index out of range", [](Mesh& m) { m.indices[1] = 999; }},
        {"no triangles", [](Mesh& m) { m.indices.clear(); }},
        {"a position that is not a number", [](Mesh& m) { m.positions[0].x = std::nanf(""); }},
        {"attribute arrays of different lengths", [](Mesh& m) { m.colors.pop_back(); }},
    };
    // Draws the bad mesh in the middle and a good green cube to its right, checks that the green
    // one shows and the middle does not, and returns the number of draw calls. With no bad mesh
    // the result is the baseline.
    auto draw_calls = [&](MeshPtr bad) {
        World world;
        Camera& camera = MakeCamera(world);
        if (bad) MakeMesh(world, std::move(bad), {0, 0, 4});
        SceneObject& good = MakeMesh(world, Cube({0, 1, 0, 1}), {1.5f, 0, 6});
        Frame(world);
        const Pixel green = At(camera.WorldToScreenPoint(good.transform().position()));
        EXPECT_GT(green.g, green.r + 60);
        EXPECT_LT(At(kSize / 2, kSize / 2).r, 200);  // sky, not the red cube
        return renderer_->stats().draw_calls;
    };
    const int good_alone = draw_calls(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A MeshPtr points to a const mesh, so the cube is copied before it is spoilt.
        Mesh bad = *Cube({1, 0, 0, 1});
        c.spoil(bad);
        // The same count as for the good cube alone shows that the bad mesh was dropped before any
        // draw call was made for it.
        EXPECT_EQ(draw_calls(std::make_shared<const Mesh>(std::move(bad))), good_alone);
    }
}

// Interface: a canvas whose units are the frame's pixels.
class Interface : public Renderer {
protected:
    // Each call makes a new canvas, so tests can stack several by their sort order.
    SceneObject& Canvas(World& world, int sort_order = 0) {
        return test::MakeCanvas(world, "Canvas", sort_order, {kSize, kSize});
    }
    // The centre is measured in pixels from the canvas's lower left corner: a centre of (64, 64)
    // and a size of (80, 60) span 24..104 by 34..94.
    Image& Block(SceneObject& canvas, Vec2 center, Vec2 size, Color color) {
        Image& image = *test::MakeImage(canvas, "image", center, size).GetComponent<Image>();
        image.color = color;
        return image;
    }
};

TEST_F(Interface, AnImageDrawsItsColourInItsRectAndItsFillCutsIt) {
    struct Case {
        Image::FillMethod method;
        float amount;
        // Which quarters of the rectangle show, probed at their middles: left-bottom,
        // right-bottom, left-top, right-top.
        bool shown[4];
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 1, {true, true, true, true}},
        {Image::FillMethod::Horizontal, 0.5f, {true, false, true, false}},
        {Image::FillMethod::Vertical, 0.5f, {true, true, false, false}},
        // Clockwise from twelve o'clock: half a turn covers the right half.
        {Image::FillMethod::Radial, 0.5f, {false, true, false, true}},
        {Image::FillMethod::Radial, 0.25f, {false, false, false, true}},
        {Image::FillMethod::Horizontal, 0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << static_cast<int>(c.method) << " amount " << c.amount);
        World world;
        SceneObject& canvas = Canvas(world);
        Image& image = Block(canvas, {64, 64}, {80, 60}, {1, 0, 0, 1});
        image.fill_method = c.method;
        image.fill_amount = c.amount;
        Frame(world);
        const Pixel background = At(2, 2);
        // The quarters are 40 x 30 pixels, so their middles lie 20 in from the sides and 15 in
        // from the bottom and top: 24 + 20 = 44, 104 - 20 = 84, 34 + 15 = 49 and 94 - 15 = 79.
        const int probes[4][2] = {{44, 49}, {84, 49}, {44, 79}, {84, 79}};
        for (int q = 0; q < 4; ++q) {
            const Pixel p = At(probes[q][0], probes[q][1]);
            // A quarter counts as shown only in nearly pure red, so a half-blended one would read
            // as hidden.
            EXPECT_EQ(p.r > 240 && p.g < 15, c.shown[q]) << "quarter " << q;
        }
        // Nothing outside its rectangle (24..104 x 34..94).
        EXPECT_EQ(Changed(0, 0, kSize, 32, background), 0);
        // The bands stop two pixels short of the rectangle, which leaves room for a softened edge.
        EXPECT_EQ(Changed(0, 96, kSize, kSize, background), 0);
        EXPECT_EQ(Changed(0, 0, 22, kSize, background), 0);
        EXPECT_EQ(Changed(106, 0, kSize, kSize, background), 0);
    }
}

TEST_F(Interface, AColourWithAlphaBlendsOverWhatIsBelow) {
    World world;
    SceneObject& canvas = Canvas(world);
    Block(canvas, {64, 64}, {100, 100}, {0, 0, 1, 1});
    Block(canvas, {64, 64}, {50, 50}, {1, 0, 0, 0.5f});
    Frame(world);
    const Pixel p = At(64, 64);
    // Half of 255 from each colour gives about 128 in both red and blue; the sky under the opaque
    // blue adds nothing.
    EXPECT_NEAR(p.r, 128, 8);
    EXPECT_NEAR(p.b, 128, 8);
}

TEST_F(Interface, ATextDrawsInItsRectInItsColourAlignedAsAsked) {
    struct Case {
        TextAlign align;
        int expect_left_min, expect_left_max;  // where its leftmost inked column may be
    };
    // The rect spans x 14..114; "888" at 24 px is about 38 px wide.
    const Case cases[] = {
        {TextAlign::Left, 14, 20},
        {TextAlign::Center, 40, 50},
        {TextAlign::Right, 70, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        World world;
        SceneObject& canvas = Canvas(world);
        SceneObject& object = world.CreateObject("label", &canvas);
        RectTransform& rect = object.AddComponent<RectTransform>();
        // Both anchors on the parent's lower left corner make anchored_position a plain pixel
        // position and size_delta the full size: 14..114 by 44..84.
        rect.anchor_min = rect.anchor_max = {0, 0};
        rect.anchored_position = {64, 64};
        rect.size_delta = {100, 40};
        Text& text = object.AddComponent<Text>();
        text.text = "888";
        text.font_size = 24;
        text.color = {1, 1, 0, 1};
        text.align = c.align;
        Frame(world);
        const Pixel background = At(2, 2);
        // The bounds start at the opposite extremes, so the first inked pixel sets them all. y
        // grows upward, so top is the largest row.
        int left = kSize, top = -1, bottom = kSize, inked = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Pixel p = At(x, y);
                // A wide tolerance, so that the faintest pixels of the smoothed glyph edges do not
                // count as ink.
                if (Near(p, background, 30)) continue;
                ++inked;
                left = std::min(left, x);
                top = std::max(top, y);
                bottom = std::min(bottom, y);
                EXPECT_TRUE(x >= 14 && x < 114 && y >= 44 && y < 84) << x << "," << y;
            }
        EXPECT_GT(inked, 100);
        // With about 38 pixels of text the left edge falls near 14 when aligned left, 64 - 19 = 45
        // when centred and 114 - 38 = 76 when aligned right; the ranges leave a few pixels for the
        // glyphs' side bearings.
        EXPECT_GE(left, c.expect_left_min);
        EXPECT_LE(left, c.expect_left_max);
        // Centred from top to bottom: the digits' middle within a few pixels of the rect's.
        EXPECT_NEAR((top + bottom) / 2.0, 64, 3);
        // The square holds 8 x 8 = 64 pixels, so at least one of them must be background.
        EXPECT_LT(Changed(60, 60, 68, 68, background), 64);  // lines, not a block
    }
}

TEST_F(Interface, AHigherCanvasDrawsOnTopWhicheverWasMadeFirst) {
    // Run in both orders of creation, as one alone could pass by drawing the canvases in the order
    // they were made.
    for (bool red_first : {true, false}) {
        SCOPED_TRACE(red_first);
        World world;
        auto add = [&](Color color, int order) {
            Block(Canvas(world, order), {64, 64}, {60, 60}, color);
        };
        if (red_first) {
            add({1, 0, 0, 1}, 5);
            add({0, 0, 1, 1}, 1);
        } else {
            add({0, 0, 1, 1}, 1);
            add({1, 0, 0, 1}, 5);
        }
        Frame(world);
        // Red has sort order 5 against blue's 1 and is opaque, so none of the blue may show.
        EXPECT_GT(At(64, 64).r, 240);
        EXPECT_LT(At(64, 64).b, 15);
    }
}

TEST_F(Interface, AChildDrawsOverItsParentAndALaterSiblingOverAnEarlierOne) {
    World world;
    SceneObject& canvas = Canvas(world);
    // Made in the opposite order to the one they are drawn in.
    SceneObject& first = test::MakeImage(canvas, "first", {50, 64}, {60, 60});
    SceneObject& second = test::MakeImage(canvas, "second", {78, 64}, {60, 60});
    // The sibling indices are set outright, so the order among the canvas's children is the one
    // the checks rely on.
    second.SetSiblingIndex(1);
    first.SetSiblingIndex(0);
    first.GetComponent<Image>()->color = {1, 0, 0, 1};
    second.GetComponent<Image>()->color = {0, 1, 0, 1};
    // Its position counts from the parent's lower left corner: (48 + 30, 34 + 30) = (78, 64), so
    // it spans 68..88 by 54..74.
    SceneObject& child = test::MakeImage(second, "child", {30, 30}, {20, 20});
    child.GetComponent<Image>()->color = {0, 0, 1, 1};
    // The child's rect is placed in its parent's (second spans 48..108 x 34..94).
    Frame(world);
    // The two overlap in columns 48 to 80, and row 50 lies below the child, so this pixel is a
    // contest between the siblings alone.
    EXPECT_GT(At(64, 50).g, 240);  // where first and second overlap, second wins
    EXPECT_GT(At(30, 64).r, 240);
    EXPECT_GT(At(78, 64).b, 240);  // the child over its parent

    // A change of the lists is seen: hiding the second shows the first again.
    second.SetActive(false);
    // The renderer must not go on using a draw order from before the change; the child goes with
    // its hidden parent.
    Frame(world);
    EXPECT_GT(At(64, 50).r, 240);
}

// A caption's shadow is its child (so it hides and moves with it) yet lies under it, and
// under the caption's own image too; a later sibling of the caption still covers both.
// Each icon drawn in red over a 100-pixel square, probed in the square's own units (its
// middle is 0, its edges -1 and 1): where the shape lies and where it leaves a gap.
TEST_F(Interface, EachIconCoversItsShapeAndLeavesItsGapsClear) {
    struct Probe {
        float u, v;
        bool red;
    };
    struct Case {
        Image::Shape shape;
        std::vector<Probe> probes;
    };
    using S = Image::Shape;
    const Case cases[] = {
        {S::Circle, {{0, 0, true}, {0.7f, 0, true}, {0.85f, 0.85f, false}}},
        {S::Star, {{0, 0, true}, {0, 0.8f, true}, {0, -0.9f, false}, {0.8f, 0.8f, false}}},
        {S::Video, {{0, 0, true}, {0.9f, 0, true}, {0.6f, 0, false}, {0, 0.4f, false}}},
        {S::Lock, {{0.5f, -0.5f, true}, {0.46f, 0.4f, true}, {0, -0.24f, false}, {0, 0.4f, false}}},
        {S::Gear, {{0.6f, 0, true}, {0, 0, false}, {0.95f, 0.95f, false}}},
        {S::Cross, {{0, 0, true}, {0.5f, 0.5f, true}, {0, 0.6f, false}, {0.6f, 0, false}}},
        {S::Check,
         {{-0.2f, -0.46f, true}, {0.5f, 0.33f, true}, {0, 0.5f, false}, {-0.6f, 0.6f, false}}},
        {S::Heart,
         {{0, 0, true}, {-0.4f, 0.4f, true}, {0.8f, -0.6f, false}, {0.95f, 0.95f, false}}},
        {S::Sword, {{0, 0, true}, {0.5f, -0.5f, false}, {-0.6f, 0.6f, false}}},
        {S::Book, {{0.5f, 0, true}, {-0.5f, 0, true}, {0, 0, false}, {0, 0.95f, false}}},
        {S::Arrow, {{0.5f, 0, true}, {-0.6f, 0, true}, {-0.6f, 0.5f, false}, {0.5f, 0.6f, false}}},
        {S::Flag, {{-0.62f, -0.8f, true}, {0.2f, 0.4f, true}, {0.2f, -0.5f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(c.shape));
        World world;
        Image& image = Block(Canvas(world), {64, 64}, {100, 100}, {1, 0, 0, 1});
        image.shape = c.shape;
        Frame(world);
        const Pixel background = At(2, 2);
        for (const Probe& p : c.probes) {
            const Pixel at = At(64 + static_cast<int>(p.u * 50), 64 + static_cast<int>(p.v * 50));
            EXPECT_TRUE(p.red ? Near(at, {255, 0, 0, 255}, 20) : Near(at, background, 20))
                << "at " << p.u << ", " << p.v;
        }
    }
}

TEST_F(Interface, ACoinHasARimAFaceAndAStarStruckInIt) {
    World world;
    Image& coin = Block(Canvas(world), {64, 64}, {100, 100}, {1, 0, 0, 1});
    coin.shape = Image::Shape::Coin;
    coin.outline = {0, 0, 1, 1};
    Frame(world);
    EXPECT_TRUE(Near(At(64, 64), {0, 0, 255, 255}, 20));       // the star
    EXPECT_TRUE(Near(At(64 + 32, 64), {255, 0, 0, 255}, 20));  // the face
    EXPECT_TRUE(Near(At(64 + 45, 64), {0, 0, 255, 255}, 20));  // the rim
    EXPECT_TRUE(Near(At(64 + 43, 64 + 43), At(2, 2), 20));     // past the rim
}

// A button on a lip: the lip is a band of the outline colour under the face; pressed, the
// top comes down by the lip and the face darkens, and one that cannot be pressed stays up.
TEST_F(Interface, APressedButtonLosesItsLipAndSinks) {
    struct Case {
        bool pressed, interactable, sunk;
    };
    const Case cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pressed " << c.pressed << " interactable " << c.interactable);
        World world;
        Image& image = Block(Canvas(world), {64, 64}, {100, 60}, {1, 0, 0, 1});
        image.corner_radius = 8;
        image.outline = {0, 0, 1, 1};
        image.lip = 10;
        Button& button = image.object().AddComponent<Button>();
        button.interactable = c.interactable;
        if (c.pressed) button.OnPointerEnter(), button.OnPointerDown();
        Frame(world);
        const Pixel low = At(64, 38);   // in the lip, 4 pixels over the bottom
        const Pixel high = At(64, 90);  // 4 pixels under the top
        if (c.sunk) {
            EXPECT_TRUE(Near(low, {204, 0, 0, 255}, 12));
            EXPECT_TRUE(Near(high, At(2, 2)));
        } else {
            EXPECT_TRUE(Near(low, {0, 0, 255, 255}, 12));
            EXPECT_TRUE(Near(high, {255, 0, 0, 255}, 12));
        }
    }
}

// From the top colour to the shade at the bottom, and a frame of the outline colour.
TEST_F(Interface, AShadedFramedBlockRunsFromItsColourToItsShadeInsideItsFrame) {
    World world;
    Image& image = Block(Canvas(world), {64, 64}, {100, 100}, {1, 0, 0, 1});
    image.shade = {0, 1, 0, 1};
    image.outline = {0, 0, 1, 1};
    image.outline_width = 6;
    Frame(world);
    const Pixel top = At(64, 64 + 40), bottom = At(64, 64 - 40);
    EXPECT_GT(top.r, top.g + 100);
    EXPECT_GT(bottom.g, bottom.r + 100);
    EXPECT_TRUE(Near(At(64 + 47, 64), {0, 0, 255, 255}, 12));
    EXPECT_TRUE(Near(At(64 - 47, 64), {0, 0, 255, 255}, 12));
}

// A caption's shadow is its child (so it hides and moves with it) yet lies under it, and
// under the caption's own image too; a later sibling of the caption still covers both.
TEST_F(Interface, AShadowChildDrawsUnderItsCaption) {
    World world;
    SceneObject& canvas = Canvas(world);
    SceneObject& caption = test::MakeImage(canvas, "caption", {64, 64}, {80, 80});
    caption.GetComponent<Image>()->color = {1, 1, 0, 1};
    // Centred in the caption and just as large, so the glyph falls inside the yellow square.
    SceneObject& shadow = test::MakeImage(caption, "shadow", {40, 40}, {80, 80});
    // The helper adds an image to the object; it is turned off so that only the text can draw.
    shadow.GetComponent<Image>()->set_enabled(false);
    Text& shade = shadow.AddComponent<Text>();
    shade.text = "#";
    shade.font_size = 100;
    shade.color = {0, 0, 0, 1};
    shade.behind_parent = true;
    Frame(world);
    // The probed square lies 10 pixels inside the caption, so a single pixel that is not yellow
    // means that the shadow came through.
    EXPECT_EQ(Changed(34, 34, 94, 94, {255, 255, 0, 255}), 0)
        << "the shadow shows over its caption";

    shade.behind_parent = false;
    SceneObject& later = test::MakeImage(canvas, "later", {64, 64}, {20, 20});
    later.GetComponent<Image>()->color = {0, 0, 1, 1};
    Frame(world);
    // The blue square accounts for about 20 x 20 = 400 changed pixels, so more than 500 needs the
    // shadow's ink as well.
    EXPECT_GT(Changed(34, 34, 94, 94, {255, 255, 0, 255}), 500);  // now on top, as any child
    EXPECT_GT(At(64, 64).b, 240);
}

// Model views: a canvas like the interface's, with 3D models in some of its rectangles.
class Models : public Interface {
protected:
    // A model view of `mesh` with its centre at `center` pixels from the lower-left corner.
    static ModelView& View(SceneObject& parent, Vec2 center, Vec2 size, MeshPtr mesh) {
        SceneObject& object = parent.world().CreateObject("model", &parent);
        object.set_layer(LayerNames::kUi);
        RectTransform& rect = object.AddComponent<RectTransform>();
        rect.anchor_min = rect.anchor_max = {0, 0};
        rect.anchored_position = center;
        rect.size_delta = size;
        return object.AddComponent<ModelView>(std::move(mesh), "test");
    }
    // The frame's pixels over [x0, x1) x [y0, y1), row by row.
    std::vector<Pixel> Area(int x0, int y0, int x1, int y1) const {
        std::vector<Pixel> area;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) area.push_back(At(x, y));
        return area;
    }
    static bool Same(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Near(a[i], b[i], 0)) return false;
        return true;
    }
    // The rectangle every case uses: 45..95 x 40..80.
    static constexpr Vec2 kCenter{70, 60};
    static constexpr Vec2 kRect{50, 40};
};

TEST_F(Models, AModelViewDrawsItsModelInsideItsRectAndNothingOutside) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        float yaw;
    };
    const Case cases[] = {
        {"cube", Cube({0.9f, 0.2f, 0.2f, 1}), 0},
        {"tall archer", ModelLibrary::Unit(false, animal_type::human, 10), 90},
        {"long animal", ModelLibrary::Unit(true, animal_type::animal, 10), 0},
        {"gift", ModelLibrary::Gift(), 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& canvas = Canvas(world);
        Frame(world);
        const Pixel sky = At(2, 2);
        View(canvas, kCenter, kRect, c.mesh).yaw = c.yaw;
        Frame(world);
        EXPECT_EQ(renderer_->stats().model_views, 1);
        // It covers a fair part of its rectangle (a thin unit less), and not one pixel past it.
        EXPECT_GT(Changed(45, 40, 95, 80, sky), 50 * 40 / 20);
        EXPECT_EQ(Changed(0, 0, kSize, 40, sky), 0);
        EXPECT_EQ(Changed(0, 80, kSize, kSize, sky), 0);
        EXPECT_EQ(Changed(0, 0, 45, kSize, sky), 0);
        EXPECT_EQ(Changed(95, 0, kSize, kSize, sky), 0);
    }
}

TEST_F(Models, WhatIsDrawnAfterAModelViewCoversItAndWhatIsDrawnBeforeLiesUnder) {
    struct Case {
        const char* name;
        bool cover_on_higher_canvas;
        float cover_alpha;
    };
    const Case cases[] = {
        {"a later sibling", false, 1},
        {"a popup's canvas", true, 1},
        {"a popup's dimming", true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& canvas = Canvas(world);
        // A panel under the model, larger than its rectangle.
        Block(canvas, {70, 60}, {70, 60}, {0, 0, 1, 1});
        View(canvas, kCenter, kRect, Cube({0.9f, 0.9f, 0.2f, 1}));
        Frame(world);
        const std::vector<Pixel> uncovered = Area(45, 40, 95, 80);
        EXPECT_FALSE(Near(At(70, 60), Pixel{0, 0, 255, 255})) << "the model over the panel";
        EXPECT_TRUE(Near(At(47, 42), Pixel{0, 0, 255, 255})) << "the panel round the model";
        SceneObject& over = c.cover_on_higher_canvas ? Canvas(world, 10) : canvas;
        Block(over, {64, 64}, {128, 128}, {0, 0, 0, c.cover_alpha});
        Frame(world);
        const std::vector<Pixel> covered = Area(45, 40, 95, 80);
        for (std::size_t i = 0; i < covered.size(); ++i) {
            const Pixel under = uncovered[i], p = covered[i];
            // Black over it at the cover's alpha: what shows is what was there, times the rest.
            const float keep = 1 - c.cover_alpha;
            ASSERT_NEAR(p.r, under.r * keep, 3) << "pixel " << i;
            ASSERT_NEAR(p.g, under.g * keep, 3) << "pixel " << i;
            ASSERT_NEAR(p.b, under.b * keep, 3) << "pixel " << i;
        }
    }
}

TEST_F(Models, ASilhouetteIsOneFlatColourAndTheModelTurnsWithRealTimeOnly) {
    World world;
    SceneObject& canvas = Canvas(world);
    Frame(world);
    const Pixel sky = At(2, 2);
    ModelView& view =
        View(canvas, kCenter, kRect, ModelLibrary::Unit(true, animal_type::animal, 6));
    view.silhouette = true;
    view.silhouette_color = {0.2f, 0.4f, 0.6f, 1};
    Frame(world);
    const Pixel flat{51, 102, 153, 255};
    int shape = 0;
    for (const Pixel& p : Area(45, 40, 95, 80)) {
        if (Near(p, sky, 0)) continue;
        ++shape;
        EXPECT_TRUE(Near(p, flat, 2)) << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
    EXPECT_GT(shape, 100);

    view.silhouette = false;
    view.turn_speed = 0;
    Frame(world);
    const std::vector<Pixel> still = Area(45, 40, 95, 80);
    world.time().Advance(1.5f);
    Frame(world);
    EXPECT_TRUE(Same(Area(45, 40, 95, 80), still)) << "no turning speed, no turning";
    view.turn_speed = 30;
    Frame(world);
    const std::vector<Pixel> turned = Area(45, 40, 95, 80);
    EXPECT_FALSE(Same(turned, still));
    Frame(world);
    EXPECT_TRUE(Same(Area(45, 40, 95, 80), turned)) << "the same time, the same frame";
}

TEST_F(Renderer, BarsAndTextsOverUnitsStandWhereTheCameraSeesTheirAnchor) {
    World world;
    Camera& camera = MakeCamera(world);
    SceneObject& unit = world.CreateObject("unit");
    unit.transform().set_position({1, 0.5f, 6});
    SceneObject& bar_object = world.CreateObject("bar");
    WorldBar& bar = bar_object.AddComponent<WorldBar>();
    bar.follow = unit;
    bar.offset = {0, 0, 0};
    bar.size = {600, 100};  // reference pixels: 40 x 7 on a frame 128 high
    bar.fill_color = {0, 1, 0, 1};
    bar.back_color = {0, 0, 0, 1};
    bar.fill_amount = 0.5f;
    world.Step(0.02f);  // the anchor follows on its frame step
    Frame(world);
    const Pixel sky = At(2, 2);
    const Vec3 at = camera.WorldToScreenPoint({1, 0.5f, 6});
    // Half the bar's width on the frame: 600 * 128 / 1920 * 0.5 = 20 pixels.
    const float half = 600 * (kSize / 1920.0f) * 0.5f;
    // The probes sit 10 pixels left and right of the anchor, in the middle of each half: at a fill
    // of 0.5 the left shows the green and the right the black backing.
    EXPECT_GT(At(static_cast<int>(at.x - half * 0.5f), static_cast<int>(at.y)).g, 200);
    EXPECT_LT(At(static_cast<int>(at.x + half * 0.5f), static_cast<int>(at.y)).g, 60);
    // The bar reaches a little over 3 pixels below its anchor, so the rows from 4 below it down
    // must be bare sky.
    EXPECT_EQ(Changed(0, 0, kSize, static_cast<int>(at.y) - 4, sky), 0);

    // Behind the camera it is not drawn (a projection through w < 0 would mirror it).
    unit.transform().set_position({-1, -0.5f, -6});
    world.Step(0.02f);
    Frame(world);
    EXPECT_EQ(Changed(0, 0, kSize, kSize, sky), 0);
}

TEST_F(Renderer, ATextOverAUnitLiesOverItsShadowChildAndANearerOneOverAFartherOne) {
    World world;
    MakeCamera(world);
    // Makes a text that stands exactly at its object's position, with the offset cleared, so that
    // labels given the same point overlap glyph for glyph.
    auto label = [&](const char* name, Vec3 at, Color color, SceneObject* parent) -> WorldText& {
        SceneObject& object = world.CreateObject(name, parent);
        object.transform().set_position(at);
        WorldText& text = object.AddComponent<WorldText>();
        text.offset = {};
        text.text = "#";
        text.font_size = 1200;  // 80 pixels on a frame 128 high
        text.color = color;
        return text;
    };
    WorldText& caption = label("caption", {0, 0, 6}, {1, 1, 0, 1}, nullptr);
    // Made after its parent, at the very same spot, as the money texts' shadows are.
    label("shadow", {0, 0, 6}, {0, 0, 0, 0.6f}, &caption.object());
    world.Step(0.02f);
    Frame(world);
    int yellow = 0, dark = 0;
    for (const Pixel& p : pixels_) {
        yellow += p.r > 230 && p.g > 230 && p.b < 40;
        // Black at 0.6 alpha over full yellow leaves 255 * 0.4 = 102 in red and green and nothing
        // in blue. This range catches that mix, so a shadow drawn on top would be counted as dark.
        dark += p.r < 140 && p.r > 60 && p.g < 140 && p.b < 80;
    }
    EXPECT_GT(yellow, 200);
    // Some dark pixels are allowed, since the smoothed edges of the glyph blend with what is under
    // them.
    EXPECT_LT(dark, yellow / 4);

    // A red one nearer the camera, over the same spot, covers the yellow.
    label("nearer", {0, 0, 3}, {1, 0, 0, 1}, nullptr);
    world.Step(0.02f);
    Frame(world);
    // Counted afresh from the new frame. It has a looser limit than zero, as edge pixels may still
    // show a little yellow.
    yellow = 0;
    for (const Pixel& p : pixels_) yellow += p.r > 230 && p.g > 230 && p.b < 40;
    EXPECT_LT(yellow, 50);
}

// Money texts shown together on one spot: the one made later goes up over the other, so
// both read; a rim round the letters is drawn in its own colour.
TEST_F(Renderer, StackingTextsOnOneSpotAreLiftedApartAndARimSurroundsTheLetters) {
    World world;
    MakeCamera(world);
    auto label = [&](const char* name, Color color) -> WorldText& {
        SceneObject& object = world.CreateObject(name);
        object.transform().set_position({0, -0.5f, 6});
        WorldText& text = object.AddComponent<WorldText>();
        text.offset = {};
        text.text = "#";
        text.font_size = 450;  // 30 pixels on a frame 128 high
        text.color = color;
        text.stack = true;
        return text;
    };
    WorldText& first = label("first", {1, 0, 0, 1});
    label("second", {0, 0, 1, 1});
    world.Step(0.02f);
    Frame(world);
    int red_top = -1, blue_bottom = kSize, red = 0, blue = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Pixel p = At(x, y);
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red, red_top = std::max(red_top, y);
            if (p.b > 200 && p.r < 60 && p.g < 60) ++blue, blue_bottom = std::min(blue_bottom, y);
        }
    EXPECT_GT(red, 60);
    EXPECT_GT(blue, 60);
    EXPECT_LT(red_top, blue_bottom) << "the later text is not above the earlier one";

    first.outline_color = {0, 0, 0, 1};
    first.outline_size = 45;  // 3 pixels
    Frame(world);
    int black = 0;
    for (const Pixel& p : pixels_) black += p.r < 30 && p.g < 30 && p.b < 30;
    EXPECT_GT(black, 60);
}

TEST_F(Renderer, AParticleEffectDrawsWhilePlayingTheSameWayEachTime) {
    for (ParticleShape shape : {ParticleShape::Burst, ParticleShape::Smoke, ParticleShape::Sparkle,
                                ParticleShape::Coins, ParticleShape::Confetti}) {
        SCOPED_TRACE(static_cast<int>(shape));
        World world;
        MakeCamera(world);
        SceneObject& object = world.CreateObject("effect");
        ParticleEffect& effect = object.AddComponent<ParticleEffect>();
        effect.shape = shape;
        effect.color = {1, 0.2f, 0.8f, 1};
        effect.duration = 1;
        // Confetti spans a battlefield: made small (and so many more) it fits this frame.
        if (shape == ParticleShape::Confetti) {
            effect.size = 0.5f;
            effect.particle_count = 80;
        }
        Frame(world);
        const Pixel sky = At(2, 2);
        EXPECT_EQ(Changed(0, 0, kSize, kSize, sky), 0);
        effect.Play({0, -0.5f, 5});
        world.Step(0.2f);
        Frame(world);
        const std::vector<Pixel> once = pixels_;
        EXPECT_GT(Changed(0, 0, kSize, kSize, sky), 20);
        Frame(world);
        EXPECT_TRUE(once == pixels_);
    }
}

// The shipped game scene on a headless host, in a battle of five a side.
class GameFrame : public Renderer {
protected:
    // Called by each test and not from SetUp. A failed assertion in here leaves only this method,
    // with the test already marked as failed.
    void Boot() {
        std::string error;
        ASSERT_TRUE(SceneContent::Load(MF_CONTENT_DIR, content_, error)) << error;
        RegisterScenes(scenes_);
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = 3});
        // The services get plain pointers to the fixture's own members, handed over before Boot so
        // that the scene can find them while it loads.
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&content_);
        current_team team;
        team.positions = {{animal_type::animal, evolution::e1, 0},
                          {animal_type::human, evolution::e4, 2},
                          {animal_type::animal, evolution::e7, 7}};
        // Written before Boot as well, so that the team is already in the store when the scene
        // starts.
        store_.SetString("current_team", TeamText::Serialize(team));
        host_->Boot(kGameSceneIndex);
        // The cameras and canvases exist only after Boot. They get the frame's size, so that
        // projected points and layouts match the pixels read back.
        for (Camera* camera : world().ActiveComponents<Camera>())
            camera->screen_size = {kSize, kSize};
        for (mf::Canvas* canvas : world().ActiveComponents<mf::Canvas>())
            canvas->screen_size = {kSize, kSize};
        host_->StepFrames(5);
    }
    World& world() { return host_->world(); }

    // host_ is declared last and so destroyed first, while the content and the store its services
    // point to still exist.
    SceneContent content_;
    SceneRegistry scenes_;
    MemoryStore store_;
    std::unique_ptr<HeadlessHost> host_;
};

// Every value of the world the renderer reads, as bytes: a Draw that wrote any would show.
std::string Fingerprint(const World& world) {
    std::string out;
    auto put = [&](const auto& value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        out += o.name();
        put(o.active_self());
        const Transform& t = o.transform();
        put(t.local_position()), put(t.local_rotation()), put(t.local_scale());
        for (std::size_t i = 0; i < o.component_count(); ++i) {
            const Component& c = o.component(i);
            put(c.enabled());
            if (auto* m = dynamic_cast<const MeshRenderer*>(&c))
                put(m->mesh.get()), put(m->material);
            if (auto* m = dynamic_cast<const Camera*>(&c)) put(m->def), put(m->screen_size);
            if (auto* m = dynamic_cast<const Light*>(&c)) put(m->def);
            if (auto* m = dynamic_cast<const ParticleEffect*>(&c))
                put(m->playing()), put(m->time()), put(m->color), put(m->shape);
            if (auto* m = dynamic_cast<const mf::Canvas*>(&c))
                put(m->screen_size), put(m->sort_order), put(m->reference_resolution);
            if (auto* m = dynamic_cast<const RectTransform*>(&c))
                put(m->anchor_min), put(m->anchor_max), put(m->anchored_position),
                    put(m->size_delta), put(m->pivot);
            if (auto* m = dynamic_cast<const Image*>(&c))
                put(m->color), put(m->fill_amount), put(m->fill_method), out += m->sprite,
                    put(m->shape), put(m->shade), put(m->outline), put(m->lip);
            if (auto* m = dynamic_cast<const Text*>(&c))
                put(m->color), put(m->font_size), out += m->text;
            if (auto* m = dynamic_cast<const WorldBar*>(&c)) put(m->fill_amount), put(m->size);
            if (auto* m = dynamic_cast<const WorldText*>(&c)) put(m->color), out += m->text;
            if (auto* m = dynamic_cast<const ModelView*>(&c))
                put(m->mesh.get()), put(m->silhouette), put(m->yaw), put(m->turn_speed),
                    out += m->model;
        }
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    for (const SceneObject* root : world.RootObjects()) visit(visit, *root);
    return out;
}

TEST_F(GameFrame, DrawingReadsTheWorldAndChangesNothing) {
    Boot();
    // The level control exists once Boot has loaded the scene. A running battle makes units, bars,
    // texts and effects change from frame to frame.
    LevelControl::instance->StartBattle();
    for (int frame = 0; frame < 120; ++frame) {
        host_->StepFrame();
        // Taken after the step and right before the draw, so that any difference can only come
        // from the drawing.
        const std::string before = Fingerprint(world());
        Frame(world());
        // Compared whole, but not printed: it is a long run of bytes.
        ASSERT_TRUE(before == Fingerprint(world())) << "frame " << frame;
    }
}

TEST_F(GameFrame, ASteadyFrameUploadsNothingAndCountsItsWork) {
    Boot();
    Frame(world());
    const RenderStats first = renderer_->stats();
    EXPECT_GT(first.mesh_uploads, 0);
    int meshes = 0, triangles = 0;
    for (const MeshRenderer* m : world().ActiveComponents<MeshRenderer>())
        if (m->mesh) ++meshes, triangles += static_cast<int>(m->mesh->triangle_count());
    // One call per mesh, one for shade and particles, one per model in the interface (the
    // strip's enemies); the bars and texts over units and the interface's hundred or so
    // pieces in runs of one kind each, a few per layer of overlapping pieces.
    constexpr int kFlatRuns = 20;
    EXPECT_GT(first.model_views, 0);
    EXPECT_GE(first.draw_calls, meshes + first.model_views);
    EXPECT_LE(first.draw_calls, meshes + 1 + first.model_views + kFlatRuns);
    EXPECT_GT(first.triangles, triangles);
    EXPECT_GT(first.cpu_milliseconds, 0);

    host_->StepFrame();
    Frame(world());
    const RenderStats second = renderer_->stats();
    EXPECT_EQ(second.mesh_uploads, 0);
    EXPECT_EQ(second.cached_meshes, first.cached_meshes);
    EXPECT_EQ(second.interface_order_builds, first.interface_order_builds);
    EXPECT_EQ(second.draw_calls, first.draw_calls);
}

// Icons, frames and shades ride in the runs that draw the interface: opening every screen at
// once adds triangles, and draw calls only for the units the screens show as models (one for
// each) and for the layers each screen lays over the last (its dimmer, panel, rows, and what
// lies on them: a run per kind of piece in each).
TEST_F(GameFrame, EveryScreenOpenAtOnceAddsDrawCallsOnlyForItsModels) {
    Boot();
    Frame(world());
    const RenderStats closed = renderer_->stats();
    const std::set<std::string> screens{"WinPopup",         "daily_reward", "gift_popup",
                                        "dictionary_popup", "rating_popup", "new_level_popup",
                                        "setting_popup"};
    SceneObject* canvas = world().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    int opened = 0;
    for (SceneObject* child : canvas->children())
        if (screens.contains(child->name())) child->SetActive(true), ++opened;
    ASSERT_EQ(opened, 7);
    Frame(world());
    const RenderStats open = renderer_->stats();
    const int models = open.model_views - closed.model_views;
    EXPECT_GT(models, 0);
    EXPECT_GE(open.draw_calls, closed.draw_calls + models);
    EXPECT_LE(open.draw_calls, closed.draw_calls + models + 20 * opened);
    EXPECT_GT(open.triangles, closed.triangles + 1000);
}

TEST_F(GameFrame, UnitsAndCellsStandOutFromTheField) {
    Boot();
    Frame(world());
    const Camera& camera = *Camera::main(world());
    const LevelControl& level = *LevelControl::instance;
    // A cell of the board without a unit on it, next to a free patch of the field.
    const Vec3 free_cell = level.grid->Cell(4)->transform().position();
    // 1.6 units to the side of the cell's centre, which is past its edge and on the grass.
    const Vec3 field = free_cell + Vec3{1.6f, 0, 0};
    const Pixel grass = At(camera.WorldToScreenPoint(field));
    // A tolerance of 20 a channel, so the cell must differ clearly from the grass and not just by
    // a shade.
    EXPECT_FALSE(Near(At(camera.WorldToScreenPoint(free_cell)), grass, 20));
    for (const Ref<Ally>& ally : level.allies) {
        ASSERT_TRUE(ally);
        // Half a unit above the unit's origin, so the probe hits its body and not the ground at
        // its feet.
        const Vec3 chest = ally->transform().position() + Vec3{0, 0.5f, 0};
        EXPECT_FALSE(Near(At(camera.WorldToScreenPoint(chest)), grass, 20));
    }
}

// Each kind of piece takes a program of its own, so a batch is drawn in runs of one kind, in
// an order that changes no pixel: a piece moves ahead of pieces of other kinds only where it
// overlaps none of them.
struct OrderCase {
    const char* name;
    // Pieces in the batch's order: a kind and the rectangle it covers.
    std::vector<std::pair<SpriteKind, Rect>> pieces;
    // The runs drawn: kinds, and the batch's piece numbers in drawing order.
    std::vector<SpriteKind> run_kinds;
    std::vector<int> drawn;
};

void AddPiece(SpriteBatch& batch, SpriteKind kind, const Rect& rect) {
    const Color white{1, 1, 1, 1};
    SpriteStyle style;
    switch (kind) {
        case SpriteKind::kGlyph:
            batch.Glyph({rect.min.x, -rect.max.y, rect.max.x, -rect.min.y, 0, 0, 1, 1}, 0, white);
            return;
        case SpriteKind::kPlain:
            return batch.Block(rect, 2, white);
        case SpriteKind::kStyled:
            style.outline_width = 2;
            break;
        case SpriteKind::kIcon:
            style.icon = 3;
            break;
        case SpriteKind::kModel:
            return batch.ModelPlace(rect, 7);
        case SpriteKind::kOther:
            return batch.Disc({rect.center().x, rect.center().y, 0}, {rect.size().x / 2, 0, 0},
                              {0, rect.size().y / 2, 0}, 1, white);
    }
    batch.Styled(rect, rect, style, white);
}

TEST(SpriteOrder, RunsOfOneKindKeepEveryOverlapInItsOrder) {
    using K = SpriteKind;
    const Rect left{{10, 10}, {100, 60}}, right{{300, 10}, {400, 60}};
    const Rect left_in{{20, 20}, {40, 40}}, right_in{{320, 20}, {340, 40}};
    const Rect whole{{0, 0}, {500, 500}}, far{{300, 400}, {320, 420}};
    const std::vector<OrderCase> cases = {
        {"one kind stays one run",
         {{K::kGlyph, left_in}, {K::kGlyph, right_in}},
         {K::kGlyph},
         {0, 1}},
        {"two buttons with captions: the blocks, then the captions",
         {{K::kStyled, left}, {K::kGlyph, left_in}, {K::kStyled, right}, {K::kGlyph, right_in}},
         {K::kStyled, K::kGlyph},
         {0, 2, 1, 3}},
        {"a dimmer over a caption stays over it, a caption on it over both",
         {{K::kGlyph, left_in}, {K::kPlain, whole}, {K::kGlyph, far}},
         {K::kGlyph, K::kPlain, K::kGlyph},
         {0, 1, 2}},
        {"an icon apart goes ahead of an icon on a block, which goes over the block",
         {{K::kPlain, left}, {K::kIcon, left_in}, {K::kIcon, right_in}},
         {K::kPlain, K::kIcon},
         {0, 2, 1}},
        {"the last kind of a layer and the first of the next share a run",
         {{K::kPlain, left}, {K::kGlyph, right}, {K::kGlyph, left_in}, {K::kPlain, right_in}},
         {K::kGlyph, K::kPlain, K::kGlyph},
         {1, 0, 3, 2}},
        {"a model on a panel goes over it and its caption over the model",
         {{K::kPlain, left}, {K::kModel, left_in}, {K::kGlyph, left_in}, {K::kGlyph, right}},
         {K::kGlyph, K::kPlain, K::kModel, K::kGlyph},
         {3, 0, 2}},
        {"discs take the full program, in their place",
         {{K::kOther, left}, {K::kGlyph, left_in}, {K::kOther, far}},
         {K::kOther, K::kGlyph},
         {0, 2, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteBatch batch;
        for (const auto& [kind, rect] : c.pieces) AddPiece(batch, kind, rect);
        ASSERT_EQ(batch.pieces().size(), c.pieces.size());
        SpriteOrder order;
        order.Build(batch, {540, 960});
        std::vector<SpriteKind> kinds;
        std::size_t next = 0;
        for (const SpriteOrder::Run& run : order.runs()) {
            EXPECT_EQ(run.first, next);
            next += run.count;
            kinds.push_back(run.kind);
            if (run.kind == K::kModel) {
                EXPECT_EQ(run.model, 7u);
            }
        }
        EXPECT_EQ(next, batch.vertex_count());
        EXPECT_EQ(kinds, c.run_kinds);
        // Which piece each drawn vertex came from, told by its first vertex's place.
        std::vector<int> drawn;
        for (std::size_t at = 0; at < order.vertices().size();) {
            for (std::size_t p = 0; p < batch.pieces().size(); ++p) {
                const SpriteBatch::Piece& piece = batch.pieces()[p];
                if (piece.count == 0) continue;
                const SpriteVertex& v = batch.vertices()[piece.first];
                const SpriteVertex& w = order.vertices()[at];
                if (v.x == w.x && v.y == w.y && v.mode == w.mode && v.icon == w.icon &&
                    v.outline_width == w.outline_width) {
                    drawn.push_back(static_cast<int>(p));
                    at += piece.count;
                    break;
                }
                ASSERT_LT(p + 1, batch.pieces().size()) << "a vertex of no piece at " << at;
            }
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(SpriteOrder, EachAddIsOnePieceOfItsKindOverTheVerticesItAdded) {
    SpriteBatch batch;
    const Rect rect{{10, 20}, {110, 70}};
    SpriteStyle pressed;
    pressed.pressed = true;
    SpriteStyle shaded;
    shaded.shade = {0, 0, 0, 1};
    batch.Block(rect, 4, {1, 1, 1, 1});
    batch.Styled(rect, rect, pressed, {1, 1, 1, 1});
    batch.Styled(rect, rect, shaded, {1, 1, 1, 1});
    batch.BlockRadial(rect, 0.3f, 4, {1, 1, 1, 1});
    const std::vector<SpriteKind> kinds = {SpriteKind::kPlain, SpriteKind::kStyled,
                                           SpriteKind::kStyled, SpriteKind::kPlain};
    ASSERT_EQ(batch.pieces().size(), kinds.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const SpriteBatch::Piece& piece = batch.pieces()[i];
        EXPECT_EQ(piece.kind, kinds[i]) << i;
        EXPECT_EQ(piece.first, next);
        next += piece.count;
    }
    EXPECT_EQ(next, batch.vertex_count());
    EXPECT_EQ(batch.pieces()[0].bounds.min.x, 10);
    EXPECT_EQ(batch.pieces()[0].bounds.max.y, 70);
    batch.Clear();
    EXPECT_TRUE(batch.pieces().empty());
}

}  // namespace
}  // namespace mf
