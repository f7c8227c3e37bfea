#include "board/roster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "combat/ally.h"
#include "combat/enemy.h"
#include "headless_game.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

template <class T>
std::vector<std::string> Names(const std::vector<Ref<T>>& list) {
    std::vector<std::string> names;
    for (const Ref<T>& entry : list) names.push_back(entry ? entry->object().name() : "<empty>");
    return names;
}
using NameList = std::vector<std::string>;

// Runs an action once, from inside its first frame step: the way game code destroys units
// or asks for things in the middle of a frame.
struct OnceInAFrame final : Component {
    std::function<void()> act;
    void OnFrame() override {
        if (act) act();
        act = nullptr;
    }
};

// Units of both sides in a bare world, listed on a roster by hand.
class RosterLists : public ::testing::Test {
protected:
    template <class Unit>
    Unit& Make(const std::string& name) {
        Unit& unit = world.CreateObject(name).template AddComponent<Unit>();
        unit.roster = roster;
        return unit;
    }
    Ally& MakeAlly(const std::string& name) { return Make<Ally>(name); }
    Enemy& MakeEnemy(const std::string& name) { return Make<Enemy>(name); }

    World world;
    Roster roster;
};

TEST_F(RosterLists, UnitsJoinOnceInTheOrderTheyJoined) {
    Ally& a = MakeAlly("a");
    Ally& b = MakeAlly("b");
    Ally& c = MakeAlly("c");
    Enemy& x = MakeEnemy("x");
    Enemy& y = MakeEnemy("y");
    roster.Expect(c);
    EXPECT_EQ(Names(roster.arriving()), NameList{"c"});
    for (Ally* unit : {&b, &a, &b, &c}) roster.AddAlly(*unit);
    for (Enemy* unit : {&y, &x, &y}) roster.AddEnemy(*unit);
    EXPECT_EQ(Names(roster.allies()), (NameList{"b", "a", "c"}));
    EXPECT_EQ(Names(roster.enemies()), (NameList{"y", "x"}));
    // A unit that joined is no longer arriving.
    EXPECT_TRUE(roster.arriving().empty());
}

TEST_F(RosterLists, TheDeadAreListedApartInTheOrderTheyDied) {
    Ally& a = MakeAlly("a");
    Ally& b = MakeAlly("b");
    Ally& c = MakeAlly("c");
    Ally& unlisted = MakeAlly("unlisted");
    Enemy& x = MakeEnemy("x");
    Enemy& y = MakeEnemy("y");
    for (Ally* unit : {&a, &b, &c}) roster.AddAlly(*unit);
    for (Enemy* unit : {&x, &y}) roster.AddEnemy(*unit);

    roster.RemoveAlly(c, true);
    roster.RemoveAlly(a, false);  // leaves without dying
    roster.RemoveAlly(unlisted, true);
    roster.RemoveAlly(c, true);  // a second report lists it once
    roster.RemoveEnemy(y, true);
    EXPECT_EQ(Names(roster.allies()), NameList{"b"});
    EXPECT_EQ(Names(roster.allies_dead()), (NameList{"c", "unlisted"}));
    EXPECT_EQ(Names(roster.enemies()), NameList{"x"});
    EXPECT_EQ(Names(roster.enemies_dead()), NameList{"y"});
}

// Records, at each call, what the lists of the emptied side held.
class RecordingListener final : public Roster::Listener {
public:
    explicit RecordingListener(const Roster& roster) : roster_(roster) {}
    std::vector<std::string> log;

    void OnLastAllyRemoved() override {
        log.push_back("allies empty, dead " + Join(Names(roster_.allies_dead())) + " living " +
                      Join(Names(roster_.allies())));
    }
    void OnLastEnemyRemoved() override {
        log.push_back("enemies empty, dead " + Join(Names(roster_.enemies_dead())) + " living " +
                      Join(Names(roster_.enemies())));
    }

private:
    static std::string Join(const NameList& names) {
        std::string out = "[";
        for (const std::string& n : names) out += (out.size() > 1 ? "," : "") + n;
        return out + "]";
    }
    const Roster& roster_;
};

TEST_F(RosterLists, TheListenerHearsEveryRemovalThatLeavesASideEmptyBeforeTheDeadListGrows) {
    RecordingListener listener(roster);
    roster.set_listener(&listener);
    Ally& a = MakeAlly("a");
    Ally& b = MakeAlly("b");
    Enemy& x = MakeEnemy("x");
    roster.AddAlly(a);
    roster.AddAlly(b);
    roster.AddEnemy(x);

    roster.RemoveAlly(a, true);
    EXPECT_TRUE(listener.log.empty()) << "a side with a living unit left was reported empty";
    // The last ally and the last enemy in the same frame: each report in the order processed.
    roster.RemoveEnemy(x, true);
    roster.RemoveAlly(b, true);
    // A later death on an emptied side is reported again; deciding once is the battle's part.
    roster.RemoveAlly(b, true);
    EXPECT_EQ(listener.log,
              (NameList{"enemies empty, dead [] living []", "allies empty, dead [a] living []",
                        "allies empty, dead [a,b] living []"}));
}

TEST_F(RosterLists, ADestroyedUnitStaysReadableThroughItsFrameThenLeavesEveryList) {
    Ally& living = MakeAlly("living");
    Ally& dead = MakeAlly("dead");
    Ally& arriving = MakeAlly("arriving");
    Ally& kept = MakeAlly("kept");
    Enemy& foe = MakeEnemy("foe");
    Enemy& fallen = MakeEnemy("fallen");
    world.Step(kFrame);  // every unit joins the roster it was handed
    roster.RemoveAlly(dead, true);
    roster.RemoveEnemy(fallen, true);
    // As if just bought: made, not yet listed as living.
    roster.DropAlly(arriving);
    roster.Expect(arriving);

    bool readable_in_frame = false;
    world.CreateObject("destroyer").AddComponent<OnceInAFrame>().act = [&] {
        for (Component* unit :
             std::initializer_list<Component*>{&living, &dead, &arriving, &foe, &fallen})
            unit->object().Destroy();
        readable_in_frame =
            roster.allies().size() == 2 && roster.allies()[0] == &living && living.destroying();
    };
    world.Step(kFrame);

    EXPECT_TRUE(readable_in_frame);
    EXPECT_EQ(Names(roster.allies()), NameList{"kept"});
    EXPECT_TRUE(roster.allies_dead().empty());
    EXPECT_TRUE(roster.arriving().empty());
    EXPECT_TRUE(roster.enemies().empty());
    EXPECT_TRUE(roster.enemies_dead().empty());
    EXPECT_EQ(roster.allies()[0], &kept);
}

// The roster of a level the game scene makes.
using RosterInLevel = HeadlessGame;

TEST_F(RosterInLevel, EveryUnitTheLevelMakesJoinsTheLevelsRoster) {
    SaveTeam(TeamOf({Animal(0, 2), Human(1, 7), Animal(2, 4)}));
    store_.SetInt("coin", 100);
    Start();
    level().BuyBow();
    // Made, not yet listed: its cell is taken meanwhile.
    ASSERT_EQ(level().roster.arriving().size(), 1u);
    Ally& bought = *level().roster.arriving()[0];
    EXPECT_EQ(level().allies.size(), 3u);
    host().StepFrames(1);
    EXPECT_TRUE(level().roster.arriving().empty());
    ASSERT_EQ(level().allies.size(), 4u);
    EXPECT_EQ(level().allies.back(), &bought);
    ASSERT_FALSE(level().enemies.empty());
    const UnitRoster* own = &level().roster;
    for (const Ref<Ally>& ally : level().allies) EXPECT_EQ(ally->roster.get(), own);
    for (const Ref<Enemy>& enemy : level().enemies) EXPECT_EQ(enemy->roster.get(), own);
}

TEST_F(RosterInLevel, AUnitDestroyedOnTheBoardFreesItsCellAndLeavesNoEntry) {
    SaveTeam(TeamOf({Animal(0, 2), Human(1, 7), Animal(2, 4)}));
    Start();
    Ref<Enemy> foe = level().enemies[0];
    AllyOn(7)->object().Destroy();
    foe->object().Destroy();
    auto free = level().FreeCells();
    EXPECT_NE(std::find(free.begin(), free.end(), &Cell(7)), free.end())
        << "a unit on its way out still holds its cell";
    host().StepFrames(1);
    EXPECT_EQ(level().allies.size(), 2u);
    EXPECT_EQ(AllyOn(7), nullptr);
    EXPECT_FALSE(foe);
    for (const Ref<Ally>& ally : level().allies) EXPECT_TRUE(ally);
    for (const Ref<Enemy>& enemy : level().enemies) EXPECT_TRUE(enemy);
}

TEST_F(RosterInLevel, AReloadedSceneListsOnlyItsOwnUnits) {
    SaveTeam(TeamOf({Animal(0, 2), Human(1, 7)}));
    store_.SetInt("coin", 100);
    Start();
    Ref<LevelControl> old_level = level();
    std::vector<Ref<Ally>> old_allies = level().allies;
    std::vector<Ref<Enemy>> old_enemies = level().enemies;
    // A unit still arriving when the scene goes.
    level().BuyBow();
    Ref<Ally> arriving = level().roster.arriving().at(0);
    world().LoadScene(kGameSceneIndex);
    host().StepFrames(1);

    EXPECT_FALSE(old_level);
    EXPECT_FALSE(arriving);
    for (const Ref<Ally>& ally : old_allies) EXPECT_FALSE(ally);
    for (const Ref<Enemy>& enemy : old_enemies) EXPECT_FALSE(enemy);

    host().StepFrames(kSettleFrames);
    ASSERT_NE(LevelControl::instance.get(), nullptr);
    const UnitRoster* own = &level().roster;
    // The unit bought before the reload comes back from the saved team, on the new roster.
    EXPECT_EQ(level().allies.size(), 3u);
    EXPECT_EQ(level().enemies.size(), old_enemies.size());
    for (const Ref<Ally>& ally : level().allies) EXPECT_EQ(ally->roster.get(), own);
    for (const Ref<Enemy>& enemy : level().enemies) EXPECT_EQ(enemy->roster.get(), own);
}

// The answer of a rewarded video that comes after its level was unloaded grants nothing.
TEST_F(RosterInLevel, AnAdAnswerAfterTheSceneReloadedGrantsNothing) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    host().ads().ScriptRewarded(true);
    world().CreateObject("asker").AddComponent<OnceInAFrame>().act = [this] {
        // Asked in a frame step: answered at the start of the next frame, after the load.
        level().BuyAnimalByAds();
        world().LoadScene(kGameSceneIndex);
    };
    const std::string before = team();
    host().StepFrames(1 + kSettleFrames);
    ASSERT_EQ(host().ads().requests().size(), 1u);
    EXPECT_EQ(team(), before);
    EXPECT_EQ(level().allies.size(), 1u);
}

}  // namespace
}  // namespace mf::test
