#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// What the level flow asks of the tutorial guide. This base does nothing and counts as
// complete, so a scene without a guide plays every level as a tutorial-free one.
class TutorialGuide : public Component {
public:
    virtual void SetBtns(Ref<SceneObject> btn_buy_human, Ref<SceneObject> btn_not_huy_human,
                         Ref<SceneObject> btn_buy_animal, Ref<SceneObject> btn_not_buy_animal) {
        (void)btn_buy_human, (void)btn_not_huy_human, (void)btn_buy_animal,
            (void)btn_not_buy_animal;
    }
    virtual void LoadLevel(int32_t level_index) { (void)level_index; }
    virtual void OnClickBuyHuman() {}
    virtual void OnClickBuyAnimal() {}
    virtual void OnMerge() {}
    virtual void OnMoveAlly() {}
    virtual bool CompleteTutorial() const { return true; }
};

}  // namespace mf
