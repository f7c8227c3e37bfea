/*
 * Pins down the engine's basic services: seeded random draws, calendar conversion, the frame
 * clock, rotations and the lookup of host objects by type. Each test builds its own objects, so
 * none depends on another's state or order. Expected values are fixed numbers or follow from fixed
 * seeds and a fixed start time, so a run never depends on the machine's clock.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/doubles/fixed_clock.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/time.h"

namespace mf {
namespace {

TEST(Random, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42), c(43);
    std::vector<uint32_t> da, db, dc;
    for (int i = 0; i < 100; ++i) {
        da.push_back(a.NextU32());
        db.push_back(b.NextU32());
        dc.push_back(c.NextU32());
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    a.Seed(42);
    EXPECT_EQ(a.NextU32(), da[0]) << "reseeding restarts the sequence";
}

TEST(Random, RangesStayInsideTheirBoundsAndReachEveryValue) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The integer range excludes its upper bound, so 0 to 15 yields 0 through 14, the 15
        // distinct values counted below; the float range may touch both ends.
        int v = random.Range(0, 15);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 15);
        seen.insert(v);
        float f = random.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_EQ(random.Range(5, 5), 5);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(random.Range(5, 2), 5);
}

TEST(Random, DrawsArePinnedAcrossBuilds) {
    // Recorded runs depend on these exact values staying the same.
    Random random(1);
    EXPECT_EQ(random.NextU32(), 2415000151u);
    // This draw continues from the state the first one left, so swapping or adding draws changes
    // both values.
    EXPECT_EQ(random.Range(0, 15), 3);
}

TEST(Time, CalendarDatesFromEpochSeconds) {
    struct Case {
        int64_t seconds;
        LocalDateTime expected;
    };
    // The weekday counts from Sunday as 0, so Thursday 1 January 1970 is 4. Second -1 must round
    // down to the previous day, not toward zero.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4}},
        {951782400, {2000, 2, 29, 0, 0, 0, 2}},
        {1767258000, {2026, 1, 1, 9, 0, 0, 4}},
        {-1, {1969, 12, 31, 23, 59, 59, 3}},
        {4102444799, {2099, 12, 31, 23, 59, 59, 4}},
    };
    for (const Case& c : cases) {
        LocalDateTime d = CivilFromEpochSeconds(c.seconds);
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(d.year, c.expected.year);
        EXPECT_EQ(d.month, c.expected.month);
        EXPECT_EQ(d.day, c.expected.day);
        EXPECT_EQ(d.hour, c.expected.hour);
        EXPECT_EQ(d.minute, c.expected.minute);
        EXPECT_EQ(d.second, c.expected.second);
        EXPECT_EQ(d.day_of_week, c.expected.day_of_week);
    }
}

TEST(Time, LocalClockMovesWithRealTimeAndAppliesTheOffset) {
    Time time;
    FixedClock clock(time, FixedClock::kDefaultStartMilliseconds, 3 * 3600);
    time.set_clock(&clock);
    time.set_time_scale(0);  // the clock follows real time, not game time
    for (int i = 0; i < 60; ++i) time.Advance(60.0f);
    LocalDateTime now = time.LocalNow();
    EXPECT_EQ(now.hour, 13);  // 09:00Z + 3 h offset + 1 h of frames
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(time.time(), 0);
    EXPECT_DOUBLE_EQ(time.real_time(), 3600);
    EXPECT_EQ(time.frame(), 60);
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},  {0, 90, 0}, {10, 20, 30},
                          {50, 180, 0}, {0, 0, 270}, {89, 45, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        // Compares rotations, not angles, because different triples can mean the same turn, such
        // as 270 and -90 about z.
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    Vec3 rotated = Quat::Euler({0, 90, 0}) * Vec3::Forward();
    EXPECT_NEAR(rotated.x, 1, 1e-5);
    EXPECT_NEAR(rotated.z, 0, 1e-5);
}

struct Store {
    virtual ~Store() = default;
};
struct MemoryStore final : Store {};

TEST(Services, HostProvidesAndGameGetsByInterface) {
    Services services;
    EXPECT_EQ(services.Find<Store>(), nullptr);
    MemoryStore store;
    services.Provide<Store>(&store);
    EXPECT_EQ(&services.Get<Store>(), &store);
    // Lookup goes by the type named in Provide, not the object's own class. Find gives null for an
    // unregistered type, while Get ends the process.
    EXPECT_DEATH_IF_SUPPORTED(services.Get<MemoryStore>(), "Provide");
}

}  // namespace
}  // namespace mf
