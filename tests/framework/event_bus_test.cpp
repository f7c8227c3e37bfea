/*
 * Checks an event bus that calls handlers by key: order of delivery, enabled state, destruction,
 * argument checks, duplicates and removal. Components list their handlers in static tables that
 * pair a method with a key, and a plain object does the same but stays registered for as long as
 * it exists. Each test pushes events and compares a shared call log with the expected lines. The
 * bus is a single instance that outlives the tests, while the world and its listeners are new for
 * each one.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "framework/event_behaviour.h"
#include "framework/event_manager.h"
#include "framework/scene_data.h"
#include "platform/world.h"

namespace mf {
namespace {

// What the handlers below were called with, in order.
std::vector<std::string> calls;

class Listener : public EventBehaviour {
public:
    std::string label = "listener";

    void OnLoadLevel(int32_t level) { calls.push_back(label + " level " + std::to_string(level)); }
    virtual void OnEndgame() { calls.push_back(label + " endgame"); }

protected:
    std::span<const EventHandler> event_handlers() const override { return Table(); }
    // Kept apart from the virtual event_handlers so that a derived class can extend this list. The
    // array is static because the returned span only points at it and must stay valid after the
    // call.
    static std::span<const EventHandler> Table() {
        static const EventHandler table[] = {
            EventHandler::Of<&Listener::OnLoadLevel>(EventAttribute{EventKey::LoadLevel}),
            EventHandler::Of<&Listener::OnEndgame>(EventAttribute{EventKey::Endgame}),
            // One method under two tags.
            EventHandler::Of<&Listener::OnEndgame>(EventAttribute{EventKey::CheckpointEndgame})};
        return table;
    }
};

// Inherits its base's handlers, overrides one of them and adds a private one.
class Derived final : public Listener {
public:
    // The inherited table names the base method, but a pointer to a virtual member function
    // dispatches to the override, so this version runs without being listed again.
    void OnEndgame() override { calls.push_back(label + " derived endgame"); }

protected:
    std::span<const EventHandler> event_handlers() const override {
        // Built once, on the first call, and kept static for the span. The attribute for Assign
        // names no key, yet Assign receives the AssignPlayer push in the test below.
        static const std::vector<EventHandler> table =
            WithInherited(Table(), {EventHandler::Of<&Derived::Assign>(EventAttribute{})});
        return table;
    }

private:
    void Assign(std::string name) { calls.push_back(label + " assign " + name); }
};

// A plain object on the bus for its whole life.
class Plain final : public EventClass<Plain> {
public:
    static std::span<const EventHandler> EventHandlers() {
        static const EventHandler table[] = {
            EventHandler::Of<&Plain::OnLoadLevel>(EventAttribute{EventKey::LoadLevel})};
        return table;
    }
    void OnLoadLevel(int32_t level) { calls.push_back("plain level " + std::to_string(level)); }
};

class EventBusTest : public ::testing::Test {
protected:
    // The log is a namespace-level variable, so lines from an earlier test would otherwise show up
    // in this one.
    void SetUp() override { calls.clear(); }
    Listener& Make(const std::string& label) {
        auto& l = world.CreateObject(label).AddComponent<Listener>();
        l.label = label;
        return l;
    }
    EventManager& bus = EventManager::Instance();
    World world;
};

TEST_F(EventBusTest, DeliversToEnabledListenersInTheOrderTheyFirstRegistered) {
    Listener& a = Make("a");
    Listener& b = Make("b");
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{4}}));
    // Disabled then enabled again, a keeps its place before b, and is called once per push.
    a.set_enabled(false);
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{5}}));
    a.set_enabled(true);
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{6}}));
    // Deactivating the object silences its listener just as disabling the component does, so push
    // 7 reaches only a.
    b.object().SetActive(false);
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{7}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"a level 4", "b level 4", "b level 5", "a level 6",
                                               "b level 6", "a level 7"}));
}

TEST_F(EventBusTest, ADestroyedListenerIsNeverCalledAgain) {
    Listener& gone = Make("gone");
    Make("stays");
    gone.object().Destroy();
    // Destroy is followed by a step so that the removal has gone through before the push.
    world.Step(0.02f);
    EXPECT_TRUE(bus.Push(EventKey::Endgame));
    EXPECT_EQ(calls, std::vector<std::string>{"stays endgame"});
}

TEST_F(EventBusTest, AMethodUnderTwoTagsHandlesBothAndAnOverrideIsCalledThroughItsBase) {
    auto& d = world.CreateObject("d").AddComponent<Derived>();
    d.label = "d";
    EXPECT_TRUE(bus.Push(EventKey::CheckpointEndgame));
    EXPECT_TRUE(bus.Push(EventKey::Endgame));
    EXPECT_TRUE(bus.Push(EventKey::AssignPlayer, {std::string("ann")}));
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{2}}));
    EXPECT_EQ(calls, (std::vector<std::string>{"d derived endgame", "d derived endgame",
                                               "d assign ann", "d level 2"}));
}

TEST_F(EventBusTest, AMismatchEndsThePushAtThatHandlerAndTellsTheSender) {
    Make("a");
    Make("b");
    std::string error;
    // The error counts arguments from 1 and names the expected type. A wrong number of arguments,
    // as in the second push, gets a message of its own.
    EXPECT_FALSE(bus.Push(EventKey::LoadLevel, {std::string("four")}, &error));
    EXPECT_NE(error.find("LoadLevel"), std::string::npos) << error;
    EXPECT_NE(error.find("argument 1 should be int"), std::string::npos) << error;
    EXPECT_FALSE(bus.Push(EventKey::LoadLevel, {int32_t{1}, int32_t{2}}, &error));
    EXPECT_NE(error.find("takes 1 argument(s), the push gave 2"), std::string::npos) << error;
    // The first listener refused, so the second was not reached either.
    EXPECT_TRUE(calls.empty());
}

// The extra handler matches the Endgame entry already in the listener's table, so the bus holds
// two equal registrations and one push logs two lines. Remove takes out a single match and leaves
// the other working.
TEST_F(EventBusTest, TheSameHandlerTwiceIsCalledTwiceAndRemovingTakesOutOne) {
    Listener& a = Make("a");
    const EventHandler extra =
        EventHandler::Of<&Listener::OnEndgame>(EventAttribute{EventKey::Endgame});
    bus.Listen(EventKey::Endgame, a, extra);
    EXPECT_TRUE(bus.Push(EventKey::Endgame));
    EXPECT_EQ(calls.size(), 2u);
    bus.Remove(EventKey::Endgame, a, extra);
    // Taking out what is not there does nothing.
    bus.Remove(EventKey::LoadScene, a, extra);
    calls.clear();
    EXPECT_TRUE(bus.Push(EventKey::Endgame));
    EXPECT_EQ(calls, std::vector<std::string>{"a endgame"});
}

// Having no handler for a key is not an error: Push still returns true, unlike a mismatch in the
// arguments.
TEST_F(EventBusTest, AKeyNobodyHandlesDoesNothing) {
    Make("a");
    EXPECT_TRUE(bus.Push(EventKey::LoadScene, {SceneEnum::Home}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, APlainObjectListensForItsWholeLife) {
    {
        // The inner scope ends the object's life before the second push, which then finds no
        // handler and logs nothing.
        Plain plain;
        EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{3}}));
    }
    EXPECT_TRUE(bus.Push(EventKey::LoadLevel, {int32_t{4}}));
    EXPECT_EQ(calls, std::vector<std::string>{"plain level 3"});
}

// The count is compared with a baseline because the bus is shared with other tests. If the 50
// destroyed listeners stayed registered, the result would be before + 51. It is read only after
// one more listener has registered, so the test does not fix the moment at which old entries are
// dropped.
TEST_F(EventBusTest, ListenersThatAreGoneDoNotPileUp) {
    const std::size_t before = bus.listener_count(EventKey::LoadLevel);
    for (int i = 0; i < 50; ++i) {
        Make("brief").object().Destroy();
        world.Step(0.02f);
    }
    Make("last");
    EXPECT_EQ(bus.listener_count(EventKey::LoadLevel), before + 1);
}

}  // namespace
}  // namespace mf
