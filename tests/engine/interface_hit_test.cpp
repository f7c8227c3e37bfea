/*
 * Checks how UiEventSystem::RaycastAll turns a screen point into an ordered list of UI elements,
 * and how RectTransform and Canvas work out the rectangles and the scale behind it. The tests
 * build small object trees, raycast into one reused vector and compare names topmost first, or
 * compare rectangles with worked numbers or with a second way of computing them. The expected
 * values measure a MakeImage position from the parent's lower-left corner to the element's centre:
 * a child at {200, 200} in a 400-unit panel centred on {500, 500} is itself centred on {500, 500}.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/pointer_input.h"
#include "engine/ui_event_system.h"
#include "platform/world.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

// Keeps the order of the hits, since that order is what the tests compare. A hit whose object is
// null becomes "<gone>", so a stale hit shows up as a readable mismatch instead of a null
// dereference.
std::vector<std::string> Names(const std::vector<UiHit>& hits) {
    std::vector<std::string> names;
    for (const UiHit& hit : hits) names.push_back(hit.object ? hit.object->name() : "<gone>");
    return names;
}

class InterfaceHits : public ::testing::Test {
protected:
    // The event system is constructed from the world and the input, so both must stay declared
    // above it; destruction runs in reverse and takes the event system first.
    World world;
    PointerInput input;
    UiEventSystem events{world, input};
    std::vector<UiHit> hits;
};

TEST_F(InterfaceHits, OverlappingElementsComeTopmostFirstWithTheirLayers) {
    SceneObject& back = test::MakeCanvas(world, "Back", 0);
    test::MakeImage(back, "panel", {500, 500}, {400, 400}, LayerNames::kUi);
    test::MakeImage(back, "badge", {600, 600}, {200, 200}, 8);
    SceneObject& front = test::MakeCanvas(world, "Front", 1);
    test::MakeImage(front, "toast", {650, 650}, {100, 100}, 0);

    // The panel covers 300..700 on both axes, the badge 500..700 and the toast 600..700, so this
    // point lies in all three. The higher sort order puts the toast first; within one canvas the
    // later sibling wins.
    events.RaycastAll({650, 650}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"toast", "badge", "panel"}));
    ASSERT_EQ(hits.size(), 3u);
    // Layers are reported but do not rank the hits: the toast has layer 0 and still comes before
    // the badge with layer 8.
    EXPECT_EQ(hits[0].layer, 0);
    EXPECT_EQ(hits[0].sort_order, 1);
    EXPECT_EQ(hits[1].layer, 8);
    EXPECT_EQ(hits[2].layer, LayerNames::kUi);

    // The vector still holds three hits here, so these checks also show that a raycast replaces
    // the old contents rather than appending to them.
    events.RaycastAll({350, 350}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"panel"}));
    events.RaycastAll({900, 100}, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(InterfaceHits, HiddenAndNonTargetElementsAreNotHit) {
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    test::MakeImage(canvas, "hidden", {500, 500}, {200, 200}).SetActive(false);
    test::MakeImage(canvas, "decor", {500, 500}, {200, 200}).GetComponent<Image>()->raycast_target =
        false;
    SceneObject& parent = test::MakeImage(canvas, "closed", {500, 500}, {200, 200});
    // Centred on {500, 500} through its parent, so the ray would reach it if the parent were
    // active. Only the parent is switched off, which must hide the child as well.
    test::MakeImage(parent, "inside", {100, 100}, {50, 50});
    parent.SetActive(false);

    events.RaycastAll({500, 500}, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(InterfaceHits, ChildrenFollowTheirParentsAnchorsAndScale) {
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& panel = test::MakeImage(canvas, "panel", {540, 960}, {400, 400});
    SceneObject& corner = world.CreateObject("corner", &panel);
    RectTransform& rect = corner.AddComponent<RectTransform>();
    corner.AddComponent<Image>();
    rect.anchor_min = rect.anchor_max = {1, 1};  // the panel's top-right corner
    rect.pivot = {1, 1};
    rect.size_delta = {100, 50};

    // The panel spans 340..740 by 760..1160. Anchor and pivot both at {1, 1} pin the child's
    // top-right corner to {740, 1160}, and its 100 by 50 size extends left and down from there.
    Rect r = rect.CanvasRect();
    EXPECT_FLOAT_EQ(r.min.x, 640);
    EXPECT_FLOAT_EQ(r.min.y, 1110);
    EXPECT_FLOAT_EQ(r.max.x, 740);
    EXPECT_FLOAT_EQ(r.max.y, 1160);

    // Halving the panel about its centre pulls the corner in with it.
    panel.transform().set_local_scale({0.5f, 0.5f, 1});
    // The panel now spans 440..640 by 860..1060 and the child shrinks to 50 by 25, so its left
    // edge is 640 - 50 = 590.
    r = rect.CanvasRect();
    EXPECT_FLOAT_EQ(r.min.x, 590);
    EXPECT_FLOAT_EQ(r.max.x, 640);
    EXPECT_FLOAT_EQ(r.max.y, 1060);
    // This point was inside the corner before the scaling; a hit here would mean that the raycast
    // used the old rectangle.
    events.RaycastAll({700, 1130}, hits);
    EXPECT_TRUE(hits.empty());
}

// Siblings placed from their parent's one walk land, bit for bit, where each one's own walk
// puts it: under a scaled, off-centre parent, stretched or pivoted, and for a rectangle that
// is not the parent's child (walked on its own) or missing.
TEST_F(InterfaceHits, ChildRectanglesFromOneWalkMatchEachOnesOwn) {
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& panel = test::MakeImage(canvas, "panel", {530, 910}, {420, 380});
    panel.transform().set_local_scale({0.37f, 0.81f, 1});
    SceneObject& bar = test::MakeImage(panel, "bar", {13, -7}, {300, 60});
    bar.transform().set_local_scale({1.3f, 0.6f, 1});
    std::vector<const RectTransform*> rects;
    for (int i = 0; i < 4; ++i) {
        SceneObject& child =
            test::MakeImage(bar, "zone_" + std::to_string(i), {-120.3f + 71.1f * i, 3}, {55, 60});
        child.transform().set_local_scale({1, 0.3f + 0.2f * i, 1});
        rects.push_back(child.GetComponent<RectTransform>());
    }
    // Changes zone_1 after its pointer was stored, which is fine because the list points at the
    // component itself. Its anchors now span 0.1 to 0.9 of the bar's width and all of its height,
    // so its size depends on the bar.
    RectTransform& stretched = *bar.child(1).GetComponent<RectTransform>();
    stretched.anchor_min = {0.1f, 0};
    stretched.anchor_max = {0.9f, 1};
    stretched.pivot = {0.2f, 0.7f};
    rects.push_back(panel.GetComponent<RectTransform>());  // not the bar's child
    rects.push_back(nullptr);
    std::vector<Rect> out(rects.size());
    bar.GetComponent<RectTransform>()->ChildCanvasRects(rects, out);
    // Stops before the last entry, which is the null pointer and has no walk of its own to compare
    // with.
    for (std::size_t i = 0; i + 1 < rects.size(); ++i) {
        const Rect own = rects[i]->CanvasRect();
        // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and allows no
        // rounding difference, so both routes must do the same arithmetic in the same order.
        EXPECT_EQ(std::memcmp(&own, &out[i], sizeof(Rect)), 0) << i;
    }
    EXPECT_EQ(out.back().size().x, 0);
}

// A pass places each rectangle once and gives, bit for bit, what each one's own walk gives,
// in any order of asking; a new pass sees a change made after the last one.
TEST_F(InterfaceHits, RectanglesOfOnePassMatchEachOnesOwnWalk) {
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& panel = test::MakeImage(canvas, "panel", {530, 910}, {420, 380});
    panel.transform().set_local_scale({0.37f, 0.81f, 1});
    SceneObject& bar = test::MakeImage(panel, "bar", {13, -7}, {300, 60});
    bar.transform().set_local_scale({1.3f, 0.6f, 1});
    SceneObject& zone = test::MakeImage(bar, "zone", {-49.2f, 3}, {55, 60});
    zone.GetComponent<RectTransform>()->pivot = {0.2f, 0.7f};
    // Asking for the deepest rectangle first means that none of its ancestors has been asked for
    // in this pass yet; the later requests then run up the chain to the canvas.
    const std::vector<const RectTransform*> deepest_first = {
        zone.GetComponent<RectTransform>(), bar.GetComponent<RectTransform>(),
        panel.GetComponent<RectTransform>(), canvas.GetComponent<RectTransform>()};
    auto same = [](Rect a, Rect b) { return std::memcmp(&a, &b, sizeof(Rect)) == 0; };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as built" : "the bar moved");
        // Must be taken after the bar has moved: a rectangle placed under an earlier pass number
        // may be out of date.
        const uint64_t pass = RectTransform::NewPass();
        for (const RectTransform* rect : deepest_first)
            EXPECT_TRUE(same(rect->CanvasRect(pass), rect->CanvasRect())) << rect->object().name();
        bar.GetComponent<RectTransform>()->anchored_position = {40, 25};
    }
}

// The hit test reads lists the world keeps; the drawing order must still follow the tree as
// it is now, and elements that come, go or move between canvases must be seen at once.
TEST_F(InterfaceHits, TopmostFollowsTheTreeAsItChanges) {
    SceneObject& canvas = test::MakeCanvas(world, "Canvas");
    SceneObject& panel = test::MakeImage(canvas, "panel", {500, 500}, {400, 400});
    test::MakeImage(panel, "icon", {200, 200}, {100, 100});
    SceneObject& cover = test::MakeImage(canvas, "cover", {500, 500}, {300, 300});
    SceneObject& overlay = test::MakeCanvas(world, "Overlay", 0);
    // Hidden from the start, so the toast is missing from the results until a later case shows its
    // canvas.
    overlay.SetActive(false);
    SceneObject& toast = test::MakeImage(overlay, "toast", {500, 500}, {100, 100});

    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> topmost_first;
    };
    // The changes build on each other, so the order of the cases matters. At first the tree is
    // drawn as panel, icon, cover: a child comes after its parent but before the parent's next
    // sibling, and the hits list this backwards.
    const std::vector<Case> cases = {
        {"as built", [] {}, {"cover", "icon", "panel"}},
        {"the cover moved under the panel",
         [&] { cover.SetSiblingIndex(0); },
         {"icon", "panel", "cover"}},
        {"an element added on top",
         [&] {
             // Lands on the ray at {500, 500} and is the panel's last child, so it is drawn over
             // the icon.
             test::MakeImage(panel, "pin", {200, 200}, {50, 50});
         },
         {"pin", "icon", "panel", "cover"}},
        {"the icon destroyed", [&] { panel.Find("icon")->Destroy(); }, {"pin", "panel", "cover"}},
        {"the panel hidden", [&] { panel.SetActive(false); }, {"cover"}},
        {"a second canvas shown after the first",
         [&] { overlay.SetActive(true); },
         {"cover", "toast"}},
        {"the toast moved into the first canvas",
         [&] { toast.SetParent(&canvas); },
         {"toast", "cover"}},
        {"the first canvas disabled",
         [&] { canvas.GetComponent<Canvas>()->set_enabled(false); },
         {}},
    };
    for (const Case& change : cases) {
        change.apply();
        events.RaycastAll({500, 500}, hits);
        EXPECT_EQ(Names(hits), change.topmost_first) << "after " << change.change;
    }
}

TEST_F(InterfaceHits, ANestedCanvasKeepsItsElementsEvenWhenDisabled) {
    SceneObject& outer = test::MakeCanvas(world, "Outer", 0);
    test::MakeImage(outer, "back", {500, 500}, {400, 400});
    SceneObject& inner = world.CreateObject("Inner", &outer);
    Canvas& inner_canvas = inner.AddComponent<Canvas>();
    // Equal sizes give a scale factor of 1, so screen points and canvas points coincide in this
    // canvas.
    inner_canvas.reference_resolution = inner_canvas.screen_size = {1080, 1920};
    inner_canvas.sort_order = 5;
    inner.AddComponent<RectTransform>();
    test::MakeImage(inner, "front", {500, 500}, {100, 100});

    events.RaycastAll({500, 500}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"front", "back"}));
    // The outer canvas stays enabled, yet "front" must disappear rather than pass to it: an
    // element belongs to its nearest canvas even when that one is disabled.
    inner_canvas.set_enabled(false);
    events.RaycastAll({500, 500}, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"back"}));
}

TEST(CanvasScale, FollowsWidthHeightOrTheirBlend) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    // At 2160x960 the width ratio is 2 and the height ratio 0.5. An even blend gives 1, their
    // geometric mean, where a plain average would give 1.25. A screen of zero size falls back to
    // 1.
    const Case cases[] = {
        {{540, 960}, 0, 0.5f},  {{540, 960}, 1, 0.5f},  {{1080, 960}, 0, 1},
        {{1080, 960}, 1, 0.5f}, {{2160, 960}, 0.5f, 1}, {{1080, 1920}, 0.3f, 1},
        {{0, 0}, 0, 1},
    };
    World world;
    SceneObject& root = world.CreateObject("Canvas");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.reference_resolution = {1080, 1920};
    for (const Case& c : cases) {
        canvas.screen_size = c.screen;
        canvas.match_width_or_height = c.match;
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        EXPECT_NEAR(canvas.scale_factor(), c.expected, 1e-5f);
    }
}

TEST(CanvasScale, ScreenPointsMapThroughTheFactor) {
    World world;
    PointerInput input;
    UiEventSystem events{world, input};
    SceneObject& root = test::MakeCanvas(world, "Canvas", 0, {1080, 1920});
    root.GetComponent<Canvas>()->screen_size = {540, 960};  // half-size phone
    test::MakeImage(root, "button", {540, 960}, {200, 200});
    std::vector<UiHit> hits;
    // The factor is 0.5, so the button's centre {540, 960} appears at {270, 480} on the screen.
    events.RaycastAll({270, 480}, hits);
    EXPECT_EQ(hits.size(), 1u);
    // Divided by 0.5 this point becomes {1080, 1920}, far outside the button; it would hit only if
    // screen points were taken as canvas points.
    events.RaycastAll({540, 960}, hits);
    EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace mf
