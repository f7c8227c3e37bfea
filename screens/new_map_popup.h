#pragma once

#include <cstdint>
#include <vector>

#include "platform/ref.h"
#include "screens/popup.h"

namespace mf {

class SceneObject;

// Shows one of the map pictures. Nothing in the level flow opens it yet.
class NewMapPopup : public Popup {
public:
    // The map index last shown; kept across scene loads.
    static inline int32_t map_index = 0;
    // One picture per map.
    std::vector<Ref<SceneObject>> maps;

    // The map index to show. Maps shown earlier in the same scene stay shown.
    void Show(const PopupData& data = {}) override;
};

}  // namespace mf
