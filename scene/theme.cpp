/*
 * Turns the theme's JSON text into a Theme, using tables that pair the name of each entry with the
 * member it fills. Theme::Parse opens the root object and passes it, with one shared reader, to a
 * function for each section; that function walks its table, has the reader check each number's
 * range and stores the result through the member pointer. The first entry refused ends the parse,
 * and the caller's theme changes only when all four sections have passed. A new value needs a
 * member in the struct, a row in its table and an entry in the file.
 */
#include "scene/theme.h"

#include "data/content_loader.h"
#include "platform/json_value.h"
#include "scene/number_reader.h"

namespace mf {
namespace {

using Range = NumberRange;
// The two numbers are the bounds, and the flag says whether the lower bound itself is refused: 0
// is a valid channel here, but not a valid font size below. The text is what the error says, so it
// must be changed together with the bounds.
constexpr Range kChannel{0, 1, false, "is outside [0, 1]"};
// A text of no size draws nothing; one taller than half the reference canvas cannot be read.
constexpr Range kFontSize{0, 960, true, "is outside (0, 960]"};
// The field is a pointer to a member, not to a value: it names a place in any Colours and is
// applied to a real one only in ReadColours. This lets one loop fill all the colours and keeps the
// table constant.
struct ColourEntry {
    std::string_view name;
    Color Theme::Colours::*field;
};
struct FontSizeEntry {
    std::string_view name;
    float Theme::FontSizes::*field;
};
// Unlike the other tables, this one has a range for each row, because an offset may be zero or
// negative while a cover or a bar may not.
struct SizeEntry {
    std::string_view name;
    Vec2 Theme::Sizes::*field;
    Range range;
};

// Every entry of the file, in its order: the file must give each one.
constexpr ColourEntry kColours[] = {
    {"dim", &Theme::Colours::dim},
    {"panel", &Theme::Colours::panel},
    {"end_panel", &Theme::Colours::end_panel},
    {"reward_panel", &Theme::Colours::reward_panel},
    {"row", &Theme::Colours::row},
    {"text", &Theme::Colours::text},
    {"caption_shadow", &Theme::Colours::caption_shadow},
    {"button_go", &Theme::Colours::button_go},
    {"button_bonus", &Theme::Colours::button_bonus},
    {"button_alt", &Theme::Colours::button_alt},
    {"button_disabled", &Theme::Colours::button_disabled},
    {"button_close", &Theme::Colours::button_close},
    {"button_later", &Theme::Colours::button_later},
    {"title", &Theme::Colours::title},
    {"defeat_title", &Theme::Colours::defeat_title},
    {"coin", &Theme::Colours::coin},
    {"reward_amount", &Theme::Colours::reward_amount},
    {"coin_plate", &Theme::Colours::coin_plate},
    {"track", &Theme::Colours::track},
    {"toast", &Theme::Colours::toast},
    {"toast_success", &Theme::Colours::toast_success},
    {"toast_fail", &Theme::Colours::toast_fail},
    {"bonus_pointer", &Theme::Colours::bonus_pointer},
    {"bonus_zone_outer", &Theme::Colours::bonus_zone_outer},
    {"bonus_zone_inner", &Theme::Colours::bonus_zone_inner},
    {"bonus_zone_middle", &Theme::Colours::bonus_zone_middle},
    {"day", &Theme::Colours::day},
    {"day_today", &Theme::Colours::day_today},
    {"damage", &Theme::Colours::damage},
    {"health", &Theme::Colours::health},
    {"enemy", &Theme::Colours::enemy},
    {"enemy_icon_back", &Theme::Colours::enemy_icon_back},
    {"model_stage", &Theme::Colours::model_stage},
    {"silhouette", &Theme::Colours::silhouette},
    {"animal", &Theme::Colours::animal},
    {"human", &Theme::Colours::human},
    {"lock", &Theme::Colours::lock},
    {"lock_text", &Theme::Colours::lock_text},
    {"tab_off", &Theme::Colours::tab_off},
    {"star_off", &Theme::Colours::star_off},
    {"star_on", &Theme::Colours::star_on},
    {"hint", &Theme::Colours::hint},
    {"switch_base", &Theme::Colours::switch_base},
    {"switch_on", &Theme::Colours::switch_on},
    {"switch_off", &Theme::Colours::switch_off},
    {"level_check", &Theme::Colours::level_check},
    {"level_check_current", &Theme::Colours::level_check_current},
    {"map_flag", &Theme::Colours::map_flag},
    {"tier_4_icon", &Theme::Colours::tier_4_icon},
    {"tier_7_icon", &Theme::Colours::tier_7_icon},
    {"splash_background", &Theme::Colours::splash_background},
    {"splash_title", &Theme::Colours::splash_title},
    {"loading_plate", &Theme::Colours::loading_plate},
    {"tutorial_dim", &Theme::Colours::tutorial_dim},
    {"hand_skin", &Theme::Colours::hand_skin},
    {"hand_cuff", &Theme::Colours::hand_cuff},
    {"button_frame", &Theme::Colours::button_frame},
    {"panel_frame", &Theme::Colours::panel_frame},
    {"title_band", &Theme::Colours::title_band},
    {"coin_rim", &Theme::Colours::coin_rim},
    {"coin_shade", &Theme::Colours::coin_shade},
    {"icon", &Theme::Colours::icon},
    {"icon_outline", &Theme::Colours::icon_outline},
    {"check", &Theme::Colours::check},
    {"claimed", &Theme::Colours::claimed},
    {"video_badge", &Theme::Colours::video_badge},
};
// Some names here, such as toast, hint and splash_title, are also in kColours. They do not clash,
// since each table is looked up in its own section of the file. The order of the rows decides
// which of several bad entries is reported.
constexpr FontSizeEntry kFontSizes[] = {
    {"button_label", &Theme::FontSizes::button_label},
    {"level_caption", &Theme::FontSizes::level_caption},
    {"shop_label", &Theme::FontSizes::shop_label},
    {"price", &Theme::FontSizes::price},
    {"need_coins", &Theme::FontSizes::need_coins},
    {"bonus_price", &Theme::FontSizes::bonus_price},
    {"bonus_tier", &Theme::FontSizes::bonus_tier},
    {"battle_button", &Theme::FontSizes::battle_button},
    {"fight", &Theme::FontSizes::fight},
    {"offer", &Theme::FontSizes::offer},
    {"notice", &Theme::FontSizes::notice},
    {"enemy_tier", &Theme::FontSizes::enemy_tier},
    {"next_map", &Theme::FontSizes::next_map},
    {"coins", &Theme::FontSizes::coins},
    {"coin_digits", &Theme::FontSizes::coin_digits},
    {"toast", &Theme::FontSizes::toast},
    {"outcome", &Theme::FontSizes::outcome},
    {"coin_amount", &Theme::FontSizes::coin_amount},
    {"big_bonus", &Theme::FontSizes::big_bonus},
    {"bonus_zone", &Theme::FontSizes::bonus_zone},
    {"bonus_label", &Theme::FontSizes::bonus_label},
    {"bonus_amount", &Theme::FontSizes::bonus_amount},
    {"end_button", &Theme::FontSizes::end_button},
    {"next_arrow", &Theme::FontSizes::next_arrow},
    {"daily_title", &Theme::FontSizes::daily_title},
    {"day_button", &Theme::FontSizes::day_button},
    {"day_caption", &Theme::FontSizes::day_caption},
    {"day_amount", &Theme::FontSizes::day_amount},
    {"claim", &Theme::FontSizes::claim},
    {"claim_video", &Theme::FontSizes::claim_video},
    {"close", &Theme::FontSizes::close},
    {"gift_title", &Theme::FontSizes::gift_title},
    {"gift_claim", &Theme::FontSizes::gift_claim},
    {"screen_title", &Theme::FontSizes::screen_title},
    {"tier_kind", &Theme::FontSizes::tier_kind},
    {"stat_label", &Theme::FontSizes::stat_label},
    {"stat_value", &Theme::FontSizes::stat_value},
    {"table_head", &Theme::FontSizes::table_head},
    {"table_badge", &Theme::FontSizes::table_badge},
    {"table_value", &Theme::FontSizes::table_value},
    {"table_lock", &Theme::FontSizes::table_lock},
    {"map_name", &Theme::FontSizes::map_name},
    {"rate_ask", &Theme::FontSizes::rate_ask},
    {"star_number", &Theme::FontSizes::star_number},
    {"hint", &Theme::FontSizes::hint},
    {"setting_label", &Theme::FontSizes::setting_label},
    {"switch_state", &Theme::FontSizes::switch_state},
    {"settings_button", &Theme::FontSizes::settings_button},
    {"splash_title", &Theme::FontSizes::splash_title},
    {"splash_tagline", &Theme::FontSizes::splash_tagline},
    {"loading", &Theme::FontSizes::loading},
};
constexpr SizeEntry kSizes[] = {
    // A cover or a bar of no extent hides nothing and cannot be touched.
    {"caption_shadow_offset", &Theme::Sizes::caption_shadow_offset, kAnyFloat},
    {"screen_cover", &Theme::Sizes::screen_cover, kPositiveFloat},
    {"tutorial_cover", &Theme::Sizes::tutorial_cover, kPositiveFloat},
    {"bonus_bar", &Theme::Sizes::bonus_bar, kPositiveFloat},
};

// Without a range of its own: all rows are read with kMeasure, and the one value that needs a
// tighter limit, button_shade, is checked again in ReadLook.
struct LookEntry {
    std::string_view name;
    float Theme::Look::*field;
};
// A measure past a fifth of the reference canvas's width is no frame or corner any more.
constexpr Range kMeasure{0, 216, false, "is outside [0, 216]"};
// The values are lengths on the reference canvas, except button_shade, which is a factor. Zero is
// allowed, so a theme can do without a frame, a lip or rounded corners.
constexpr LookEntry kLook[] = {
    {"button_radius", &Theme::Look::button_radius},
    {"button_outline", &Theme::Look::button_outline},
    {"button_lip", &Theme::Look::button_lip},
    {"button_shade", &Theme::Look::button_shade},
    {"panel_radius", &Theme::Look::panel_radius},
    {"panel_outline", &Theme::Look::panel_outline},
    {"title_band_height", &Theme::Look::title_band_height},
    {"row_radius", &Theme::Look::row_radius},
    {"icon_outline", &Theme::Look::icon_outline},
    {"button_icon", &Theme::Look::button_icon},
    {"coin_icon", &Theme::Look::coin_icon},
    {"badge_icon", &Theme::Look::badge_icon},
};

using Reader = NumberReader;

// Fills the colours one by one in the table's order. On a failure the colours before the bad one
// are already written, which does no harm because Parse passes in a copy that it then drops.
bool ReadColours(Reader& read, const JsonValue& root, Theme::Colours& colours) {
    const JsonValue* section = read.Section(root, "colours", "colours");
    if (!section) return false;
    for (const ColourEntry& entry : kColours) {
        // Read into plain numbers first, so a colour is stored only after all four of its channels
        // have passed.
        float v[4];
        if (!read.Numbers(section->Find(entry.name), "colours." + std::string(entry.name), 4,
                          kChannel, v))
            return false;
        // The file gives red, green, blue and alpha in that order, each from 0 to 1: [0, 0, 0,
        // 0.6] is a black that lets 40% of what is behind it show through.
        colours.*entry.field = {v[0], v[1], v[2], v[3]};
    }
    return true;
}

// A font size is a single number, so the reader writes it straight into the member. A size of 960
// passes, while 0 and 961 are refused.
bool ReadFontSizes(Reader& read, const JsonValue& root, Theme::FontSizes& sizes) {
    const JsonValue* section = read.Section(root, "font_sizes", "font sizes");
    if (!section) return false;
    for (const FontSizeEntry& entry : kFontSizes)
        if (!read.Number(section->Find(entry.name), "font_sizes." + std::string(entry.name),
                         kFontSize, sizes.*entry.field))
            return false;
    return true;
}

bool ReadSizes(Reader& read, const JsonValue& root, Theme::Sizes& sizes) {
    const JsonValue* section = read.Section(root, "sizes", "sizes");
    if (!section) return false;
    for (const SizeEntry& entry : kSizes) {
        float v[2];
        // The row's range holds for both numbers: a screen_cover of [1080, 0] is refused for its
        // height, while a caption_shadow_offset of [0, -4] passes.
        if (!read.Numbers(section->Find(entry.name), "sizes." + std::string(entry.name), 2,
                          entry.range, v))
            return false;
        sizes.*entry.field = {v[0], v[1]};
    }
    return true;
}

bool ReadLook(Reader& read, const JsonValue& root, Theme::Look& look) {
    const JsonValue* section = read.Section(root, "look", "look");
    if (!section) return false;
    for (const LookEntry& entry : kLook)
        if (!read.Number(section->Find(entry.name), "look." + std::string(entry.name), kMeasure,
                         look.*entry.field))
            return false;
    // The shade is a share of the colour.
    if (look.button_shade > 1) return read.Fail("look.button_shade", kChannel.outside);
    return true;
}

}  // namespace

// Works on text that has already been read; `file` serves to name the source in messages.
// SceneContent::Load passes the full path, so an error points to the theme.json it came from.
bool Theme::Parse(std::string_view text, std::string_view file, Theme& theme, std::string& error) {
    // Must live until the last section is read, because the readers work on pointers to values
    // inside it.
    JsonValue root;
    if (!ContentLoader::ParseObject(text, file, root, error)) return false;
    // Holds the caller's `error`, so a refusal in any section puts its message there and Parse
    // only has to return false.
    Reader read(file, error);
    // Read into a copy: a bad file leaves the theme as it was.
    Theme parsed;
    // The && stops at the first section that fails, so a file with several mistakes shows them one
    // at a time: a bad colour is reported before a bad font size, and the latter only once the
    // colour is right.
    const bool ok = ReadColours(read, root, parsed.colours) &&
                    ReadFontSizes(read, root, parsed.font_sizes) &&
                    ReadSizes(read, root, parsed.sizes) && ReadLook(read, root, parsed.look);
    if (ok) theme = parsed;
    return ok;
}

}  // namespace mf
