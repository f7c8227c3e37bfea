#pragma once

#include "platform/engine_system.h"

namespace mf {

class Input;
class Physics;
class World;

// Delivers "a press began on this collider": on a frame where the primary pointer went down,
// casts the main camera's ray through it against every layer, as far as the camera sees, and
// calls OnPointerPressed on the enabled listener components of the first collider's object.
// The host adds it to the frame loop after the input it reads; it allocates nothing.
class PointerPressSystem final : public EngineSystem {
public:
    PointerPressSystem(World& world, const Input& input, Physics& physics);
    PointerPressSystem(const PointerPressSystem&) = delete;
    PointerPressSystem& operator=(const PointerPressSystem&) = delete;
    ~PointerPressSystem() override;

    void SampleInput() override;

private:
    World& world_;
    const Input& input_;
    Physics& physics_;
};

}  // namespace mf
