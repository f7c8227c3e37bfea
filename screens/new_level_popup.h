#pragma once

#include <vector>

#include "platform/ref.h"
#include "screens/popup.h"

namespace mf {

class AnimalLevelData;
class SceneObject;
class Text;

// Announces a tier the player has just reached for the first time by merging: the unit, its
// damage and its health.
class NewLevelPopup : public Popup {
public:
    // The animation the catalogue button plays when this screen closes: "look here".
    static constexpr const char* kDictionaryHint = "btn_dictionary";

    const mf::AnimalLevelData* AnimalLevelData = nullptr;
    Ref<Text> txt_damage;
    Ref<Text> txt_hp;
    // One picture per tier, index = tier value.
    std::vector<Ref<SceneObject>> animals;
    std::vector<Ref<SceneObject>> humans;

    // [kind, tier]: kind 0 is an animal, any other a human; tier is the tier value reached.
    void Show(const PopupData& data = {}) override;
    void Hide() override;
};

}  // namespace mf
