#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/template.h"
#include "screens/popup.h"

namespace mf {

class SceneObject;

// The enemy side of the field: the map scenery of the level, the enemy slots handed out one
// by one, and the container the enemies live under. Also opens the gift screen.
class Level : public Component {
public:
    // In the order they are filled; each has its marker as its first child.
    std::vector<Ref<SceneObject>> slots;
    std::deque<Ref<SceneObject>> queues;
    Ref<SceneObject> enemy_pool;
    Ref<SceneObject> map_parent;
    // One scenery per map index.
    std::vector<Template> maps;
    Ref<Popup> gift_popup;

    void Reload(int32_t map_index);
    // The enemy made from `animal` on the next free slot, or nullptr when every slot is used.
    SceneObject* Spawn(const Template& animal);
    void OnClickGift();
    // The map index whose scenery Reload placed (after lowering it to the last map), or -1.
    int32_t shown_map() const { return shown_map_; }

    // The gift lies on the board after a lost level (WinPopup::isWin false), from level index
    // 5 on.
    static bool GiftShown(bool last_won, int32_t level_unlock) {
        return !last_won && level_unlock > 4;
    }

protected:
    void OnCreate() override;

private:
    int32_t shown_map_ = -1;
};

}  // namespace mf
