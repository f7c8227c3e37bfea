#pragma once

#include <string>

#include "framework/event_behaviour.h"
#include "framework/type_name.h"
#include "framework/ui_manager.h"
#include "platform/assert.h"
#include "platform/rect_transform.h"
#include "platform/ref.h"
#include "platform/resources.h"
#include "platform/scene_object.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "screens/button_effect_logic.h"

namespace mf {

// The tag of a popup class that stays across scene loads:
// `static constexpr ContDestroyOnloadAttribute kContDestroyOnload{true};`.
struct ContDestroyOnloadAttribute {
    bool isTrue = false;
};

// The one popup of class T, made on first ask from the build's resource "Popup/" + T's full
// name and put under the interface root that fits its tag: UIManagerDontDestroyOnload when
// tagged to stay across loads, UIManager otherwise.
template <class T>
class PopupSingleton : public EventBehaviour {
public:
    static T* Instance(World& world) {
        if (instance == nullptr) instance = Create(world);
        return instance.get();
    }

    static constexpr bool persistent() {
        if constexpr (requires { T::kContDestroyOnload; })
            return T::kContDestroyOnload.isTrue;
        else
            return false;
    }

private:
    static T* Create(World& world) {
        const std::string path = "Popup/" + TypeName<T>();
        const Resources* resources = world.services().Find<Resources>();
        const Template* recipe = resources ? resources->Load(path) : nullptr;
        MF_ASSERT(recipe != nullptr, "a popup class needs its resource in the build");
        SceneObject& copy = world.Instantiate(*recipe);
        T* popup = copy.GetComponent<T>();
        MF_ASSERT(popup != nullptr, "a popup's resource holds its popup component at the root");
        Component* root = nullptr;
        if constexpr (persistent())
            root = UIManagerDontDestroyOnload::Instance(world);
        else
            root = UIManager::Instance(world);
        copy.SetParent(root ? &root->object() : nullptr, true);
        copy.transform().set_local_scale(Vec3::One());
        copy.transform().set_local_position(Vec3{});
        return popup;
    }

    static inline Ref<T> instance;
};

// A popup made from a resource: opens filling its parent with its inner panel springing from
// two thirds to full size, and closes from its close button, if it has one.
template <class T>
class BasePopup : public PopupSingleton<T> {
public:
    static constexpr float kOpenScale = 0.67f;
    static constexpr float kOpenSeconds = 0.33f;

    Ref<SceneObject> main;
    Ref<ButtonEffectLogic> btnClose;

    virtual T* Show() {
        SceneObject& self = this->object();
        self.SetActive(true);
        if (auto* rect = self.template GetComponent<RectTransform>()) {
            rect->set_offset_min({});
            rect->set_offset_max({});
        }
        if (SceneObject* panel = main.get()) {
            panel->transform().set_local_scale(Vec3::One() * kOpenScale);
            this->world().tweens().Scale(panel->transform(), 1.0f, kOpenSeconds);
        }
        return static_cast<T*>(this);
    }
    virtual void Hide() { this->object().SetActive(false); }

protected:
    void OnCreate() override {
        ButtonEffectLogic* close = btnClose.get();
        if (!close) return;
        Ref<BasePopup> self(this);
        close->onDown.AddListener([self] {
            if (BasePopup* popup = self.get()) popup->Hide();
        });
    }
};

// What a popup may be opened with.
template <class T>
class BasePopupData {
public:
    virtual ~BasePopupData() = default;
    virtual void Show() {}
};

}  // namespace mf
