/*
 * Feeds hand-built SDL mouse and finger events to a WindowPointer and checks the text log of what
 * reaches its sink. Most cases go through Translate, which gives each event list a new sink and
 * pointer, sets the sizes before the first event and returns the log. Ownership of the pointer
 * therefore builds up within one event list but never carries into the next. Comparing whole logs
 * checks order, coordinates and the absence of extra calls together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/window_pointer.h"
#include "platform/format.h"

namespace mf {
namespace {

// Keeps each call as one line of text in arrival order, so a down, move or up that is missing,
// repeated or misplaced makes the vectors differ.
class RecordingSink final : public PointerSink {
public:
    std::vector<std::string> calls;
    void PointerDown(Vec2 p) override { calls.push_back(Format("down {} {}", p.x, p.y)); }
    void PointerMove(Vec2 p) override { calls.push_back(Format("move {} {}", p.x, p.y)); }
    void PointerUp(Vec2 p) override { calls.push_back(Format("up {} {}", p.x, p.y)); }
};

// Takes window points measured from the top-left, as SDL reports them. The button argument counts
// only for presses and releases; a motion event ignores it.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.x = x;
        event.button.y = y;
        event.button.button = button;
    }
    return event;
}

// Here x and y are fractions from the top-left, not points: in a 960-high window, y = 0.25 lies
// 240 down, which the sink sees as 960 - 240 = 720.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

std::vector<std::string> Translate(Vec2 window, Vec2 drawable,
                                   const std::vector<SDL_Event>& events) {
    RecordingSink sink;
    WindowPointer pointer(sink);
    pointer.SetSizes(window, drawable);
    // Handle must return true even for events that produce no sink call, such as a right click or
    // a second finger. The result says the event is of the pointer's kind, not that it had an
    // effect.
    for (const SDL_Event& event : events) EXPECT_TRUE(pointer.Handle(event));
    return sink.calls;
}

// Window points become drawable pixels with the origin at the bottom-left: a 540x960 window
// on a HiDPI screen draws 1080x1920 pixels, and its top-left point is pixel row 1920.
TEST(WindowPointer, MousePointsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        const char* what;
        Vec2 window, drawable;
        std::vector<SDL_Event> events;
        std::vector<std::string> calls;
    };
    // On the HiDPI screen both axes scale by 2, so the point (270, 480) becomes x = 270 * 2 = 540
    // and y = (960 - 480) * 2 = 960.
    const Case cases[] = {
        {"a click",
         {540, 960},
         {540, 960},
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Mouse(SDL_MOUSEBUTTONUP, 100, 200)},
         {"down 100 760", "up 100 760"}},
        {"a drag on a HiDPI screen",
         {540, 960},
         {1080, 1920},
         {Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Mouse(SDL_MOUSEMOTION, 270, 480),
          Mouse(SDL_MOUSEBUTTONUP, 540, 960)},
         {"down 0 1920", "move 540 960", "up 1080 0"}},
        {"hovering moves without a press",
         {540, 960},
         {540, 960},
         {Mouse(SDL_MOUSEMOTION, 10, 950)},
         {"move 10 10"}},
        {"other buttons are not the pointer",
         {540, 960},
         {540, 960},
         {Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
          Mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)},
         {}},
        // A captured mouse reports points beyond the window while a button is held; a replay
        // refuses points off the screen, so they are kept on its edge.
        {"a captured drag past the edges",
         {540, 960},
         {540, 960},
         {Mouse(SDL_MOUSEBUTTONDOWN, 500, 10), Mouse(SDL_MOUSEMOTION, 700, -40),
          Mouse(SDL_MOUSEBUTTONUP, -3, 1000)},
         {"down 500 950", "move 540 960", "up 0 0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.window, c.drawable, c.events), c.calls) << c.what;
}

// Fingers come as fractions of the window. The first finger down owns the pointer until it
// lifts: a second finger, or the mouse meanwhile, does nothing; and the mouse owns it alike.
TEST(WindowPointer, TheFirstFingerOrTheMouseOwnsThePointerUntilItLifts) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<std::string> calls;
    };
    // The sizes are equal here, so only the fractions scale: (0.75, 0.5) gives x = 0.75 * 540 =
    // 405 and y = 960 - 480 = 480.
    const Case cases[] = {
        {"one finger's drag",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), Finger(SDL_FINGERMOTION, 1, 0.75f, 0.5f),
          Finger(SDL_FINGERUP, 1, 1, 1)},
         {"down 270 720", "move 405 480", "up 540 0"}},
        {"a second finger is ignored",
         {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f),
          Finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f), Finger(SDL_FINGERUP, 2, 0.2f, 0.2f),
          Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)},
         {"down 270 480", "up 270 480"}},
        {"the mouse waits while a finger holds",
         {Finger(SDL_FINGERDOWN, 1, 0, 0), Mouse(SDL_MOUSEMOTION, 10, 10),
          Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), Mouse(SDL_MOUSEBUTTONUP, 10, 10),
          Finger(SDL_FINGERUP, 1, 0, 0)},
         {"down 0 960", "up 0 960"}},
        {"a finger waits while the mouse holds",
         {Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
          Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONUP, 0, 0)},
         {"down 0 960", "up 0 960"}},
        {"a finger lifting that never owned it",
         {Finger(SDL_FINGERUP, 4, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 4, 0.5f, 0.5f)},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate({540, 960}, {540, 960}, c.events), c.calls) << c.what;
}

TEST(WindowPointer, MouseEventsMadeFromTouchesAreNotCountedTwice) {
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    // SDL marks the mouse events it synthesises from touches with this id. The finger events
    // already report the same touch, so passing these on would press twice.
    down.button.which = SDL_TOUCH_MOUSEID;
    SDL_Event motion = Mouse(SDL_MOUSEMOTION, 20, 20);
    motion.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(Translate({540, 960}, {540, 960}, {down, motion}).empty());
}

TEST(WindowPointer, OtherEventsAreNotThePointersAndAMinimisedWindowKeepsTheLastSizes) {
    RecordingSink sink;
    WindowPointer pointer(sink);
    pointer.SetSizes({540, 960}, {540, 960});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // False tells the caller that the key press is not pointer input.
    EXPECT_FALSE(pointer.Handle(key));
    // Zero sizes must not replace the stored ones, as there would be no window extent left to
    // scale by.
    pointer.SetSizes({0, 0}, {0, 0});
    // The bottom-right corner depends on both kept dimensions: x stays 540 and y becomes 960 - 960
    // = 0.
    EXPECT_TRUE(pointer.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 540, 960)));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"down 540 0"});
}

}  // namespace
}  // namespace mf
