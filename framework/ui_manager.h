#pragma once

#include "framework/singleton_behaviour.h"

namespace mf {

// Parent of the popups made from resources that go with their scene.
class UIManager final : public SingletonBehivour<UIManager> {};

// Parent of the popups made from resources that stay across scene loads. It keeps its own
// object alive across loads, without a test for a second copy.
class UIManagerDontDestroyOnload final : public SingletonBehivour<UIManagerDontDestroyOnload> {
protected:
    void OnCreate() override { object().KeepAcrossLoads(); }
};

}  // namespace mf
