/*
 * Formats a number once and gives the same string to a text and to its first child.
 */
#include "screens/stat_text.h"

#include "platform/scene_object.h"
#include "platform/text.h"
#include "screens/utils.h"

namespace mf {

void ShowStat(Text* text, int32_t value) {
    if (text == nullptr) return;
    const std::string shown = Utils::GetNumberAroundString(value);
    text->set_text(shown);
    SceneObject& object = text->object();
    // Child 0 may be asked for only when there is one.
    if (object.child_count() == 0) return;
    if (Text* child = object.child(0).GetComponent<Text>()) child->set_text(shown);
}

}  // namespace mf
