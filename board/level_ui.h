#pragma once

#include <string>

#include "platform/ref.h"
#include "platform/scene_object.h"
#include "platform/text.h"

namespace mf {

// Shows or hides an object the scene may have left unset.
inline void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

// A caption and the text on its first child (its shadow) always read the same.
inline void SetCaption(const Ref<Text>& caption, const std::string& text) {
    Text* t = caption.get();
    if (!t) return;
    t->set_text(text);
    if (t->object().child_count() == 0) return;
    if (Text* shadow = t->object().child(0).GetComponent<Text>()) shadow->set_text(text);
}

}  // namespace mf
