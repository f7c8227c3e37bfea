/*
 * Builds the screen in guarded steps: the base opening, all pictures off, the one picture of the
 * tier, then the damage and health from the data rows. A guard that fails ends only the steps
 * after it, so a screen without data still opens. Closing also plays a hint on the controller's
 * catalogue button, if both are there.
 */
#include "screens/new_level_popup.h"

#include "data/animal_level_data.h"
#include "platform/animator.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "screens/stat_text.h"
#include "screens/ui_controller.h"

namespace mf {
namespace {

void SetAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& object : objects)
        if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

void NewLevelPopup::Show(const PopupData& data) {
    Popup::Show(data);
    // Both lists go off first because the screen is reused; otherwise the picture of an earlier
    // tier would stay on beside the new one.
    SetAll(animals, false);
    SetAll(humans, false);
    const auto* pair = std::get_if<std::vector<int32_t>>(&data);
    // The merge always sends both numbers; anything else shows the bare screen.
    if (pair == nullptr || pair->size() < 2 || (*pair)[1] < 0) return;
    const bool human = (*pair)[0] != 0;
    const auto tier = static_cast<std::size_t>((*pair)[1]);
    const std::vector<Ref<SceneObject>>& pictures = human ? humans : animals;
    if (tier < pictures.size())
        if (SceneObject* picture = pictures[tier].get()) picture->SetActive(true);
    if (AnimalLevelData == nullptr) return;
    const std::vector<dic_item>& rows =
        human ? AnimalLevelData->human_levels : AnimalLevelData->animal_levels;
    if (tier >= rows.size()) return;
    ShowStat(txt_damage.get(), rows[tier].damage);
    ShowStat(txt_hp.get(), rows[tier].hp);
}

void NewLevelPopup::Hide() {
    Popup::Hide();
    if (UIController* controller = UIController::instace.get())
        if (Animator* button = controller->btn_dictionary.get()) button->Play(kDictionaryHint);
}

}  // namespace mf
