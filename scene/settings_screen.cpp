// The settings screen with its sound, music and vibration switches, and the button on the
// interface that opens it.
#include <functional>
#include <string>

#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_parts.h"
#include "scene/screen_kit.h"
#include "scene/theme.h"
#include "screens/button_effect_logic.h"
#include "screens/setting_popup.h"
#include "screens/ui_controller.h"

namespace mf {
namespace {

using screen_kit::Block;
using screen_kit::Box;
using screen_kit::Caption;
using screen_kit::Element;
using screen_kit::Icon;
using screen_kit::Press;
using screen_kit::ThemeOf;

// One row: the setting's name and its switch, whose first two children are the on- and
// off-icons the screen shows in turn.
SceneObject& Switch(SceneObject& panel, const std::string& name, const std::string& label, float y,
                    SettingPopup& screen, void (SettingPopup::*handler)()) {
    // The row is made first and so lies behind the name and the button. Across its 760 units (-380
    // to 380) the name takes -370 to 30 and the button 110 to 350, so the two do not overlap. The
    // handler is a member function pointer, which lets one builder serve all three settings.
    const Theme& theme = ThemeOf(panel);
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;
    screen_kit::LookOfRow(
        *Block(panel, "row_" + name, {{0.5f, 0.5f}, {0, y}, {760, 150}}, colours.row)
             .GetComponent<Image>());
    Caption(panel, "txt_" + name, {{0.5f, 0.5f}, {-170, y}, {400, 80}}, label, fonts.setting_label);
    // The click handler holds a Ref and not a plain reference, and asks it for the screen at each
    // click: if the screen is gone, the click does nothing.
    Ref<SettingPopup> target(screen);
    // The label is empty on purpose: Press would otherwise add a caption as first child, and the
    // on-block would no longer be child 0.
    SceneObject& button = Press(panel, "btn_" + name, {{0.5f, 0.5f}, {230, y}, {240, 110}},
                                colours.switch_base, "", [target, handler] {
                                    if (SettingPopup* s = target.get()) (s->*handler)();
                                });
    // Covers the whole button but does not catch touches (Block's default), so a press on it still
    // reaches the button below.
    SceneObject& on =
        Block(button, name + "_on", {{0.5f, 0.5f}, {}, {240, 110}}, colours.switch_on);
    screen_kit::LookOfButton(*on.GetComponent<Image>());
    Caption(on, "txt_on", {{0.5f, 0.5f}, {}, {240, 110}}, "ON", fonts.switch_state);
    // Made after the on-block, to be the second child, and inactive, so a new switch shows ON
    // until the screen sets it.
    SceneObject& off =
        Block(button, name + "_off", {{0.5f, 0.5f}, {}, {240, 110}}, colours.switch_off, false);
    screen_kit::LookOfButton(*off.GetComponent<Image>());
    Caption(off, "txt_off", {{0.5f, 0.5f}, {}, {240, 110}}, "OFF", fonts.switch_state);
    return button;
}

}  // namespace

void BuildSettingsScreen(SceneObject& canvas, UIController& controller) {
    const Theme& theme = ThemeOf(canvas);
    const Theme::Colours& colours = theme.colours;
    Ref<UIController> owner(controller);
    // Anchored to the canvas's top left corner: the button spans 30 to 330 from the left, its
    // middle 220 below the top. It has no label of its own, since the caption is moved 25 to the
    // right to leave room for the gear.
    SceneObject& button = Press(canvas, "btn_setting", {{0, 1}, {180, -220}, {300, 90}},
                                colours.button_alt, "", [owner] {
                                    if (UIController* c = owner.get()) c->ShowSetting();
                                });
    // A gear before the caption.
    Caption(button, "txt_btn_setting", {{0.5f, 0.5f}, {25, 0}, {250, 90}}, "SETTINGS",
            theme.font_sizes.settings_button);
    const float icon = theme.look.button_icon;
    Icon(button, "icon_setting", {{0.5f, 0.5f}, {-108, 4}, {icon, icon}}, Image::Shape::Gear,
         colours.icon);

    // The screen covers the canvas with a dim that catches every touch; its panel pops.
    SceneObject& root =
        Element(canvas, "setting_popup", {{0.5f, 0.5f}, {}, theme.sizes.screen_cover});
    // Added directly and not through Block, whose default would stop the image from catching
    // touches.
    Image& dim = root.AddComponent<Image>();
    dim.color = colours.dim;
    SettingPopup& screen = root.AddComponent<SettingPopup>();
    SceneObject& panel =
        Block(root, "main", {{0.5f, 0.5f}, {}, {860, 900}}, colours.panel, true, true);
    // Must be set before the first opening, as build_later finds the panel through it.
    screen.main = panel;
    screen_kit::LookOfPanel(*panel.GetComponent<Image>());
    // The band is worked out from the size passed in, not read from the panel, so these numbers
    // must change together with the panel's own.
    screen_kit::TitleBand(panel, {860, 900});
    Caption(panel, "txt_title_setting_popup", {{0.5f, 1}, {0, -70}, {800, 90}}, "SETTINGS",
            theme.font_sizes.screen_title, colours.title);
    // The switches are built at the screen's first opening (Popup::build_later).
    screen.build_later = [](Popup& popup) {
        // The cast holds because this function is stored only on a SettingPopup. It captures
        // nothing and works from the popup it is given.
        auto& screen = static_cast<SettingPopup&>(popup);
        SceneObject& panel = *screen.main;
        // The rows are 150 high and 180 apart (200, 20, -160), which leaves 30 between them. Each
        // field gets the switch's button, whose first two children are its two states.
        screen.sound = Switch(panel, "sound", "SOUND", 200, screen, &SettingPopup::Sound);
        screen.music = Switch(panel, "music", "MUSIC", 20, screen, &SettingPopup::Music);
        screen.vibrate =
            Switch(panel, "vibrate", "VIBRATION", -160, screen, &SettingPopup::Vibrate);
        Ref<SettingPopup> target(screen);
        Press(panel, "btn_setting_close", {{0.5f, 0}, {0, 100}, {360, 110}},
              ThemeOf(panel).colours.button_go, "CLOSE", [target] {
                  if (SettingPopup* s = target.get()) s->Hide();
              });
    };
    // Hidden once it is put together; until the first opening the panel holds just its title and
    // band.
    root.SetActive(false);
    controller.SettingPopup = screen;
}

}  // namespace mf
