/*
 * Checks how PointerFeed turns bursts of device events into at most one pointer transition a
 * frame. Events go in through Down, Move and Up; Apply then takes one step from what is waiting,
 * puts it into a PointerInput, reports it to the sink and returns it. SampleInput has to follow
 * Apply before the pointer is read, as in a real frame. One table drives it all, and each case
 * compares three views of the same frame: the returned step, the sampled pointer and the sink's
 * log.
 */
#include "app/record/pointer_feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/pointer_input.h"

namespace mf {
namespace {

using Kind = FeedStep::Kind;

struct Event {
    enum { Down, Move, Up } kind;
    Vec2 at;
};

// What one frame of the runner's pointer lines leaves the sampled pointer holding.
struct Seen {
    bool pressed = false, held = false, released = false;
    Vec2 at{};
};

// Keeps copies of the steps in arrival order, so the whole log can be compared with what Apply
// returned.
struct SinkLog : FeedSink {
    std::vector<FeedStep> steps;
    void OnFeedStep(const FeedStep& step) override { steps.push_back(step); }
};

std::string Describe(const FeedStep& step) {
    // Indexed by the numeric value of the kind, so the order of these names must follow the order
    // of the enum. A press at (10, 20) reads "press 10.000000 20.000000".
    const char* names[] = {"none", "press", "move", "release"};
    return std::string(names[static_cast<int>(step.kind)]) + " " + std::to_string(step.position.x) +
           " " + std::to_string(step.position.y);
}

TEST(PointerFeed, HandsThePointerOneTransitionAFrameAndKeepsTheRestForLaterFrames) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> frames;  // the events that come before each frame
        // This list, not the event list, sets how many frames are run, so it must be long enough
        // for the queue to drain.
        std::vector<FeedStep> steps;             // what each frame, and those after, are handed
        // Left at zero, no screen size is set and points pass through unclamped.
        Vec2 screen{};                           // kept on it when set
    };
    // In the second case the pointer is at (30, 40) when it lifts at (50, 60), so frame 3 gets the
    // move, frame 4 the release and frame 5 nothing: three frames of events need five to play out.
    // Moves are compared after merging, so (6, 5) followed by (5, 5) from a pointer at (5, 5)
    // yields no step. On the 100 by 200 screen, (-5, 250) becomes (0, 200) and (150, -1) becomes
    // (100, 0).
    const Case cases[] = {
        {"a down and up in one frame is a press, then a release",
         {{{Event::Down, {10, 20}}, {Event::Up, {10, 20}}}},
         {{Kind::Press, {10, 20}}, {Kind::Release, {10, 20}}, {Kind::None, {10, 20}}}},
        {"an up away from the last move moves there first",
         {{{Event::Down, {10, 20}}}, {{Event::Move, {30, 40}}}, {{Event::Up, {50, 60}}}},
         {{Kind::Press, {10, 20}},
          {Kind::Move, {30, 40}},
          {Kind::Move, {50, 60}},
          {Kind::Release, {50, 60}},
          {Kind::None, {50, 60}}}},
        {"moves coalesce to the latest point",
         {{{Event::Move, {1, 1}}, {Event::Move, {2, 2}}, {Event::Move, {3, 3}}}},
         {{Kind::Move, {3, 3}}, {Kind::None, {3, 3}}}},
        {"a whole drag in one frame: press, one move to where it lifts, release",
         {{{Event::Down, {1, 1}},
           {Event::Move, {2, 2}},
           {Event::Move, {3, 3}},
           {Event::Up, {4, 4}}}},
         {{Kind::Press, {1, 1}},
          {Kind::Move, {4, 4}},
          {Kind::Release, {4, 4}},
          {Kind::None, {4, 4}}}},
        {"moves while up wait behind nothing: a later down is its own frame",
         {{{Event::Move, {7, 7}}, {Event::Down, {8, 8}}}},
         {{Kind::Move, {7, 7}}, {Kind::Press, {8, 8}}, {Kind::None, {8, 8}}}},
        {"two clicks in one frame are four frames",
         {{{Event::Down, {1, 2}}, {Event::Up, {1, 2}}, {Event::Down, {5, 6}}, {Event::Up, {5, 6}}}},
         {{Kind::Press, {1, 2}},
          {Kind::Release, {1, 2}},
          {Kind::Press, {5, 6}},
          {Kind::Release, {5, 6}}}},
        {"a move to where the pointer stands is no transition",
         {{{Event::Down, {5, 5}}},
          {{Event::Move, {5, 5}}},
          {{Event::Move, {6, 5}}, {Event::Move, {5, 5}}}},
         {{Kind::Press, {5, 5}}, {Kind::None, {5, 5}}, {Kind::None, {5, 5}}}},
        {"idle frames are handed nothing",
         {{}, {}},
         {{Kind::None, {0, 0}}, {Kind::None, {0, 0}}, {Kind::None, {0, 0}}}},
        {"an up while up is dropped",
         {{{Event::Up, {3, 3}}}, {{Event::Down, {4, 4}}}},
         {{Kind::None, {0, 0}}, {Kind::Press, {4, 4}}}},
        {"a second down while held only moves the pointer",
         {{{Event::Down, {1, 1}}, {Event::Down, {2, 2}}}},
         {{Kind::Press, {1, 1}}, {Kind::Move, {2, 2}}, {Kind::None, {2, 2}}}},
        {"points that are not finite are dropped",
         {{{Event::Move, {kNan, 1}}, {Event::Down, {kInf, 0}}, {Event::Up, {0, -kInf}}}},
         {{Kind::None, {0, 0}}, {Kind::None, {0, 0}}}},
        {"a drag past the screen's edge lands on the edge",
         {{{Event::Down, {-5, 250}}}, {{Event::Move, {150, 100}}}, {{Event::Up, {150, -1}}}},
         {{Kind::Press, {0, 200}},
          {Kind::Move, {100, 100}},
          {Kind::Move, {100, 0}},
          {Kind::Release, {100, 0}}},
         {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerFeed feed;
        PointerInput input;
        SinkLog sink;
        feed.set_sink(&sink);
        if (c.screen.x > 0) feed.SetScreenSize(c.screen);
        std::vector<FeedStep> handed;
        for (std::size_t frame = 0; frame < c.steps.size(); ++frame) {
            // Frames past the end of the event list get no new events, and just work off what is
            // still queued.
            if (frame < c.frames.size()) {
                for (const Event& event : c.frames[frame]) {
                    if (event.kind == Event::Down) feed.Down(event.at);
                    if (event.kind == Event::Move) feed.Move(event.at);
                    if (event.kind == Event::Up) feed.Up(event.at);
                }
            }
            // Has to be read before the new sample replaces it, since whether a move or an idle
            // frame is held depends on the frame before.
            const bool was_held = input.pointer().held;
            handed.push_back(feed.Apply(input));
            input.SampleInput();
            // The frame sees exactly what the matching runner line shows it.
            const FeedStep& step = handed.back();
            const PointerState& seen = input.pointer();
            EXPECT_EQ(seen.pressed, step.kind == Kind::Press) << Describe(step);
            EXPECT_EQ(seen.released, step.kind == Kind::Release) << Describe(step);
            // A press starts the hold, a release ends it, and a move or an idle frame carries on
            // whatever the last frame had.
            EXPECT_EQ(seen.held,
                      step.kind == Kind::Press || (was_held && step.kind != Kind::Release));
            // This holds for idle frames too: a step of kind None still carries the pointer's
            // current position.
            EXPECT_EQ(seen.position, step.position) << Describe(step);
            EXPECT_EQ(feed.held(), seen.held);
        }
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(handed.size(), c.steps.size());
        for (std::size_t i = 0; i < handed.size(); ++i)
            EXPECT_EQ(handed[i], c.steps[i]) << "frame " << i + 1 << ": " << Describe(handed[i])
                                             << ", not " << Describe(c.steps[i]);
        // Idle steps are included, which lets a sink count frames as well as transitions.
        EXPECT_EQ(sink.steps, handed) << "the sink sees every step applied";
        EXPECT_TRUE(feed.idle());
    }
}

}  // namespace
}  // namespace mf
