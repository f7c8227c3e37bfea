#pragma once

#include <string>

#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf::test {

// A screen-sized canvas whose reference resolution equals the screen: canvas units are pixels.
inline SceneObject& MakeCanvas(World& world, std::string name, int sort_order = 0,
                               Vec2 screen = {1080, 1920}) {
    SceneObject& root = world.CreateObject(std::move(name));
    root.set_layer(LayerNames::kUi);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.reference_resolution = screen;
    canvas.screen_size = screen;
    canvas.sort_order = sort_order;
    root.AddComponent<RectTransform>();
    return root;
}

// An image with its centre at `center` pixels from the canvas's lower-left corner.
inline SceneObject& MakeImage(SceneObject& parent, std::string name, Vec2 center, Vec2 size,
                              int layer = LayerNames::kUi) {
    SceneObject& object = parent.world().CreateObject(std::move(name), &parent);
    object.set_layer(layer);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchor_min = rect.anchor_max = {0, 0};
    rect.anchored_position = center;
    rect.size_delta = size;
    object.AddComponent<Image>();
    return object;
}

}  // namespace mf::test
