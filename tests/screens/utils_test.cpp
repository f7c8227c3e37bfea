/*
 * Checks the number texts the interface prints and the test that decides whether the pointer is
 * over the interface. The number cases are tables of value and expected text, run through the
 * 32-bit and 64-bit overloads where the value fits both. The pointer cases use a small scene with
 * one image on the interface layer and one off it, and then show that a scene button takes or
 * ignores a press by the same test.
 */
#include "screens/utils.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/headless_host.h"
#include "screens/button_collider.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

TEST(NumberFormat, AbbreviatesFromFiveThousandInWholeUnits) {
    struct Case {
        int64_t value;
        const char* text;
        // The number the short text stands for: 12345 reads "12K", so this is 12000.
        int64_t around;
    };
    // The cases sit on both sides of each unit's start. Values are cut, not rounded, so 999,999
    // stays "999K" and 2,500,000 is "2M". Negative values are printed in full however large.
    const Case cases[] = {
        {0, "0", 0},
        {4'999, "4999", 4'999},
        {5'000, "5K", 5'000},
        {12'345, "12K", 12'000},
        {999'999, "999K", 999'000},
        {1'000'000, "1M", 1'000'000},
        {2'500'000, "2M", 2'000'000},
        {999'999'999, "999M", 999'000'000},
        {1'000'000'000, "1B", 1'000'000'000},
        {2'147'483'647, "2B", 2'000'000'000},
        {-1, "-1", -1},
        {-5'000, "-5000", -5'000},
        {-2'147'483'648LL, "-2147483648", -2'147'483'648LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each value in this table fits 32 bits, the two limits included, so the cast loses
        // nothing and both overloads must give the same answer.
        auto narrow = static_cast<int32_t>(c.value);
        EXPECT_EQ(Utils::GetNumberAroundString(narrow), c.text);
        EXPECT_EQ(Utils::GetNumberAround(narrow), c.around);
        EXPECT_EQ(Utils::GetNumberAroundString(c.value), c.text);
        EXPECT_EQ(Utils::GetNumberAround(c.value), c.around);
    }
}

TEST(NumberFormat, SixtyFourBitValuesPastThirtyTwoBits) {
    struct Case {
        int64_t value;
        const char* text;
        int64_t around;
    };
    // The first value is one past the 32-bit maximum. Billions are the largest unit: from
    // 1,000,000,000,000 on, the number is printed in full again, and the 64-bit limits come
    // through unchanged.
    const Case cases[] = {
        {2'147'483'648LL, "2B", 2'000'000'000LL},
        {5'000'000'000LL, "5B", 5'000'000'000LL},
        {999'999'999'999LL, "999B", 999'000'000'000LL},
        {1'000'000'000'000LL, "1000000000000", 1'000'000'000'000LL},
        {INT64_MAX, "9223372036854775807", INT64_MAX},
        {-5'000'000'000LL, "-5000000000", -5'000'000'000LL},
        {INT64_MIN, "-9223372036854775808", INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Utils::GetNumberAroundString(c.value), c.text);
        EXPECT_EQ(Utils::GetNumberAround(c.value), c.around);
    }
}

TEST(NumberFormat, GroupedDigits) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so it catches grouping code that negates
    // the value first.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1'000, "1,000"},
                          {1'234'567, "1,234,567"},
                          {-12'345, "-12,345"},
                          {INT32_MIN, "-2,147,483,648"}};
    for (const Case& c : cases) EXPECT_EQ(Utils::GetNumberFormat(c.value), c.text);
}

class PointerOverInterface : public ::testing::Test {
protected:
    void SetUp() override {
        scenes.Register(0, "ui", [](World& world) {
            SceneObject& canvas = test::MakeCanvas(world, "Canvas");
            test::MakeImage(canvas, "panel", {540, 960}, {400, 400}, LayerNames::kUi);
            test::MakeImage(canvas, "marker", {200, 200}, {100, 100}, 8);
            SceneObject& gift = world.CreateObject("gift");
            gift.AddComponent<ButtonCollider>();
        });
        host.Boot();
    }

    // The move is followed by a frame so that the queries after it see the new position.
    void PointAt(Vec2 position) {
        host.input().PointerMove(position);
        host.StepFrame();
    }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
};

TEST_F(PointerOverInterface, OnlyElementsOnTheInterfaceLayerCount) {
    struct Case {
        Vec2 at;
        bool over;
    };
    // In turn: the middle of the panel, the middle of the marker on layer 8, and a spot outside
    // both.
    const Case cases[] = {{{540, 960}, true}, {{200, 200}, false}, {{900, 100}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        PointAt(c.at);
        EXPECT_EQ(Utils::IsPointerOverUIElement(host.world()), c.over);
    }
    EXPECT_EQ(Utils::UILayer, LayerNames::kUi);
    // The overload that takes a list of hits answers false for an empty one.
    EXPECT_FALSE(Utils::IsPointerOverUIElement(std::vector<UiHit>{}));
}

TEST_F(PointerOverInterface, ASceneButtonIgnoresPressesOnTheInterface) {
    auto* button = host.world().Find("gift")->GetComponent<ButtonCollider>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    PointAt({540, 960});
    // The handler is called directly, so where the pointer rests is the one thing that differs
    // between the two presses.
    button->OnMouseDown();
    EXPECT_EQ(clicks, 0);
    PointAt({200, 200});  // over an element, but not on the interface layer
    button->OnMouseDown();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace mf
