/*
 * Fills the unit catalogue and switches its tabs. Each activation rereads the stat table and the
 * player's profile, then sets the health and damage texts, the covers and the dark shapes by tier.
 * The tab buttons only change which page is shown; Refresh leaves the chosen tab alone.
 */
#include "screens/dictionary_popup.h"

#include "data/animal_level_data.h"
#include "data/player_profile.h"
#include "platform/key_value_store.h"
#include "platform/model_view.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/world.h"
#include "screens/stat_text.h"

namespace mf {
namespace {

void FillPage(const std::vector<Ref<Text>>& hps, const std::vector<Ref<Text>>& damages,
              const std::vector<dic_item>& rows) {
    // The shorter list sets the end, so texts without a row keep what they showed.
    for (std::size_t i = 0; i < hps.size() && i < rows.size(); ++i)
        ShowStat(hps[i].get(), rows[i].hp);
    for (std::size_t i = 0; i < damages.size() && i < rows.size(); ++i)
        ShowStat(damages[i].get(), rows[i].damage);
}

// Tiers below the stored tier number are open; the rest are covered.
void SetLocks(const std::vector<Ref<SceneObject>>& locks, int32_t reached) {
    // A stored 3 uncovers indices 0 to 2 and covers the rest. The signed comparison matters: as an
    // unsigned number, -1 would be huge and open every tier.
    for (std::size_t i = 0; i < locks.size(); ++i)
        if (SceneObject* lock = locks[i].get()) lock->SetActive(static_cast<int64_t>(i) >= reached);
}

// The same tiers' units as dark shapes.
void SetSilhouettes(const std::vector<Ref<ModelView>>& models, int32_t reached) {
    for (std::size_t i = 0; i < models.size(); ++i)
        if (ModelView* model = models[i].get())
            model->silhouette = static_cast<int64_t>(i) >= reached;
}

void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

void DictionaryPopup::ShowAnimal() {
    SelectTab(0);
}

void DictionaryPopup::ShowHuman() {
    SelectTab(1);
}

void DictionaryPopup::ShowEnemy() {
    SelectTab(2);
}

void DictionaryPopup::SelectTab(int tab) {
    SetActive(animal, tab == 0);
    SetActive(human, tab == 1);
    SetActive(enemy, tab == 2);
    SetActive(img_active_animal, tab != 0);
    SetActive(img_active_human, tab != 1);
    SetActive(img_active_enemy, tab != 2);
}

void DictionaryPopup::OnActivate() {
    Refresh();
}

void DictionaryPopup::Refresh() {
    // The two sources are independent: without a table the texts stay as they were but the locks
    // are still set, and without a store only the texts are renewed.
    if (AnimalLevelData != nullptr) {
        FillPage(animal_hps, animal_damages, AnimalLevelData->animal_levels);
        FillPage(human_hps, human_damages, AnimalLevelData->human_levels);
        // The enemies are the same units as the player's archers, tier for tier.
        FillPage(enemy_hps, enemy_damages, AnimalLevelData->human_levels);
    }
    KeyValueStore* store = world().services().Find<KeyValueStore>();
    if (store == nullptr) return;
    const PlayerProfile profile(*store);
    SetLocks(animal_locks, profile.animal_level());
    SetLocks(human_locks, profile.human_level());
    SetSilhouettes(animal_models, profile.animal_level());
    SetSilhouettes(human_models, profile.human_level());
}

}  // namespace mf
