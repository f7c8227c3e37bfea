// The looks the game scene carries: what a renderer finds in the world's lists, and that the
// lists follow the game as units come and go.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../board/headless_game.h"
#include "board/level.h"
#include "combat/arrow.h"
#include "data/evolution.h"
#include "models/model_library.h"
#include "platform/animator.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/model_view.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "screens/panel_money.h"
#include "screens/popup.h"
#include "screens/ui_controller.h"

namespace mf::test {
namespace {

using SceneVisuals = HeadlessGame;

// The renderer of a unit's look: the model under its body, which its animator poses.
const MeshRenderer* LookOf(const Combatant& unit) {
    const Animator* anim = unit.anim.get();
    const SceneObject* model = anim ? anim->target.get() : nullptr;
    return model ? model->GetComponent<MeshRenderer>() : nullptr;
}

// Every entry of the render list is drawable now: enabled, on an active object that is not
// going away, with a mesh.
void ExpectNoStaleEntries(World& world) {
    for (const MeshRenderer* renderer : world.ActiveComponents<MeshRenderer>()) {
        ASSERT_NE(renderer, nullptr);
        EXPECT_FALSE(renderer->destroying()) << renderer->object().name();
        EXPECT_TRUE(renderer->active_and_enabled()) << renderer->object().name();
        EXPECT_NE(renderer->mesh, nullptr) << renderer->object().name();
    }
}

std::set<const MeshRenderer*> Listed(World& world) {
    std::set<const MeshRenderer*> listed;
    for (const MeshRenderer* renderer : world.ActiveComponents<MeshRenderer>())
        listed.insert(renderer);
    return listed;
}

TEST_F(SceneVisuals, UnitsWearTheModelOfTheirSideKindAndTierOnTheObjectTheClipsMove) {
    SaveTeam(TeamOf({Animal(0, 0), Human(3, 1), Animal(7, 6)}));
    Start();
    ASSERT_EQ(level().allies.size(), 3u);
    ASSERT_FALSE(level().enemies.empty());
    const std::set<const MeshRenderer*> listed = Listed(world());
    auto expect_look = [&](const Combatant& unit, bool player_side) {
        const MeshRenderer* look = LookOf(unit);
        ASSERT_NE(look, nullptr) << unit.object().name();
        EXPECT_EQ(look->mesh, ModelLibrary::Unit(player_side, unit.animalType,
                                                 static_cast<int>(unit.evolution)))
            << unit.object().name();
        EXPECT_EQ(look->object().parent(), unit.body.get()) << unit.object().name();
        EXPECT_TRUE(listed.contains(look)) << unit.object().name();
    };
    for (const Ref<Ally>& ally : level().allies) expect_look(*ally, true);
    for (const Ref<Enemy>& enemy : level().enemies) expect_look(*enemy, false);
    // Every unit its own look: no two units share one renderer.
    std::set<const MeshRenderer*> looks;
    for (const Ref<Ally>& ally : level().allies) looks.insert(LookOf(*ally));
    EXPECT_EQ(looks.size(), 3u);
}

TEST_F(SceneVisuals, TheBoardFieldGiftAndOneLightAreListed) {
    Start();
    int tiles = 0, ground = 0;
    for (const MeshRenderer* renderer : world().ActiveComponents<MeshRenderer>()) {
        if (renderer->mesh == ModelLibrary::Tile()) ++tiles;
        if (renderer->mesh == ModelLibrary::Ground()) ++ground;
    }
    EXPECT_EQ(tiles, 15);
    EXPECT_EQ(ground, 1);
    ASSERT_EQ(world().ActiveComponents<Light>().size(), 1u);
    const Light& sun = *world().ActiveComponents<Light>()[0];
    // Shining down onto the field.
    EXPECT_LT(sun.direction().y, -0.5f);
    EXPECT_GT(sun.def.intensity, 0);
    // Every prop of every map has its look.
    for (const Template& map : level().levelobj->maps) {
        SceneObject& scenery = world().Instantiate(map);
        ASSERT_GT(scenery.children().size(), 0u);
        for (const SceneObject* prop : scenery.children())
            EXPECT_NE(prop->GetComponent<MeshRenderer>(), nullptr) << prop->name();
        world().Destroy(scenery);
    }
    host().StepFrames(1);
    ExpectNoStaleEntries(world());
}

TEST_F(SceneVisuals, TheLitTileJoinsTheListUnderADraggedUnitAndLeavesWithIt) {
    SaveTeam(TeamOf({Animal(0, 0)}));
    Start();
    auto lit_tiles = [&] {
        int lit = 0;
        for (const MeshRenderer* renderer : world().ActiveComponents<MeshRenderer>())
            lit += renderer->mesh == ModelLibrary::LitTile() ? 1 : 0;
        return lit;
    };
    EXPECT_EQ(lit_tiles(), 0);
    ASSERT_NE(AllyOn(0), nullptr);
    const Vec2 start = Screen(AllyOn(0)->transform().position());
    const Vec2 over = Screen(CellPosition(7));
    Press(start);
    Glide(start, over);
    EXPECT_EQ(lit_tiles(), 1);
    Release(over);
    host().StepFrames(1);
    EXPECT_EQ(lit_tiles(), 0);
    ExpectNoStaleEntries(world());
}

TEST_F(SceneVisuals, AMergeTakesTheTwoLooksOutOfTheListAndPutsTheNewOneIn) {
    SaveTeam(TeamOf({Animal(2, 2), Animal(2, 5), Human(0, 1)}));
    Start();
    const MeshRenderer* from = LookOf(*AllyOn(5));
    ASSERT_TRUE(Listed(world()).contains(from));
    const std::size_t before = world().ActiveComponents<MeshRenderer>().size();
    level().Merge(*AllyOn(2), *AllyOn(5), animal_type::animal);
    host().StepFrames(2);
    ExpectNoStaleEntries(world());
    ASSERT_NE(AllyOn(2), nullptr);
    const MeshRenderer* merged = LookOf(*AllyOn(2));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->mesh, ModelLibrary::Unit(true, animal_type::animal, 3));
    const std::set<const MeshRenderer*> listed = Listed(world());
    EXPECT_TRUE(listed.contains(merged));
    // The two merged units went with their looks: one unit fewer on the board.
    EXPECT_EQ(world().ActiveComponents<MeshRenderer>().size(), before - 1);
}

TEST_F(SceneVisuals, AUnitDestroyedLeavesTheListAtTheEndOfItsFrame) {
    SaveTeam(TeamOf({Human(4, 3)}));
    Start();
    Ally* ally = AllyOn(3);
    ASSERT_NE(ally, nullptr);
    const MeshRenderer* look = LookOf(*ally);
    const std::size_t before = world().ActiveComponents<MeshRenderer>().size();
    // Only the unit's look leaves: its parked arrows are listed only in flight.
    world().Destroy(ally->object());
    host().StepFrames(1);
    ExpectNoStaleEntries(world());
    EXPECT_EQ(world().ActiveComponents<MeshRenderer>().size(), before - 1);
    EXPECT_FALSE(Listed(world()).contains(look));
}

// Arrows join the render list while they fly and leave it when put away, frame by frame
// through a whole battle, dead units included.
TEST_F(SceneVisuals, ArrowsAreListedExactlyWhileTheyFly) {
    store_.SetInt("level_unlock", 4);
    SaveTeam(TeamOf({Human(6, 2)}));
    Start();
    level().StartBattle();
    int frames_with_arrows = 0;
    for (int frame = 0; frame < 60 * 60 && level().winstatus == winstatus::none; ++frame) {
        host().StepFrames(1);
        int flying = 0;
        for (const Ref<Ally>& ally : level().allies)
            for (const Ref<Arrow>& arrow : ally->throw_objects)
                flying += arrow->object().active_in_hierarchy() ? 1 : 0;
        int listed = 0;
        for (const MeshRenderer* renderer : world().ActiveComponents<MeshRenderer>())
            listed += renderer->mesh == ModelLibrary::Arrow(true) ? 1 : 0;
        ASSERT_EQ(listed, flying) << "frame " << frame;
        frames_with_arrows += flying > 0 ? 1 : 0;
    }
    EXPECT_EQ(level().winstatus, winstatus::win);
    EXPECT_GT(frames_with_arrows, 0);
    host().StepSeconds(3);
    ExpectNoStaleEntries(world());
}

TEST_F(SceneVisuals, ASecondLevelLoadBuildsNoGeometryAndReusesTheMeshes) {
    SaveTeam(TeamOf({Animal(1, 0), Human(1, 1)}));
    Start();
    const int built = ModelLibrary::built_count();
    const MeshPtr first = LookOf(*AllyOn(0))->mesh;
    world().LoadScene(kGameSceneIndex);
    host().StepFrames(kSettleFrames + 1);
    EXPECT_EQ(ModelLibrary::built_count(), built);
    ASSERT_NE(AllyOn(0), nullptr);
    EXPECT_EQ(LookOf(*AllyOn(0))->mesh, first);
    ExpectNoStaleEntries(world());
}

// A screen's models are built when the screen first shows, not with the scene, so the first
// frame makes only the meshes it draws; once shown, each has the mesh of its side, kind and
// tier, and keeps it when the screen closes.
TEST_F(SceneVisuals, AScreensModelsGetTheirMeshesWhenItFirstShows) {
    Start();
    // Every model shown has its mesh, and none built hidden has one.
    auto hidden_models = [this] {
        std::vector<const ModelView*> hidden;
        for (const ModelView* view : world().FindComponents<ModelView>(true)) {
            // The gift's picture shares the mesh the board's gift shows from the start.
            if (view->model == "gift") continue;
            if (view->active_and_enabled()) {
                EXPECT_NE(view->mesh, nullptr) << view->model << " shows without its mesh";
            } else {
                EXPECT_EQ(view->mesh, nullptr) << view->model << " was built before it showed";
                hidden.push_back(view);
            }
        }
        return hidden;
    };
    hidden_models();
    Popup* catalogue = UIController::instace->DictionaryPopup.get();
    ASSERT_NE(catalogue, nullptr);
    catalogue->Show({});
    host().StepFrames(1);
    // The catalogue builds its three pages at its first opening and shows one.
    ASSERT_GE(hidden_models().size(), static_cast<std::size_t>(2 * kEvolutionCount))
        << "the catalogue's other pages are built hidden";
    int shown = 0;
    for (const ModelView* view : world().ActiveComponents<ModelView>()) {
        ASSERT_NE(view->mesh, nullptr) << view->model;
        ++shown;
    }
    EXPECT_GE(shown, kEvolutionCount) << "the open page shows a model per tier";
    const ModelView* first = nullptr;
    for (const ModelView* view : world().ActiveComponents<ModelView>())
        if (view->model == "player animal 1") first = view;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mesh, ModelLibrary::Unit(true, animal_type::animal, 0));
    catalogue->Hide();
    host().StepFrames(30);
    EXPECT_FALSE(first->active_and_enabled());
    EXPECT_EQ(first->mesh, ModelLibrary::Unit(true, animal_type::animal, 0));
}

// The player sees the balance as prices read it and in full, both on screen and apart.
// The player reads the balance once, abbreviated; the full digits are the count's memory,
// kept in step and never drawn.
TEST_F(SceneVisuals, TheCoinPanelShowsTheBalanceAbbreviatedAndKeepsItInFull) {
    profile().set_coin(12345);
    profile().set_level_unlock(2);  // past the first lessons, which set coins of their own
    Start();
    host().StepFrames(2);
    const PanelMoney& panel = *level().panel_money;
    const Text& fake = *panel.txtCoinFake;
    const Text& full = *panel.txtCoin;
    EXPECT_EQ(fake.text, "12K");
    EXPECT_EQ(full.text, "12345");
    EXPECT_TRUE(fake.active_and_enabled());
    EXPECT_FALSE(full.active_and_enabled());
}

}  // namespace
}  // namespace mf::test
