/*
 * Opens the popup, remembers the index it receives and switches on the picture at that index.
 */
#include "screens/new_map_popup.h"

#include "platform/scene_object.h"

namespace mf {

void NewMapPopup::Show(const PopupData& data) {
    Popup::Show(data);
    const int32_t* index = std::get_if<int32_t>(&data);
    if (index == nullptr) return;
    // Stored before the range test, so an index without a picture is remembered too.
    map_index = *index;
    if (*index < 0 || static_cast<std::size_t>(*index) >= maps.size()) return;
    if (SceneObject* map = maps[static_cast<std::size_t>(*index)].get()) map->SetActive(true);
}

}  // namespace mf
