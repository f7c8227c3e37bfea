// The two screens that hand out free coins: the seven-day calendar and the gift.
#include <algorithm>
#include <functional>
#include <string>

#include "board/level.h"
#include "board/level_control.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/particle_effect.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_parts.h"
#include "scene/screen_kit.h"
#include "scene/theme.h"
#include "scene/unit_pictures.h"
#include "screens/button_effect_logic.h"
#include "screens/daily_reward.h"
#include "screens/gift_popup.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"

namespace mf {
namespace {

using screen_kit::ThemeOf;

SceneObject& RewardElement(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    SceneObject& object = parent.world().CreateObject(name, &parent);
    object.set_layer(LayerNames::kUi);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchored_position = position;
    rect.size_delta = size;
    return object;
}

SceneObject& Block(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                   Color color, bool catches = false) {
    SceneObject& object = RewardElement(parent, name, position, size);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    image.raycast_target = catches;
    return object;
}

Text& RewardCaption(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    const std::string& value, float font_size) {
    Text& text = RewardElement(parent, name, position, size).AddComponent<Text>();
    text.set_text(value);
    text.color = ThemeOf(parent).colours.text;
    text.font_size = font_size;
    text.raycast_target = false;
    return text;
}

ButtonEffectLogic& MakeButton(SceneObject& parent, const std::string& name, Vec2 position,
                              Vec2 size, Color color, const std::string& label, float font_size) {
    SceneObject& object = RewardElement(parent, name, position, size);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    screen_kit::LookOfButton(image);
    ButtonEffectLogic& button = object.AddComponent<ButtonEffectLogic>();
    RewardCaption(object, "txt_" + name, {}, size, label, font_size);
    return button;
}

// A round close button with a cross; its "X" stays as its text, no longer drawn.
void CloseCross(ButtonEffectLogic& close) {
    SceneObject& button = close.object();
    const Theme& theme = ThemeOf(button);
    const Vec2 size = button.GetComponent<RectTransform>()->size_delta;
    Image& image = *button.GetComponent<Image>();
    image.shape = Image::Shape::Circle;
    image.lip = 0;
    if (Text* x = button.child(0).GetComponent<Text>()) x->set_enabled(false);
    screen_kit::Icon(button, "cross", {{0.5f, 0.5f}, {}, size * 0.5f}, Image::Shape::Cross,
                     theme.colours.icon);
}

// A screen's root: a dim over the whole interface that catches every touch behind the screen,
// and the panel that pops open.
SceneObject& ScreenRoot(SceneObject& canvas, const std::string& name, Vec2 panel_size,
                        SceneObject*& panel) {
    SceneObject& root = RewardElement(canvas, name, {}, {});
    root.GetComponent<RectTransform>()->Stretch();
    const Theme::Colours& colours = ThemeOf(canvas).colours;
    Block(root, "dim", {}, {}, colours.dim, true).GetComponent<RectTransform>()->Stretch();
    panel = &Block(root, "main", {}, panel_size, colours.reward_panel, true);
    screen_kit::LookOfPanel(*panel->GetComponent<Image>());
    screen_kit::TitleBand(*panel, panel_size);
    return root;
}

// The calendar's days and buttons, under the panel of the screen's root.
void DailyContents(DailyReward& daily) {
    SceneObject* panel = daily.main.get();
    const Theme& theme = ThemeOf(*panel);
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;
    RewardCaption(*panel, "txt_daily_title", {0, screen_kit::TitleBandMiddle(*panel, {940, 1240})},
                  {900, 90}, "DAILY REWARD", fonts.daily_title);
    const Vec2 day_size{270, 260};
    for (int i = 0; i < DailyReward::kDays; ++i) {
        const bool last = i == DailyReward::kDays - 1;
        const Vec2 at = last ? Vec2{0, -250} : Vec2{(i % 3 - 1) * 295.0f, 300.0f - (i / 3) * 285};
        const Vec2 size = last ? Vec2{860, 200} : day_size;
        const std::string n = std::to_string(i + 1);
        ButtonEffectLogic& day =
            MakeButton(*panel, "btn_day_" + n, at, size, colours.day, "", fonts.day_button);
        RewardCaption(day.object(), "txt_day_" + n, {0, size.y / 2 - 40}, {size.x, 50}, "DAY " + n,
                      fonts.day_caption);
        // The coin just before the amount, which is four or five digits wide.
        const float coin = theme.look.coin_icon;
        screen_kit::Coin(day.object(), "coin_" + n,
                         {{0.5f, 0.5f}, {last ? -115.0f : -88.0f, -30}, {coin, coin}});
        Text& amount = RewardCaption(day.object(), "txt_reward_" + n, {20, -30}, {size.x - 60, 70},
                                     "", fonts.day_amount);
        amount.color = colours.reward_amount;
        // A claimed day: veiled, with a check badge on its top corner, clear of the caption
        // and the amount the player may still want to read.
        SceneObject& claimed = Block(day.object(), "claimed_" + n, {}, size, colours.claimed);
        claimed.GetComponent<Image>()->corner_radius = theme.look.button_radius;
        const float badge = 76;
        SceneObject& disc = screen_kit::Icon(claimed, "badge", {{1, 1}, {-16, -16}, {badge, badge}},
                                             Image::Shape::Circle, colours.check);
        screen_kit::Icon(disc, "check", {{0.5f, 0.5f}, {0, 0}, {badge * 0.62f, badge * 0.62f}},
                         Image::Shape::Check, colours.icon);
        claimed.SetActive(false);
        daily.btns.emplace_back(day);
        daily.txt_coin.emplace_back(amount);
        daily.claimed_marks.emplace_back(claimed);
    }
    // A warm glow over today's button, under its texts.
    SceneObject& mark = Block(*panel, "highlight", {}, day_size, colours.day_today);
    Image& glow = *mark.GetComponent<Image>();
    glow.corner_radius = theme.look.button_radius;
    glow.outline = colours.title;
    glow.outline_width = theme.look.panel_outline;
    daily.highlight = *mark.GetComponent<RectTransform>();
    daily.btn_claim = MakeButton(*panel, "btn_claim", {-220, -480}, {400, 150}, colours.button_go,
                                 "CLAIM", fonts.claim);
    daily.btn_claimx2 = MakeButton(*panel, "btn_claimx2", {220, -480}, {400, 150},
                                   colours.button_alt, "CLAIM (VIDEO)", fonts.claim_video);
    screen_kit::VideoBadge(daily.btn_claimx2->object(), {400, 150});
    Ref<DailyReward> self(daily);
    ButtonEffectLogic& close = MakeButton(*panel, "btn_close_daily", {420, 570}, {90, 90},
                                          colours.button_close, "X", fonts.close);
    CloseCross(close);
    close.onClick.AddListener([self] {
        if (DailyReward* screen = self.get()) screen->Hide();
    });
}

// The calendar: days 1 to 6 in two rows of three, day 7 wide beneath them.
void BuildDaily(SceneObject& canvas, UIController& controller) {
    SceneObject* panel = nullptr;
    SceneObject& root = ScreenRoot(canvas, "daily_reward", {940, 1240}, panel);
    DailyReward& daily = root.AddComponent<DailyReward>();
    daily.main = *panel;
    // The days and the buttons are built at the screen's first opening (Popup::build_later).
    daily.build_later = [](Popup& popup) { DailyContents(static_cast<DailyReward&>(popup)); };
    root.SetActive(false);
    controller.DailyRewardPopup = daily;
}

// The gift's picture, amount and buttons under the panel, and its sparkle under the root.
void GiftContents(GiftPopup& gift) {
    SceneObject* panel = gift.main.get();
    SceneObject& root = gift.object();
    const Theme& theme = ThemeOf(*panel);
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;
    RewardCaption(*panel, "txt_gift_title", {0, screen_kit::TitleBandMiddle(*panel, {860, 900})},
                  {800, 90}, "A GIFT FOR YOU", fonts.gift_title);
    // The gift the field shows, turning on a soft stage.
    SceneObject& box = Block(*panel, "gift_box", {0, 120}, {300, 260}, colours.model_stage);
    unit_pictures::Gift(box, "model", {{0.5f, 0.5f}, {}, {300, 260}});
    screen_kit::Coin(*panel, "gift_coin", {{0.5f, 0.5f}, {-150, -90}, {84, 84}});
    Text& amount =
        RewardCaption(*panel, "txt_gift_coin", {40, -90}, {400, 110}, "", fonts.coin_amount);
    amount.color = colours.reward_amount;
    // The screen writes the amount into its first child as well: that child is the
    // amount's shadow, so the number reads once, raised off the panel.
    Text& shade =
        RewardCaption(amount.object(), "txt_gift_coin_caption", theme.sizes.caption_shadow_offset,
                      {400, 110}, "", fonts.coin_amount);
    shade.color = colours.caption_shadow;
    shade.behind_parent = true;
    gift.txt_coin = amount;
    Ref<GiftPopup> self(gift);
    ButtonEffectLogic& claim = MakeButton(*panel, "btn_gift_claim", {0, -300}, {560, 160},
                                          colours.button_alt, "CLAIM (VIDEO)", fonts.gift_claim);
    claim.onClick.AddListener([self] {
        if (GiftPopup* screen = self.get()) screen->ClickReward();
    });
    screen_kit::VideoBadge(claim.object(), {560, 160});
    ButtonEffectLogic& close = MakeButton(*panel, "btn_close_gift", {380, 400}, {90, 90},
                                          colours.button_close, "X", fonts.close);
    CloseCross(close);
    close.onClick.AddListener([self] {
        if (GiftPopup* screen = self.get()) screen->Hide();
    });
    SceneObject& sparkle = RewardElement(root, "gift_par", {}, {10, 10});
    ParticleEffect& effect = sparkle.AddComponent<ParticleEffect>();
    effect.shape = ParticleShape::Coins;
    effect.color = colours.coin;
    gift.par = effect;
}

void BuildGift(SceneObject& canvas, UIController& controller, LevelControl& level) {
    SceneObject* panel = nullptr;
    SceneObject& root = ScreenRoot(canvas, "gift_popup", {860, 900}, panel);
    GiftPopup& gift = root.AddComponent<GiftPopup>();
    gift.main = *panel;
    // What the screen shows is built at its first opening (Popup::build_later).
    gift.build_later = [](Popup& popup) { GiftContents(static_cast<GiftPopup&>(popup)); };
    gift.losses_in_a_row = [] { return WinPopup::LossStreak(WinPopup::win_chains); };
    Ref<LevelControl> shop(level);
    gift.update_price = [shop] {
        if (LevelControl* l = shop.get()) l->UpdatePrice();
    };
    root.SetActive(false);
    controller.GiftPopup = gift;
    if (Level* scenery = level.levelobj.get()) scenery->gift_popup = gift;
}

}  // namespace

// Both screens are inactive when this returns. The gift is built second, so it is the later
// sibling on the canvas.
void BuildRewardScreens(SceneObject& canvas, UIController& controller, LevelControl& level) {
    BuildDaily(canvas, controller);
    BuildGift(canvas, controller, level);
}

}  // namespace mf
