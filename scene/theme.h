#pragma once

#include <string>
#include <string_view>

#include "platform/math.h"

namespace mf {

// The interface's look (content/theme.json): colours named after what they colour, the font
// size of each kind of text and the sizes the screens share. Every screen builder reads it
// instead of constants of its own. Where two screens show one role in different shades today,
// each keeps an entry of its own.
struct Theme {
    struct Colours {
        // Behind a modal screen, and its panels: the progress and settings screens', the end
        // screen's and the reward screens'.
        Color dim, panel, end_panel, reward_panel, row;
        Color text, caption_shadow;
        // Buttons: going on (next, claim, buy, fight, OK), the bonus, the other choice (video
        // offers, try again), a purchase the coins do not cover, the reward screens' close
        // and the rating prompt's "later".
        Color button_go, button_bonus, button_alt, button_disabled, button_close, button_later;
        Color title, defeat_title;
        Color coin, reward_amount, coin_plate, track, toast, toast_success, toast_fail;
        Color bonus_pointer, bonus_zone_outer, bonus_zone_inner, bonus_zone_middle;
        Color day, day_today;
        Color damage, health, enemy, animal, human, lock, lock_text, tab_off;
        // Under a unit's turning model (the strip's enemies, the new-unit card, the gift), and
        // a tier not yet reached drawn as a dark shape.
        Color enemy_icon_back, model_stage, silhouette;
        Color star_off, star_on, hint;
        Color switch_base, switch_on, switch_off;
        Color level_check, level_check_current, map_flag, tier_4_icon, tier_7_icon;
        Color splash_background, splash_title, loading_plate;
        Color tutorial_dim, hand_skin, hand_cuff;
        // The look of made things: the dark frame and lip of buttons, panels' frames and
        // title bands, the coin's rim and lower face, icons drawn over buttons and plates and
        // their outline, the check of a done thing, and the veil over a claimed one.
        Color button_frame, panel_frame, title_band, coin_rim, coin_shade, icon, icon_outline,
            check, claimed, video_badge;
    };
    // In reference pixels of the 1080 x 1920 canvas.
    struct FontSizes {
        float button_label;
        // The level's interface.
        float level_caption, shop_label, price, need_coins, bonus_price, bonus_tier, battle_button,
            fight, offer, notice, enemy_tier, next_map, coins, coin_digits, toast;
        // The end screen.
        float outcome, coin_amount, big_bonus, bonus_zone, bonus_label, bonus_amount, end_button,
            next_arrow;
        // The daily reward and the gift.
        float daily_title, day_button, day_caption, day_amount, claim, claim_video, close,
            gift_title, gift_claim;
        // The progress screens and the rating prompt.
        float screen_title, tier_kind, stat_label, stat_value, table_head, table_badge, table_value,
            table_lock, map_name, rate_ask, star_number, hint;
        // The settings screen.
        float setting_label, switch_state, settings_button;
        // The splash and its loader.
        float splash_title, splash_tagline, loading;
    };
    struct Sizes {
        // Where a caption's shadow falls from it.
        Vec2 caption_shadow_offset;
        // The dim of a modal screen and of the tutorial: past every edge of any screen.
        Vec2 screen_cover, tutorial_cover;
        Vec2 bonus_bar;
    };

    // The shapes' measures, in reference pixels except the shade, which is how much of its
    // colour a button keeps at its bottom.
    struct Look {
        float button_radius, button_outline, button_lip, button_shade;
        float panel_radius, panel_outline, title_band_height, row_radius;
        float icon_outline, button_icon, coin_icon, badge_icon;
    };

    Colours colours{};
    Look look{};
    FontSizes font_sizes{};
    Sizes sizes{};

    // Reads and checks the file's text: every entry present, colour channels in [0, 1], font
    // sizes and the covers above 0. `file` names it in the message of a failure, which leaves
    // `theme` as it was.
    static bool Parse(std::string_view text, std::string_view file, Theme& theme,
                      std::string& error);
};

}  // namespace mf
