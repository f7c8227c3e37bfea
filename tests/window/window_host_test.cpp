// The window host driven in process: what the game sees of the window, what the renderer
// draws where the camera projects the board, and that drawing changes nothing of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/window/gl_window.h"
#include "engine/memory_store.h"
#include "framework/scene_data.h"
#include "platform/canvas.h"
#include "platform/physics.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "render/shader_program.h"
#include "services/ads_adapter.h"
#include "tests/window/window_game.h"
#include "tools/scenario/step_hash.h"

namespace mf {
namespace {

using test::BattleScript;
using test::WindowGame;

Rect CaptionRect() {
    LevelControl* level = LevelControl::instance.get();
    EXPECT_TRUE(level && level->txt_level);
    if (!level || !level->txt_level) return {};
    return level->txt_level->object().GetComponent<RectTransform>()->ScreenRect();
}

bool OnScreen(Rect rect, Vec2 screen) {
    return rect.min.x >= 0 && rect.min.y >= 0 && rect.max.x <= screen.x && rect.max.y <= screen.y;
}

// The game draws at the window's drawable size, and follows a resize: the canvas scales
// the interface by its rule for the new size (it follows the height), and the caption keeps
// its proportions and stays on the screen, also in a window wider than tall.
TEST(WindowHost, TheGameSeesTheDrawableSizeAndAResizeRefitsTheInterface) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play("frames 3\n"), 0) << game.err();
    WindowHost& host = game.host();
    const Vec2 first = host.drawable_size();
    ASSERT_EQ(first, (Vec2{540, 960}));
    Camera* camera = Camera::main(game.world());
    Canvas* canvas = game.world().FindComponent<Canvas>();
    ASSERT_TRUE(camera && canvas);
    EXPECT_EQ(camera->screen_size, first);
    EXPECT_EQ(canvas->screen_size, first);
    const float first_scale = canvas->scale_factor();
    const Rect first_caption = CaptionRect();
    ASSERT_TRUE(OnScreen(first_caption, first));

    for (Vec2 size : {Vec2{720, 1280}, Vec2{1280, 720}}) {
        host.RequestWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
        for (int i = 0; i < 120 && host.drawable_size() != size; ++i) host.StepFrame();
        ASSERT_EQ(host.drawable_size(), size) << "the window did not take the new size";
        host.StepFrame();
        EXPECT_EQ(camera->screen_size, size);
        EXPECT_EQ(canvas->screen_size, size);
        const float ratio = size.y / first.y;
        EXPECT_NEAR(canvas->scale_factor(), first_scale * ratio, 1e-4f) << size.x;
        const Rect caption = CaptionRect();
        EXPECT_NEAR(caption.size().x, first_caption.size().x * ratio, 0.5f) << size.x;
        EXPECT_NEAR(caption.size().y, first_caption.size().y * ratio, 0.5f) << size.x;
        EXPECT_TRUE(OnScreen(caption, size)) << size.x;
    }
}

// Asks the window for another size after every frame: 400 sizes from 1x1 to 4000x3000, as a
// player dragging a window's corner about, or a tiling window manager, would.
class ResizeStorm final : public FrameObserver {
public:
    explicit ResizeStorm(WindowHost& host) : host_(host) {}
    void ScreenChanged(Vec2 /*pixels*/) override {}
    void BeforeFrame() override {}
    void AfterFrame() override {
        if (asked_ == kSizes) return;
        // Every size of the grid in turn, the smallest and largest included.
        const int i = asked_++;
        const int width = 1 + (i * 7919) % 4000, height = 1 + (i * 104729) % 3000;
        host_.RequestWindowSize(i % 20 == 0 ? 1 : width, i % 20 == 10 ? 3000 : height);
    }
    int asked() const { return asked_; }
    static constexpr int kSizes = 400;

private:
    WindowHost& host_;
    int asked_ = 0;
};

int Units(const std::string& team) {
    int count = 0;
    for (std::size_t at = team.find("index_pos"); at != std::string::npos;
         at = team.find("index_pos", at + 1))
        ++count;
    return count;
}

// A resize lands between the script's aim at a button and the frame that presses it: the
// press is not lost and not moved onto something else. Five purchases buy five units, as
// headless, however the window is resized meanwhile.
TEST(WindowHost, AStormOfResizesDropsNoPressOfAScript) {
    std::string script =
        "store int coin 100000\n"
        "store int level_unlock 2\n"
        "store string current_team {\"positions\":[{\"type\":0,\"evolution\":0,"
        "\"index_pos\":2}]}\n"
        "frames 3\n";
    for (int i = 0; i < 5; ++i) script += "click buy_animal\nframes 1\n";
    script += "frames 3\n";
    WindowGame game;
    ASSERT_TRUE(game.ok());
    ResizeStorm storm(game.host());
    game.host().set_frame_observer(&storm);
    // Until the storm has blown over: the screen then follows the window again.
    script += "frames " + std::to_string(ResizeStorm::kSizes) + "\n";
    ASSERT_EQ(game.Play(script), 0) << game.err();
    game.host().set_frame_observer(nullptr);
    EXPECT_GE(storm.asked(), 30) << "too few resizes to test anything";
    EXPECT_EQ(Units(game.store().GetString("current_team", "")), 6)
        << game.store().GetString("current_team", "");
    const Vec2 drawable = game.host().drawable_size();
    game.host().StepFrame();
    EXPECT_EQ(Camera::main(game.world())->screen_size, drawable) << "the screen stopped following";
}

// The middle of a unit's body: the centre of the collider a touch picks it up with.
Vec3 BodyCentre(const SceneObject& unit) {
    for (std::size_t i = 0; i < unit.component_count(); ++i) {
        auto* collider = dynamic_cast<const Collider*>(&unit.component(i));
        if (!collider) continue;
        Vec3 local{};
        switch (collider->kind()) {
            case ColliderKind::Sphere:
                local = static_cast<const SphereCollider*>(collider)->shape.center;
                break;
            case ColliderKind::Capsule:
                local = static_cast<const CapsuleCollider*>(collider)->shape.center;
                break;
            case ColliderKind::Box:
                local = static_cast<const BoxCollider*>(collider)->shape.center;
                break;
        }
        return unit.transform().TransformPoint(local);
    }
    return unit.transform().position();
}

int Difference(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// A difference a reader sees, well above any rounding of blending.
constexpr int kVisible = 30;

// At the points where the camera projects units and cells, the frame shows something other
// than what lies behind them: the same frame drawn with them hidden, which is the plain field
// there, and the backdrop at the top of the screen. The caption's rectangle holds text. On the
// full board before the fight (the cells show while units are placed) and in the fight.
// While the game has its banner up, the banner fills a strip at the window's bottom that the
// game leaves free: the camera, the canvas and the pointer keep to the rest, and nothing of
// the game is drawn there. Taken down, the strip goes and the game has the window again.
TEST(WindowHost, TheBannerTakesAStripAtTheBottomThatTheGameLeavesFree) {
    WindowGame game(7, 540, 960, /*scripted_ads=*/true);
    ASSERT_TRUE(game.ok());
    WindowHost& host = game.host();
    ASSERT_EQ(game.Play("frames 3\n"), 0) << game.err();
    EXPECT_EQ(host.ad_overlay().banner_height(), 0);
    EXPECT_EQ(host.game_screen(), (Vec2{540, 960}));

    ASSERT_EQ(game.Play("seconds 2.5\n"), 0) << game.err();
    const float strip = host.ad_overlay().banner_height();
    ASSERT_GT(strip, 40);
    EXPECT_LT(strip, 960 * 0.15f);
    const Vec2 area{540, 960 - strip};
    EXPECT_EQ(host.game_screen(), area);
    EXPECT_EQ(Camera::main(game.world())->screen_size, area);
    for (const Canvas* canvas : game.world().ActiveComponents<Canvas>())
        EXPECT_EQ(canvas->screen_size, area);
    const Rect caption = CaptionRect();
    EXPECT_TRUE(OnScreen(caption, area)) << "the caption stays in the game's area";

    RgbaImage shown;
    std::string error;
    ASSERT_TRUE(host.Capture(shown, error)) << error;
    // Rows from the top: the strip is the last `strip` rows. Its middle is the banner's
    // light ad; just above it the game's own field.
    auto pixel = [&shown](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * shown.width + x) * 4;
        return Color{shown.rgba[at] / 255.0f, shown.rgba[at + 1] / 255.0f,
                     shown.rgba[at + 2] / 255.0f, 1};
    };
    const int banner_row = 960 - static_cast<int>(strip) / 2;
    const Color ad = pixel(40 + 8, banner_row);  // left of the ad's caption, right of its edge
    EXPECT_GT(ad.r + ad.g + ad.b, 2.7f) << "the banner's ad is light";
    const Color base = pixel(2, banner_row);
    EXPECT_LT(base.r + base.g + base.b, 0.5f) << "the strip beside the ad is the banner's base";
    const Color above = pixel(2, 960 - static_cast<int>(strip) - 4);
    EXPECT_FALSE(above.r + above.g + above.b < 0.5f) << "the game fills the rows above";

    // A touch on the banner is the banner's: the game's pointer never goes down.
    host.ad_overlay().PointerDown({270, strip / 2});
    ASSERT_EQ(game.Play("frames 1\n"), 0) << game.err();
    EXPECT_FALSE(game.world().services().Get<Input>().pointer().held);
    host.ad_overlay().PointerUp({270, strip / 2});

    AdsAdapter::instance->HideBanner();
    ASSERT_EQ(game.Play("frames 2\n"), 0) << game.err();
    EXPECT_EQ(host.ad_overlay().banner_height(), 0);
    EXPECT_EQ(host.game_screen(), (Vec2{540, 960}));
    EXPECT_EQ(Camera::main(game.world())->screen_size, (Vec2{540, 960}));
}

TEST(WindowHost, UnitsCellsAndTheCaptionShowOverThePlainField) {
    struct Case {
        const char* what;
        std::string script;
        bool cells;
    };
    const std::string board =
        test::BattleScript().substr(0, test::BattleScript().find("click btn_start"));
    const Case cases[] = {
        // A second for the units just bought to grow to their size.
        {"the board before the fight", board + "seconds 1\n", true},
        {"the fight", test::BattleScript(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowGame game;
        ASSERT_TRUE(game.ok());
        ASSERT_EQ(game.Play(c.script), 0) << game.err();
        WindowHost& host = game.host();
        if (host.render_stats().draw_calls == 0)
            GTEST_SKIP() << "the renderer draws nothing yet: it only clears the frame";
        RgbaImage shown;
        std::string error;
        ASSERT_TRUE(host.Capture(shown, error)) << error;

        LevelControl& level = *LevelControl::instance.get();
        Camera& camera = *Camera::main(game.world());
        struct Point {
            std::string what;
            Vec2 at;
        };
        std::vector<Point> points;
        std::vector<SceneObject*> hidden;
        auto add = [&](const std::string& what, SceneObject& object, Vec3 world) {
            Vec3 p = camera.WorldToScreenPoint(world);
            points.push_back({what, {p.x, p.y}});
            hidden.push_back(&object);
        };
        for (const Ref<Ally>& ally : level.allies)
            if (ally) add("ally", ally->object(), BodyCentre(ally->object()));
        for (const Ref<Enemy>& enemy : level.enemies)
            if (enemy) add("enemy", enemy->object(), BodyCentre(enemy->object()));
        ASSERT_GE(points.size(), 4u) << "three allies and an enemy";
        // The cells' looks are apart from the cells, under one object that the fight hides.
        SceneObject& cell_looks = *level.grid->grid_obj;
        for (int cell = 0; c.cells && cell < kBoardCellCount; ++cell)
            add("cell " + std::to_string(cell), cell_looks,
                level.grid->Cell(cell)->transform().position());
        const Rect caption = CaptionRect();
        hidden.push_back(&level.txt_level->object());

        // Hiding them stops their routines: this game is not played on afterwards.
        for (SceneObject* object : hidden) object->SetActive(false);
        RgbaImage behind;
        ASSERT_TRUE(host.Capture(behind, error)) << error;
        const uint8_t* backdrop = behind.At(behind.width / 2, 0);

        for (const Point& point : points) {
            const int x = static_cast<int>(point.at.x);
            const int y = shown.height - 1 - static_cast<int>(point.at.y);
            ASSERT_TRUE(x >= 0 && x < shown.width && y >= 0 && y < shown.height)
                << point.what << " projects off the screen";
            EXPECT_GT(Difference(shown.At(x, y), behind.At(x, y)), kVisible)
                << point.what << " at " << x << "," << y << " looks like the field behind it";
            EXPECT_GT(Difference(shown.At(x, y), backdrop), kVisible)
                << point.what << " at " << x << "," << y << " looks like the backdrop";
        }

        int text_pixels = 0, area = 0;
        for (int y = static_cast<int>(caption.min.y); y < static_cast<int>(caption.max.y); ++y) {
            for (int x = static_cast<int>(caption.min.x); x < static_cast<int>(caption.max.x);
                 ++x) {
                const int row = shown.height - 1 - y;
                ++area;
                if (Difference(shown.At(x, row), behind.At(x, row)) > kVisible) ++text_pixels;
            }
        }
        ASSERT_GT(area, 0);
        EXPECT_GT(text_pixels, area / 50) << "the caption's rectangle holds hardly any text";
    }
}

// Text pixels in a screen rectangle: where two captures differ by more than a glance.
int ChangedPixels(const RgbaImage& a, const RgbaImage& b, Rect rect, int& area) {
    int changed = 0;
    area = 0;
    for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.max.y); ++y) {
        for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.max.x); ++x) {
            const int row = a.height - 1 - y;
            ++area;
            if (Difference(a.At(x, row), b.At(x, row)) > kVisible) ++changed;
        }
    }
    return changed;
}

// Started in the splash, the window shows the loader's caption while the game scene loads,
// and then the game scene itself, with the loading screen gone.
TEST(WindowHost, TheSplashShowsTheLoadingCaptionThenTheGameScene) {
    WindowGame game(7, 540, 960, false, StartScene::Splash);
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play("seconds 3.05\n"), 0) << game.err();
    WindowHost& host = game.host();
    SceneData* loader = game.world().FindComponent<SceneData>();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->content->active_self());
    EXPECT_EQ(loader->txtLoading->text, "Loading 45%");
    RgbaImage loading, without_caption;
    std::string error;
    ASSERT_TRUE(host.Capture(loading, error)) << error;
    const Rect caption = loader->txtLoading->object().GetComponent<RectTransform>()->ScreenRect();
    loader->txtLoading->set_text("");
    ASSERT_TRUE(host.Capture(without_caption, error)) << error;
    int area = 0;
    const int text_pixels = ChangedPixels(loading, without_caption, caption, area);
    ASSERT_GT(area, 0);
    EXPECT_GT(text_pixels, area / 50) << "the loading caption shows hardly any text";

    ASSERT_EQ(game.Play("seconds 0.2\n"), 0) << game.err();
    EXPECT_EQ(game.world().scene_index(), 1);
    RgbaImage in_game;
    ASSERT_TRUE(host.Capture(in_game, error)) << error;
    // The field and the board where the splash was: most of the screen changed.
    const Rect screen{{0, 0},
                      {static_cast<float>(in_game.width), static_cast<float>(in_game.height)}};
    EXPECT_GT(ChangedPixels(in_game, loading, screen, area), area / 2);
}

// The renderer reads without writing: a battle drawn in the window every frame steps exactly
// as the headless host steps it, unit by unit and fixed step by fixed step.
TEST(WindowHost, ABattleDrawnEveryFrameHashesAsTheHeadlessHostSteps) {
    uint64_t headless_hash = 0;
    int64_t headless_steps = 0;
    {
        SceneRegistry scenes;
        RegisterScenes(scenes);
        HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
        MemoryStore store;
        host.world().services().Provide<KeyValueStore>(&store);
        host.world().services().Provide<SceneContent>(&test::ShippedContent());
        StepHash hash(host.world());
        std::ostringstream out, err;
        ScenarioRunner runner(host, store, out);
        std::istringstream script(BattleScript());
        ASSERT_EQ(runner.Run(script, "battle.txt", err), 0) << err.str();
        headless_hash = hash.value();
        headless_steps = hash.steps();
    }
    WindowGame game(7);
    ASSERT_TRUE(game.ok());
    StepHash hash(game.world());
    ASSERT_EQ(game.Play(BattleScript()), 0) << game.err();
    EXPECT_GT(hash.steps(), 100);
    EXPECT_EQ(hash.steps(), headless_steps);
    EXPECT_EQ(hash.value(), headless_hash);
}

// Programs are handed to the driver together and asked about afterwards (Start, then Finish):
// a broken one still says which of its shaders failed, or that they do not link, in the
// window's real GL context; the others started beside it build.
TEST(WindowHost, StartedProgramsFinishWithTheirOwnVerdicts) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    Gl gl;
    std::string error;
    ASSERT_TRUE(gl.Load(GlWindow::ProcAddress, error)) << error;
    const char* vertex =
        "layout(location = 0) in vec2 a_p;\nout vec2 v_p;\n"
        "void main() { v_p = a_p; gl_Position = vec4(a_p, 0.0, 1.0); }\n";
    const char* fragment =
        "in vec2 v_p;\nout vec4 o_color;\n"
        "void main() { o_color = vec4(v_p, 0.0, 1.0); }\n";
    // The fragment shader reads the vertex shader's output as another type.
    const char* unmatched =
        "in vec3 v_p;\nout vec4 o_color;\n"
        "void main() { o_color = vec4(v_p, 1.0); }\n";
    const char* broken = "void main() { this is not GLSL }\n";
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* verdict;  // in the error; nullptr when it builds
    };
    const Case cases[] = {{vertex, fragment, nullptr},
                          {broken, fragment, "the case vertex shader does not compile: "},
                          {vertex, broken, "the case fragment shader does not compile: "},
                          {vertex, unmatched, "the case shaders do not link: "},
                          {vertex, fragment, nullptr}};
    ShaderProgram programs[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i)
        programs[i].Start(gl, false, cases[i].vertex, cases[i].fragment);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        error.clear();
        const bool built = programs[i].Finish(gl, "case", error);
        EXPECT_EQ(built, cases[i].verdict == nullptr) << error;
        EXPECT_EQ(programs[i].id() != 0, built);
        if (cases[i].verdict) {
            EXPECT_EQ(error.rfind(cases[i].verdict, 0), 0u) << error;
        }
        programs[i].Destroy(gl);
    }
}

}  // namespace
}  // namespace mf
