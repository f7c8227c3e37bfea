#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine_system.h"
#include "platform/event_system.h"
#include "platform/input.h"
#include "platform/ref.h"

namespace mf {

class Button;
class Canvas;
class SceneObject;
class World;

// Hit tests the interface and delivers the primary pointer to buttons, right after input is
// sampled. Touch rules: a press enters and presses the button under it; while held, moving
// off or back on exits and re-enters; the release lifts the pressed button, clicks it when
// released over it, and exits.
class UiEventSystem : public EventSystem, public EngineSystem {
public:
    UiEventSystem(World& world, const Input& input) : world_(world), input_(input) {}

    void RaycastAll(Vec2 screen_point, std::vector<UiHit>& hits) const override;
    void SampleInput() override;

private:
    // Adds the element if it belongs to this canvas, is a raycast target and lies under the
    // point.
    void Consider(SceneObject& object, const Canvas& canvas, Vec2 canvas_point, uint64_t pass,
                  std::vector<UiHit>& hits) const;
    Button* ButtonAt(Vec2 screen_point);
    void SetHovered(Button* button);

    World& world_;
    const Input& input_;
    std::vector<UiHit> hits_;
    mutable std::vector<Canvas*> canvases_;  // reused by every hit test
    Ref<Button> hovered_;
    Ref<Button> pressed_;
};

}  // namespace mf
