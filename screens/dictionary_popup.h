#pragma once

#include <vector>

#include "platform/ref.h"
#include "screens/popup.h"

namespace mf {

class AnimalLevelData;
class ModelView;
class SceneObject;
class Text;

// The unit catalogue: three tabs with the damage and health of every tier of animals, humans
// and enemies, and locks over the tiers the player has yet to reach. Every list is indexed by
// tier value; the stat table holds at least as many rows as the text lists.
class DictionaryPopup : public Popup {
public:
    const mf::AnimalLevelData* AnimalLevelData = nullptr;
    // The three tab pages.
    Ref<SceneObject> animal;
    Ref<SceneObject> human;
    Ref<SceneObject> enemy;
    // One per tab, shown while that tab is not the chosen one.
    Ref<SceneObject> img_active_animal;
    Ref<SceneObject> img_active_human;
    Ref<SceneObject> img_active_enemy;
    std::vector<Ref<Text>> animal_hps;
    std::vector<Ref<Text>> animal_damages;
    std::vector<Ref<SceneObject>> animal_locks;
    std::vector<Ref<Text>> human_hps;
    std::vector<Ref<Text>> human_damages;
    std::vector<Ref<SceneObject>> human_locks;
    std::vector<Ref<Text>> enemy_hps;
    std::vector<Ref<Text>> enemy_damages;
    // Each row's unit, turning; a locked tier's shows as a dark shape.
    std::vector<Ref<ModelView>> animal_models;
    std::vector<Ref<ModelView>> human_models;
    std::vector<Ref<ModelView>> enemy_models;

    // The tab buttons. Opening the catalogue keeps the tab last chosen in this scene.
    void ShowAnimal();
    void ShowHuman();
    void ShowEnemy();

protected:
    // Numbers and locks are read afresh at every opening: a merge may have opened a tier.
    void OnActivate() override;

private:
    void SelectTab(int tab);
    void Refresh();
};

}  // namespace mf
