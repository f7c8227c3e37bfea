#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math.h"

namespace mf {

class PointerInput;

// What the feed handed the pointer for one frame: exactly what one pointer line of a scenario
// script does in its frame (`press X Y`, `move X Y`, `release`), or nothing (a frame of
// `frames N`).
struct FeedStep {
    enum class Kind : uint8_t { None, Press, Move, Release };
    Kind kind = Kind::None;
    // Press and Move: the point; Release: where the pointer lifts; None: where it stands.
    Vec2 position{};

    bool operator==(const FeedStep&) const = default;
};

// Sees every step the feed applies, once a frame, before the frame is stepped.
class FeedSink {
public:
    virtual ~FeedSink() = default;
    virtual void OnFeedStep(const FeedStep& step) = 0;
};

// Turns a window's pointer events into the pointer's frames, one transition a frame at most,
// so that every frame the game plays can be written as one line of a scenario script and
// replayed to the same bits.
//
// Events queue as they come; Apply, once before every game frame, hands the pointer the next
// transition:
// - a press where the finger went down;
// - a move: queued moves become one, to the latest point (an up that follows, away from it,
//   lends its point), and a move to where the pointer stands is no transition;
// - a release, where the pointer stands; an up away from it first moves there for a frame;
// - nothing, when nothing waits.
// The rest waits for later frames, so a quick click is a press on one frame and a release on
// the next: no tap is lost. A second press while down only moves the pointer; an up while up
// and points that are not finite are dropped.
class PointerFeed {
public:
    // Screen pixels, origin at the bottom-left corner.
    void Down(Vec2 position);
    void Move(Vec2 position);
    void Up(Vec2 position);

    // From now on every point is kept on a screen this large (0..W by 0..H), so that a drag
    // carried past the window's edge lands on its edge, where a script may point too.
    void SetScreenSize(Vec2 pixels);

    // Hands `input` this frame's transition, tells the sink, and returns it. Once before each
    // frame the host steps, also when it steps several frames between two drawn ones.
    FeedStep Apply(PointerInput& input);

    // The sink is borrowed; nullptr for none.
    void set_sink(FeedSink* sink) { sink_ = sink; }

    // The pointer as the feed last left it.
    bool held() const { return down_; }
    Vec2 position() const { return position_; }
    // True when no event waits for a frame.
    bool idle() const { return next_ >= events_.size(); }

private:
    enum class Kind : uint8_t { Down, Move, Up };
    struct Event {
        Kind kind;
        Vec2 position;
    };

    void Queue(Kind kind, Vec2 position);
    // The next transition, taking the events it uses off the queue.
    FeedStep Next();
    FeedStep MoveRun();

    // Read from next_ on; the consumed front is dropped once a frame, keeping the capacity, so
    // a steady frame allocates nothing.
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::optional<Vec2> screen_;
    bool down_ = false;
    Vec2 position_{};
    FeedSink* sink_ = nullptr;
};

}  // namespace mf
