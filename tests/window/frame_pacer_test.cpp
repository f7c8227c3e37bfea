#include <gtest/gtest.h>

#include <vector>

#include "app/window/frame_pacer.h"

namespace mf {
namespace {

constexpr double kFrame = 1.0 / 60;

// The frames due at each display frame, given the wall clock's readings after a start at 0.
std::vector<int> Due(const std::vector<double>& readings) {
    FramePacer pacer(kFrame);
    pacer.Reset(0);
    std::vector<int> due;
    for (double now : readings) due.push_back(pacer.FramesDue(now));
    return due;
}

TEST(FramePacer, GameFramesFollowTheWallClockWithoutLosingFractions) {
    struct Case {
        const char* what;
        std::vector<double> readings;
        std::vector<int> due;
    };
    const Case cases[] = {
        {"a 60 Hz display", {kFrame, 2 * kFrame, 3 * kFrame}, {1, 1, 1}},
        {"a 120 Hz display steps every other frame",
         {0.5 * kFrame, 1.01 * kFrame, 1.5 * kFrame, 2.01 * kFrame},
         {0, 1, 0, 1}},
        {"a 30 Hz display steps two a frame", {2.001 * kFrame, 4.001 * kFrame}, {2, 2}},
        // 0.4 frames of each display frame add up instead of being dropped.
        {"fractions carry over", {1.4 * kFrame, 2.8 * kFrame, 4.2 * kFrame}, {1, 1, 2}},
        // A stall of a second catches up a few frames, not sixty at once.
        {"a stall is capped", {1.0, 1.0 + kFrame * 1.01}, {FramePacer::kMaxCatchUpFrames, 1}},
        {"a clock that steps back adds nothing", {-5.0, -5.0 + 1.01 * kFrame}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Due(c.readings), c.due) << c.what;
}

// One frame at a time, as a script steps in real time: the wait until the next is due, then
// the frame, never two frames for one wait.
TEST(FramePacer, TakingOneFrameAtATimeWaitsForItsTurn) {
    FramePacer pacer(kFrame);
    pacer.Reset(0);
    EXPECT_NEAR(pacer.TakeFrame(0), kFrame, 1e-12);
    EXPECT_NEAR(pacer.TakeFrame(0.25 * kFrame), 0.75 * kFrame, 1e-12);
    EXPECT_EQ(pacer.TakeFrame(1.01 * kFrame), 0);
    EXPECT_GT(pacer.TakeFrame(1.01 * kFrame), 0) << "that frame was taken";
    // Late by three frames: they follow without waiting, then waiting resumes.
    EXPECT_EQ(pacer.TakeFrame(4.5 * kFrame), 0);
    EXPECT_EQ(pacer.TakeFrame(4.5 * kFrame), 0);
    EXPECT_EQ(pacer.TakeFrame(4.5 * kFrame), 0);
    EXPECT_NEAR(pacer.TakeFrame(4.5 * kFrame), 0.5 * kFrame, 1e-9);
}

}  // namespace
}  // namespace mf
