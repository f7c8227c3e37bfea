/*
 * Checks the easing curves through Evaluate: the fixed ends they share, known values along the
 * way, and the mirror relation between In and Out pairs. Curve names are checked by turning each
 * one back into its curve.
 */
#include "platform/easing.h"

#include <gtest/gtest.h>

namespace mf {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The cast relies on the Ease values running from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(ease));
        EXPECT_FLOAT_EQ(Evaluate(ease, 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(ease, 1), 1);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
}

TEST(Easing, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InQuad at 0.5 is 0.5 squared, 0.25, and OutQuad is 1 - 0.25 = 0.75. Back and Elastic curves
    // may leave the range 0 to 1 on the way, as -0.0876975 and 1.0876975 show.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},      {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},  {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 0.13397460f},   {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},       {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},   {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Easing, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InQuad, Ease::OutQuad},     {Ease::InCubic, Ease::OutCubic},
                             {Ease::InBounce, Ease::OutBounce}, {Ease::InBack, Ease::OutBack},
                             {Ease::InExpo, Ease::OutExpo},     {Ease::InSine, Ease::OutSine}};
    // An Out curve is its In curve turned about the middle: InQuad at 0.25 gives 0.0625, OutQuad
    // at 0.75 gives 0.9375, and 1 - 0.9375 is 0.0625 again.
    for (auto& pair : pairs)
        for (float t = 0.05f; t < 1; t += 0.1f)
            EXPECT_NEAR(Evaluate(pair[0], t), 1 - Evaluate(pair[1], 1 - t), 1e-5f)
                << EaseName(pair[0]) << " at " << t;
}

TEST(Easing, DefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace mf
