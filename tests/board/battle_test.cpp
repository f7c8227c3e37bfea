// Battles played on the game scene with real physics contacts: the start, the fight, the
// coins every hit pays, the deaths and the decision with its hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/tutorial_guide.h"
#include "combat/ally.h"
#include "combat/arrow.h"
#include "combat/enemy.h"
#include "feedback/noti_popup.h"
#include "headless_game.h"
#include "platform/camera.h"
#include "platform/text.h"
#include "platform/world_text.h"

namespace mf::test {
namespace {

class Battle : public HeadlessGame {
protected:
    void StartAt(int level_unlock, std::initializer_list<team_position> team, int32_t coins = 0) {
        store_.SetInt("level_unlock", level_unlock);
        store_.SetInt("coin", coins);
        SaveTeam(TeamOf(team));
        Start();
    }
    // Steps until the battle is decided; false after a minute of game time.
    bool UntilDecided() {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            if (level().winstatus != winstatus::none) return true;
            host().StepFrames(1);
        }
        return false;
    }
    static Vec3 Up(const SceneObject& object) {
        return object.transform().rotation() * Vec3{0, 1, 0};
    }
    void ExpectLyingDownAfterLosing(team_position unit) {
        StartAt(5, {unit});
        level().StartBattle();
        ASSERT_TRUE(UntilDecided());
        ASSERT_EQ(level().allies_dead.size(), 1u);
        host().StepSeconds(1.5);
        const Ally& fallen = *level().allies_dead[0];
        const SceneObject* posed = fallen.animalType == animal_type::animal
                                       ? fallen.anim->target.get()
                                       : fallen.body.get();
        ASSERT_NE(posed, nullptr);
        EXPECT_LT(std::fabs(Up(*posed).y), 0.2f) << "still standing";
        for (const Ref<Enemy>& enemy : level().enemies) EXPECT_GT(Up(*enemy->body).y, 0.9f);
    }
    int CountPlayed(std::string_view clip, float volume) {
        int count = 0;
        for (const auto& played : host().audio().played())
            if (played.clip == clip && played.volume == volume) ++count;
        return count;
    }
};

// Level index 5: an e3 human (17,000 hit points). One e5 animal deals 14,000 a strike, so it
// needs two strikes, each paying 0.7 x 14,000 = 9,800 coins.
TEST_F(Battle, AStrongAnimalWinsAndEveryHitPays) {
    StartAt(5, {Animal(4, 2)}, 100);
    level().StartBattle();
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(level().winstatus, winstatus::win);
    EXPECT_EQ(level().coin, 2 * 9800);
    host().StepFrames(1);  // the frame's commit
    EXPECT_EQ(profile().coin(), 100 + 2 * 9800);
    EXPECT_TRUE(level().enemies.empty());
    ASSERT_EQ(level().enemies_dead.size(), 1u);
    ASSERT_EQ(level().allies.size(), 1u);
    EXPECT_TRUE(level().allies[0]->win);
    EXPECT_FALSE(level().allies[0]->dead);

    // The effect after half a second, the sound (and the end screen) after 2.5 s of real time.
    ASSERT_TRUE(level().win_par);
    EXPECT_EQ(CountPlayed("win", 0.8f), 0);
    host().StepSeconds(0.45);
    EXPECT_FALSE(level().win_par->playing());
    host().StepSeconds(0.1);
    EXPECT_TRUE(level().win_par->playing());
    host().StepSeconds(1.85);
    EXPECT_EQ(CountPlayed("win", 0.8f), 0);
    host().StepSeconds(0.2);
    EXPECT_EQ(CountPlayed("win", 0.8f), 1);
    host().StepSeconds(5);
    EXPECT_EQ(CountPlayed("win", 0.8f), 1);  // decided once
}

TEST_F(Battle, TheLastAllyDyingLosesTheLevel) {
    StartAt(5, {Animal(0, 2)});
    level().StartBattle();
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(level().winstatus, winstatus::lose);
    EXPECT_TRUE(level().allies.empty());
    ASSERT_EQ(level().allies_dead.size(), 1u);
    EXPECT_TRUE(level().allies_dead[0]->dead);
    for (const Ref<Enemy>& enemy : level().enemies) EXPECT_TRUE(enemy->win);
    host().StepSeconds(2.6);
    EXPECT_EQ(CountPlayed("lose", 0.7f), 1);
}

// Both kinds end lying down: an animal by its fall clip, a human thrown onto its side (the
// posed model's up axis then lies along the ground); the winners keep standing.
TEST_F(Battle, ADeadAnimalLiesDown) {
    ExpectLyingDownAfterLosing(Animal(0, 2));
}

TEST_F(Battle, ADestroyedHumanIsThrownOver) {
    ExpectLyingDownAfterLosing(Human(0, 2));
}

TEST_F(Battle, TheStartIsRefusedWithNoUnitOnTheBoard) {
    StartAt(5, {Animal(0, 2)});
    // The unit leaves the board: merged away, say.
    level().allies[0]->object().Destroy();
    host().StepFrames(1);
    ASSERT_TRUE(level().allies.empty());
    level().StartBattle();
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Drop an ally");
    EXPECT_TRUE(Shown("start_ui"));
}

// Both last units die in the same frame: the first death processed decides; the other only
// joins its dead list.
TEST_F(Battle, TheFirstOfTwoLastDeathsInAFrameDecides) {
    StartAt(0, {Human(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    Ally& ally = *level().allies[0];
    // Level 1 fields two enemies: the first falls alone, the second with the ally.
    std::vector<Enemy*> enemies;
    for (const Ref<Enemy>& enemy : level().enemies) enemies.push_back(enemy.get());
    ASSERT_FALSE(enemies.empty());
    for (Enemy* enemy : enemies) enemy->TakeDamage(enemy->curhp, false);
    ally.TakeDamage(ally.curhp, false);
    EXPECT_EQ(level().winstatus, winstatus::win);
    EXPECT_EQ(level().allies_dead.size(), 1u);
    EXPECT_EQ(level().enemies_dead.size(), enemies.size());
    host().StepSeconds(3);
    EXPECT_EQ(CountPlayed("win", 0.8f), 1);
    EXPECT_EQ(CountPlayed("lose", 0.7f), 0);
}

TEST_F(Battle, ADeadUnitTakesNoMoreHitsAndPaysNothing) {
    StartAt(4, {Human(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    Enemy& enemy = *level().enemies[0];
    enemy.TakeDamage(enemy.curhp + 50, false);
    const int64_t earned = level().coin;
    const std::size_t sounds = host().audio().played().size();
    enemy.TakeDamage(10, false);
    EXPECT_EQ(level().coin, earned);
    EXPECT_EQ(host().audio().played().size(), sounds);
    EXPECT_EQ(level().enemies_dead.size(), 1u);
}

TEST_F(Battle, AReinforcementInTheFrameOfTheLastDeathDoesNotSaveTheLevel) {
    StartAt(5, {Animal(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    host().ads().ScriptRewarded(true);
    level().AddAllyInBattle();
    Ally& last = *level().allies[0];
    last.TakeDamage(last.curhp, false);
    EXPECT_EQ(level().winstatus, winstatus::lose);
}

TEST_F(Battle, AReinforcementJoinsAndFightsOrAsksToTryAgain) {
    StartAt(5, {Animal(4, 2)});
    level().StartBattle();
    host().ads().ScriptRewarded(false);
    level().AddAllyInBattle();
    host().StepFrames(2);
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Try again");
    EXPECT_EQ(level().allies.size(), 1u);

    host().ads().ScriptRewarded(true);
    level().AddAllyInBattle();
    host().StepFrames(3);
    ASSERT_EQ(level().allies.size(), 2u);
    EXPECT_TRUE(level().allies[1]->start_attack);
    EXPECT_NE(CellOf(*level().allies[1]), 2);
    EXPECT_EQ(host().ads().requests().back().where, "buy_ally_in_battle");
}

// A human's arrows fly to where the target stood; one whose target died on the way flies on
// to that spot and is put away there.
TEST_F(Battle, ArrowsHitTheFirstLivingOpponentTheyTouch) {
    StartAt(4, {Human(6, 2)});
    level().StartBattle();
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(level().winstatus, winstatus::win);
    EXPECT_GT(level().coin, 0);
    host().StepSeconds(2);
    for (const Ref<Ally>& ally : level().allies)
        for (const Ref<Arrow>& arrow : ally->throw_objects)
            EXPECT_FALSE(arrow->object().active_self()) << "an arrow still flies";
}

// An arrow launched along a line through an enemy: a living one is hit once and the arrow
// shrinks away where it struck; a dead one lets it fly on to its end point.
TEST_F(Battle, AnArrowStopsAtALivingOpponentAndFliesThroughADeadOne) {
    StartAt(4, {Human(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    Ally& shooter = *level().allies[0];
    Enemy& first = *level().enemies[0];
    const Vec3 at = first.transform().position() + Vec3{0, 1, 0};
    Arrow& arrow = *shooter.throw_objects[0];
    const int32_t full = first.curhp;
    arrow.SetMove(true, at + Vec3{0, 0, -4}, at + Vec3{0, 0, 4}, 7, 25);
    host().StepSeconds(0.25);
    EXPECT_EQ(first.curhp, full - 7);
    EXPECT_TRUE(arrow.trigger_target);
    host().StepSeconds(0.3);
    EXPECT_FALSE(arrow.object().active_self());

    first.TakeDamage(first.curhp, false);
    ASSERT_TRUE(first.dead);
    arrow.SetMove(true, at + Vec3{0, 0, -4}, at + Vec3{0, 0, 4}, 7, 25);
    host().StepSeconds(0.2);
    EXPECT_FALSE(arrow.trigger_target);
    EXPECT_TRUE(arrow.object().active_self());  // still flying
    host().StepSeconds(0.2);
    EXPECT_FALSE(arrow.object().active_self());  // put away at its end point
}

// Three paying hits within a tenth of a second: the first text at once, the next two together
// 0.3 s later, each on a text of its own.
TEST_F(Battle, MoneyTextsShowAtMostOncePerGapInRotation) {
    StartAt(4, {Human(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    Enemy& enemy = *level().enemies[0];
    host().StepSeconds(0.5);  // the first text of a run waits for 0.3 s after start-up
    auto shown = [&] {
        int count = 0;
        for (const Ref<WorldText>& text : enemy.txt_moneys)
            if (text->object().active_self()) ++count;
        return count;
    };
    enemy.TakeDamage(10, false);
    host().StepFrames(1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(enemy.txt_moneys[0]->text, "$7");
    enemy.TakeDamage(10, false);
    host().StepFrames(2);
    enemy.TakeDamage(10, false);
    host().StepFrames(2);
    EXPECT_EQ(shown(), 1);
    host().StepSeconds(0.3);
    EXPECT_EQ(shown(), 3);
}

// The hand-off runs on real time: a slowed game does not delay the end screen's sound.
TEST_F(Battle, TheOutcomeIsHandedOnAfterTwoAndAHalfRealSeconds) {
    StartAt(0, {Human(0, 2)});
    level().StartBattle();
    host().StepFrames(1);
    world().time().set_time_scale(0.5f);
    std::vector<Enemy*> enemies;
    for (const Ref<Enemy>& enemy : level().enemies) enemies.push_back(enemy.get());
    for (Enemy* enemy : enemies) enemy->TakeDamage(enemy->curhp, false);
    host().StepFrames(148);  // 2.47 real seconds at 60 frames a second
    EXPECT_EQ(CountPlayed("win", 0.8f), 0);
    host().StepFrames(4);
    EXPECT_EQ(CountPlayed("win", 0.8f), 1);
}

// A target that leaves the scene mid-fight is never touched again: the attacker finds the
// next one.
TEST_F(Battle, AnOpponentDestroyedMidFightIsLetGo) {
    StartAt(5, {Animal(4, 2), Human(2, 7)});
    level().StartBattle();
    for (int frame = 0; frame < 600 && !level().allies[0]->attacking; ++frame) host().StepFrames(1);
    Ally& fighter = *level().allies[0];
    ASSERT_TRUE(fighter.attacking);
    Enemy* target = fighter.enemy_attack_to.get();
    ASSERT_NE(target, nullptr);
    level().RemoveEnemy(*target, false);
    target->object().Destroy();
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(level().winstatus, winstatus::win);
}

// Leaving a level mid-battle (the end screen reloads the scene) cuts every deferred call of
// its units: arrows in flight, routines waiting, timers of deaths and of the hand-off.
TEST_F(Battle, AReloadMidBattleLeavesNothingRunningIntoTheOldUnits) {
    StartAt(4, {Human(3, 2), Animal(3, 3), Human(1, 7)});
    level().StartBattle();
    host().StepSeconds(2.2);
    world().LoadScene(kGameSceneIndex);
    host().StepSeconds(4);
    EXPECT_EQ(level().winstatus, winstatus::none);
    EXPECT_EQ(CountPlayed("win", 0.8f) + CountPlayed("lose", 0.7f), 0);
}

// A unit killed before its first frame is out never joins the living: it is among the dead.
TEST_F(Battle, AUnitKilledBeforeItJoinsStaysAmongTheDead) {
    StartAt(5, {Animal(4, 2)});
    level().StartBattle();
    host().StepFrames(1);
    level().SpawnAlly(Cell(9), evolution::e1, animal_type::animal, false, true);
    Ally* fresh = nullptr;
    for (const Ref<Ally>& arriving : level().roster.arriving())
        if (arriving) fresh = arriving.get();
    ASSERT_NE(fresh, nullptr);
    fresh->TakeDamage(fresh->curhp, false);
    host().StepFrames(2);
    EXPECT_EQ(level().allies.size(), 1u);
    ASSERT_EQ(level().allies_dead.size(), 1u);
    EXPECT_EQ(level().allies_dead[0].get(), fresh);
}

// A guide whose arrow still shows: the battle waits for the player to follow it.
struct UnfinishedLesson final : TutorialGuide {
    bool CompleteTutorial() const override { return false; }
};

TEST_F(Battle, TheStartWaitsForTheLessonAndThenSwingsTheCameraUp) {
    StartAt(5, {Animal(0, 2)});
    SceneObject& guide = world().CreateObject("lesson");
    level().tutorial = guide.AddComponent<UnfinishedLesson>();
    level().StartBattle();
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Follow the hand instructions");
    EXPECT_FALSE(level().allies[0]->start_attack);

    guide.Destroy();
    host().StepFrames(1);
    EXPECT_FALSE(Shown("btn_ally_in_battle"));
    level().StartBattle();
    EXPECT_TRUE(level().allies[0]->start_attack);
    EXPECT_FALSE(Shown("start_ui"));
    EXPECT_TRUE(Shown("btn_ally_in_battle"));
    host().StepSeconds(1.1);
    const Transform& camera = Camera::main(world())->transform();
    EXPECT_LT(Distance(camera.position(), LevelControl::kBattleCameraPosition), 1e-3f);
    EXPECT_NEAR(camera.euler_angles().x, 60, 1e-2f);
    ASSERT_TRUE(UntilDecided());
    EXPECT_FALSE(Shown("btn_ally_in_battle"));
}

// The reinforcement never stands where a fallen ally lies: with one cell free and one taken by
// the dead, it goes to the free one, whatever the draw.
TEST_F(Battle, TheReinforcementLeavesTheCellsOfTheDeadAlone) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        store_.SetInt("level_unlock", 5);
        current_team team;
        for (int cell = 0; cell < 14; ++cell) team.positions.push_back(Animal(0, cell));
        SaveTeam(TeamText::Serialize(team));
        Start(seed);
        level().StartBattle();
        Ally& fallen = *AllyOn(5);
        fallen.TakeDamage(fallen.curhp, false);
        ASSERT_EQ(level().allies_dead.size(), 1u);
        host().ads().ScriptRewarded(true);
        level().AddAllyInBattle();
        host().StepFrames(2);
        ASSERT_NE(AllyOn(14), nullptr);
    }
}

}  // namespace
}  // namespace mf::test
