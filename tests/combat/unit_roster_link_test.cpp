// The units' side of the roster: a unit joins the roster it was handed and leaves it when it
// goes, and asks nothing once that roster is gone. This suite links the combat library
// without the board, so a unit that reached for the level flow would not build here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/ally.h"
#include "combat/enemy.h"
#include "combat/unit_roster.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes every call into a log, as "call:unit"; keeps the lists the calls describe.
class RecordingRoster final : public UnitRoster {
public:
    std::vector<std::string> log;

    void AddAlly(Ally& ally) override { Note("AddAlly", ally.object()); }
    void AddEnemy(Enemy& enemy) override { Note("AddEnemy", enemy.object()); }
    void RemoveAlly(Ally& ally, bool) override { Note("RemoveAlly", ally.object()); }
    void RemoveEnemy(Enemy& enemy, bool) override { Note("RemoveEnemy", enemy.object()); }
    void DropAlly(Ally& ally) override { Note("DropAlly", ally.object()); }
    void DropEnemy(Enemy& enemy) override { Note("DropEnemy", enemy.object()); }
    const std::vector<Ref<Ally>>& allies() const override { return allies_; }
    const std::vector<Ref<Enemy>>& enemies() const override { return enemies_; }
    bool IsPointerOverUIElement(const World&) const override { return false; }

private:
    void Note(const char* call, const SceneObject& unit) {
        log.push_back(call + (":" + unit.name()));
    }
    std::vector<Ref<Ally>> allies_;
    std::vector<Ref<Enemy>> enemies_;
};

// The same checks for both sides.
template <class Unit>
struct Side;
template <>
struct Side<Ally> {
    static constexpr const char* kJoin = "AddAlly:unit";
    static constexpr const char* kDrop = "DropAlly:unit";
};
template <>
struct Side<Enemy> {
    static constexpr const char* kJoin = "AddEnemy:unit";
    static constexpr const char* kDrop = "DropEnemy:unit";
};

template <class Unit>
class UnitRosterLink : public ::testing::Test {
protected:
    // A unit made the way the level makes one: created, then handed its roster.
    Unit& Make(UnitRoster* roster) {
        Unit& unit = world.CreateObject("unit").template AddComponent<Unit>();
        unit.roster = roster;
        return unit;
    }

    World world;
    RecordingRoster roster;
};

using Units = ::testing::Types<Ally, Enemy>;
TYPED_TEST_SUITE(UnitRosterLink, Units);

TYPED_TEST(UnitRosterLink, AUnitJoinsTheRosterItWasHandedOneFrameAfterItWasMade) {
    this->Make(&this->roster);
    EXPECT_TRUE(this->roster.log.empty()) << "joined in the frame it was made";
    this->world.Step(kFrame);
    EXPECT_EQ(this->roster.log, std::vector<std::string>{Side<TypeParam>::kJoin});
    this->world.Step(kFrame);
    EXPECT_EQ(this->roster.log.size(), 1u) << "joined more than once";
}

TYPED_TEST(UnitRosterLink, ADestroyedUnitLeavesItsRosterAtTheEndOfThatFrameOnly) {
    TypeParam& unit = this->Make(&this->roster);
    this->world.Step(kFrame);
    unit.object().Destroy();
    EXPECT_EQ(this->roster.log.size(), 1u) << "left before its destroy step";
    this->world.Step(kFrame);
    EXPECT_EQ(this->roster.log,
              (std::vector<std::string>{Side<TypeParam>::kJoin, Side<TypeParam>::kDrop}));
}

TYPED_TEST(UnitRosterLink, AUnitDestroyedBeforeItJoinedNeverJoins) {
    TypeParam& unit = this->Make(&this->roster);
    unit.object().Destroy();
    this->world.Step(kFrame);
    this->world.Step(kFrame);
    EXPECT_EQ(this->roster.log, std::vector<std::string>{Side<TypeParam>::kDrop});
}

// A roster that goes first (its level unloaded, say) is never called into again.
TYPED_TEST(UnitRosterLink, AUnitWhoseRosterIsGoneAsksNothingOfIt) {
    struct Case {
        const char* what;
        int frames_before;  // 0: gone before the unit joins; 1: gone after
    };
    for (const Case c : {Case{"before joining", 0}, Case{"after joining", 1}}) {
        SCOPED_TRACE(c.what);
        auto gone = std::make_unique<RecordingRoster>();
        TypeParam& unit = this->Make(gone.get());
        for (int i = 0; i < c.frames_before; ++i) this->world.Step(kFrame);
        gone.reset();
        EXPECT_FALSE(unit.roster);
        this->world.Step(kFrame);
        unit.object().Destroy();
        this->world.Step(kFrame);
    }
}

TYPED_TEST(UnitRosterLink, AUnitMadeWithoutARosterStaysUnlisted) {
    TypeParam& unit = this->Make(nullptr);
    this->world.Step(kFrame);
    unit.object().Destroy();
    this->world.Step(kFrame);
    EXPECT_TRUE(this->roster.log.empty());
}

}  // namespace
}  // namespace mf
