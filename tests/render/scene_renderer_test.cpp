#include "render/scene_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "models/mesh_builder.h"
#include "models/model_library.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/particle_effect.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "platform/world_bar.h"
#include "platform/world_text.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/render/gl_test_context.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

using test::GlTestContext;
using test::Pixel;

constexpr int kSize = 128;

class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gl_ = GlTestContext::Make(kSize, kSize, why);
        if (!gl_) GTEST_SKIP() << "no OpenGL context: " << why;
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
    SceneObject& MakeMesh(World& world, MeshPtr mesh, Vec3 at, Material material = {}) {
        SceneObject& object = world.CreateObject(mesh->name);
        object.transform().set_position(at);
        object.AddComponent<MeshRenderer>(std::move(mesh), material);
        return object;
    }
    static MeshPtr Cube(Color color = {0.8f, 0.8f, 0.8f, 1}) {
        return MeshBuilder("cube").Box({}, {1, 1, 1}, color).Finish();
    }

    const std::vector<Pixel>& Frame(const World& world) {
        gl_->Bind();
        renderer_->Draw(world, kSize, kSize);
        gl_->Read(pixels_);
        return pixels_;
    }
    Pixel At(int x, int y) const { return gl_->At(pixels_, x, y); }
    Pixel At(Vec3 screen) const {
        return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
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

    std::unique_ptr<GlTestContext> gl_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::vector<Pixel> pixels_;
};

TEST_F(Renderer, AMeshInFrontOfTheCameraChangesThePixelsWhereItProjectsAndNoOthers) {
    World world;
    Camera& camera = MakeCamera(world);
    const Pixel sky = [&] {
        Frame(world);
        return At(kSize / 2, kSize / 2);
    }();
    // Off to the right and up, so that a mirrored or upside-down projection misses it.
    SceneObject& cube = MakeMesh(world, Cube(), {1.5f, 1, 8});
    Frame(world);
    const Vec3 center = camera.WorldToScreenPoint(cube.transform().position());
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
        if (!toward_camera) std::swap(mesh.positions[1], mesh.positions[2]);
        const Vec3 n{0, 0, toward_camera ? -1.0f : 1.0f};
        mesh.normals = {n, n, n};
        mesh.colors.assign(3, {1, 0, 0, 1});
        mesh.indices = {0, 1, 2};
        return std::make_shared<const Mesh>(std::move(mesh));
    };
    SceneObject& toward = MakeMesh(world, face(true), {0, 0, 5});
    Frame(world);
    const Vec3 middle = camera.WorldToScreenPoint({0, -0.3f, 5});
    const Pixel drawn = At(middle);
    EXPECT_GT(drawn.r, drawn.b + 60);
    toward.SetActive(false);
    MakeMesh(world, face(false), {0, 0, 5});
    Frame(world);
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
    const int away = brightness({0, 180, 0});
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
    EXPECT_LT(At(kSize / 2, kSize / 2).g, 8);
    material.emissive = {0, 0, 1, 0};
    Frame(world);
    EXPECT_GT(At(kSize / 2, kSize / 2).b, 240);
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
    const std::vector<Pixel> desktop = Frame(world);
    std::string why;
    renderer_ = SceneRenderer::Create(&GlTestContext::Load, {.gles = true}, why);
    // Desktop Mesa compiles ES shaders in a core context; a driver that cannot is no fault here.
    if (!renderer_) GTEST_SKIP() << "no ES shaders in this context: " << why;
    const std::vector<Pixel>& phone = Frame(world);
    int differ = 0;
    for (std::size_t i = 0; i < phone.size(); ++i) differ += Near(phone[i], desktop[i], 2) ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

TEST_F(Renderer, ASeeThroughMeshShowsWhatIsBehindIt) {
    World world;
    MakeCamera(world);
    MakeMesh(world, Cube({0, 0, 1, 1}), {0, 0, 8});
    SceneObject& front = MakeMesh(world, Cube({1, 0, 0, 1}), {0, 0, 4});
    front.transform().set_local_scale({0.5f, 0.5f, 0.5f});
    Frame(world);
    const Pixel solid = At(kSize / 2, kSize / 2);
    front.GetComponent<MeshRenderer>()->material.tint = {1, 1, 1, 0.5f};
    Frame(world);
    const Pixel blended = At(kSize / 2, kSize / 2);
    EXPECT_GT(solid.r, 100);
    EXPECT_LT(solid.b, 10);
    EXPECT_GT(blended.b, 30);
    EXPECT_GT(blended.r, 30);
}

TEST_F(Renderer, AMeshItCannotDrawIsSkippedAndTheRestIsDrawn) {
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
        Mesh bad = *Cube({1, 0, 0, 1});
        c.spoil(bad);
        EXPECT_EQ(draw_calls(std::make_shared<const Mesh>(std::move(bad))), good_alone);
    }
}

// Interface: a canvas whose units are the frame's pixels.
class Interface : public Renderer {
protected:
    SceneObject& Canvas(World& world, int sort_order = 0) {
        return test::MakeCanvas(world, "Canvas", sort_order, {kSize, kSize});
    }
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
        const int probes[4][2] = {{44, 49}, {84, 49}, {44, 79}, {84, 79}};
        for (int q = 0; q < 4; ++q) {
            const Pixel p = At(probes[q][0], probes[q][1]);
            EXPECT_EQ(p.r > 240 && p.g < 15, c.shown[q]) << "quarter " << q;
        }
        // Nothing outside its rectangle (24..104 x 34..94).
        EXPECT_EQ(Changed(0, 0, kSize, 32, background), 0);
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
        int left = kSize, top = -1, bottom = kSize, inked = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Pixel p = At(x, y);
                if (Near(p, background, 30)) continue;
                ++inked;
                left = std::min(left, x);
                top = std::max(top, y);
                bottom = std::min(bottom, y);
                EXPECT_TRUE(x >= 14 && x < 114 && y >= 44 && y < 84) << x << "," << y;
            }
        EXPECT_GT(inked, 100);
        EXPECT_GE(left, c.expect_left_min);
        EXPECT_LE(left, c.expect_left_max);
        // Centred from top to bottom: the digits' middle within a few pixels of the rect's.
        EXPECT_NEAR((top + bottom) / 2.0, 64, 3);
        EXPECT_LT(Changed(60, 60, 68, 68, background), 64);  // lines, not a block
    }
}

TEST_F(Interface, AHigherCanvasDrawsOnTopWhicheverWasMadeFirst) {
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
    second.SetSiblingIndex(1);
    first.SetSiblingIndex(0);
    first.GetComponent<Image>()->color = {1, 0, 0, 1};
    second.GetComponent<Image>()->color = {0, 1, 0, 1};
    SceneObject& child = test::MakeImage(second, "child", {30, 30}, {20, 20});
    child.GetComponent<Image>()->color = {0, 0, 1, 1};
    // The child's rect is placed in its parent's (second spans 48..108 x 34..94).
    Frame(world);
    EXPECT_GT(At(64, 50).g, 240);  // where first and second overlap, second wins
    EXPECT_GT(At(30, 64).r, 240);
    EXPECT_GT(At(78, 64).b, 240);  // the child over its parent

    // A change of the lists is seen: hiding the second shows the first again.
    second.SetActive(false);
    Frame(world);
    EXPECT_GT(At(64, 50).r, 240);
}

// A caption's shadow is its child (so it hides and moves with it) yet lies under it, and
// under the caption's own image too; a later sibling of the caption still covers both.
TEST_F(Interface, AShadowChildDrawsUnderItsCaption) {
    World world;
    SceneObject& canvas = Canvas(world);
    SceneObject& caption = test::MakeImage(canvas, "caption", {64, 64}, {80, 80});
    caption.GetComponent<Image>()->color = {1, 1, 0, 1};
    SceneObject& shadow = test::MakeImage(caption, "shadow", {40, 40}, {80, 80});
    shadow.GetComponent<Image>()->set_enabled(false);
    Text& shade = shadow.AddComponent<Text>();
    shade.text = "#";
    shade.font_size = 100;
    shade.color = {0, 0, 0, 1};
    shade.behind_parent = true;
    Frame(world);
    EXPECT_EQ(Changed(34, 34, 94, 94, {255, 255, 0, 255}), 0)
        << "the shadow shows over its caption";

    shade.behind_parent = false;
    SceneObject& later = test::MakeImage(canvas, "later", {64, 64}, {20, 20});
    later.GetComponent<Image>()->color = {0, 0, 1, 1};
    Frame(world);
    EXPECT_GT(Changed(34, 34, 94, 94, {255, 255, 0, 255}), 500);  // now on top, as any child
    EXPECT_GT(At(64, 64).b, 240);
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
    const float half = 600 * (kSize / 1920.0f) * 0.5f;
    EXPECT_GT(At(static_cast<int>(at.x - half * 0.5f), static_cast<int>(at.y)).g, 200);
    EXPECT_LT(At(static_cast<int>(at.x + half * 0.5f), static_cast<int>(at.y)).g, 60);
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
        dark += p.r < 140 && p.r > 60 && p.g < 140 && p.b < 80;
    }
    EXPECT_GT(yellow, 200);
    EXPECT_LT(dark, yellow / 4);

    // A red one nearer the camera, over the same spot, covers the yellow.
    label("nearer", {0, 0, 3}, {1, 0, 0, 1}, nullptr);
    world.Step(0.02f);
    Frame(world);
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
    void Boot() {
        std::string error;
        ASSERT_TRUE(SceneContent::Load(MF_CONTENT_DIR, content_, error)) << error;
        RegisterScenes(scenes_);
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.seed = 3});
        host_->world().services().Provide<KeyValueStore>(&store_);
        host_->world().services().Provide<SceneContent>(&content_);
        current_team team;
        team.positions = {{animal_type::animal, evolution::e1, 0},
                          {animal_type::human, evolution::e4, 2},
                          {animal_type::animal, evolution::e7, 7}};
        store_.SetString("current_team", TeamText::Serialize(team));
        host_->Boot(kGameSceneIndex);
        for (Camera* camera : world().ActiveComponents<Camera>())
            camera->screen_size = {kSize, kSize};
        for (mf::Canvas* canvas : world().ActiveComponents<mf::Canvas>())
            canvas->screen_size = {kSize, kSize};
        host_->StepFrames(5);
    }
    World& world() { return host_->world(); }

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
                put(m->color), put(m->fill_amount), put(m->fill_method), out += m->sprite;
            if (auto* m = dynamic_cast<const Text*>(&c))
                put(m->color), put(m->font_size), out += m->text;
            if (auto* m = dynamic_cast<const WorldBar*>(&c)) put(m->fill_amount), put(m->size);
            if (auto* m = dynamic_cast<const WorldText*>(&c)) put(m->color), out += m->text;
        }
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    for (const SceneObject* root : world.RootObjects()) visit(visit, *root);
    return out;
}

TEST_F(GameFrame, DrawingReadsTheWorldAndChangesNothing) {
    Boot();
    LevelControl::instance->StartBattle();
    for (int frame = 0; frame < 120; ++frame) {
        host_->StepFrame();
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
    // One call per mesh, one for shade and particles, one for everything flat on top.
    EXPECT_GE(first.draw_calls, meshes);
    EXPECT_LE(first.draw_calls, meshes + 2);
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

TEST_F(GameFrame, UnitsAndCellsStandOutFromTheField) {
    Boot();
    Frame(world());
    const Camera& camera = *Camera::main(world());
    const LevelControl& level = *LevelControl::instance;
    // A cell of the board without a unit on it, next to a free patch of the field.
    const Vec3 free_cell = level.grid->Cell(4)->transform().position();
    const Vec3 field = free_cell + Vec3{1.6f, 0, 0};
    const Pixel grass = At(camera.WorldToScreenPoint(field));
    EXPECT_FALSE(Near(At(camera.WorldToScreenPoint(free_cell)), grass, 20));
    for (const Ref<Ally>& ally : level.allies) {
        ASSERT_TRUE(ally);
        const Vec3 chest = ally->transform().position() + Vec3{0, 0.5f, 0};
        EXPECT_FALSE(Near(At(camera.WorldToScreenPoint(chest)), grass, 20));
    }
}

}  // namespace
}  // namespace mf
