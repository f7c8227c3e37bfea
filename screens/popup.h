#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// What a screen receives when it opens: nothing, a flag, a number or a list of numbers.
using PopupData = std::variant<std::monostate, bool, int32_t, std::vector<int32_t>>;

// Base of every modal screen: the popup is visible exactly while its own object is active;
// opening pops the inner panel from 0.2 to full size, and both opening and closing click.
class Popup : public Component {
public:
    static constexpr float kOpenScale = 0.2f;
    static constexpr float kOpenSeconds = 0.2f;

    // The inner panel, the part that is scaled.
    Ref<SceneObject> main;

    // What the screen builds under itself at its first opening rather than with the level:
    // most levels never open most screens, and every level start (and every try of the
    // campaign) would build them all. It runs in the creation step, which the engine gives a
    // component built hidden at its first activation, however the screen is opened; the
    // contents then see the same fields and order as when built at once.
    std::function<void(Popup&)> build_later;

    virtual void Show(const PopupData& data = {});
    virtual void Hide();
    bool visible() const;

protected:
    void OnCreate() override;
};

}  // namespace mf
