/*
 * Maps a device's language code to a SystemLanguage by table lookup. The code is split into
 * lower-case subtags and the first one is looked up in kPrimary. Only Chinese goes further,
 * through ChineseVariant, which searches the remaining subtags for a script or a region. The
 * tables are constant and nothing is kept between calls.
 */
#include "services/system_language.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace mf {
namespace {

// One row of a lookup table. The code must be written in lower case, since it is compared exactly
// with subtags that have been lowered.
struct Subtag {
    std::string_view code;
    SystemLanguage language;
};

// Two-letter codes, and the retired ones devices still report (iw, in, sh).
constexpr std::array kPrimary{
    Subtag{"af", SystemLanguage::Afrikaans},     Subtag{"ar", SystemLanguage::Arabic},
    Subtag{"eu", SystemLanguage::Basque},        Subtag{"be", SystemLanguage::Belarusian},
    Subtag{"bg", SystemLanguage::Bulgarian},     Subtag{"ca", SystemLanguage::Catalan},
    Subtag{"zh", SystemLanguage::Chinese},       Subtag{"cs", SystemLanguage::Czech},
    Subtag{"da", SystemLanguage::Danish},        Subtag{"nl", SystemLanguage::Dutch},
    Subtag{"en", SystemLanguage::English},       Subtag{"et", SystemLanguage::Estonian},
    Subtag{"fo", SystemLanguage::Faroese},       Subtag{"fi", SystemLanguage::Finnish},
    Subtag{"fr", SystemLanguage::French},        Subtag{"de", SystemLanguage::German},
    Subtag{"el", SystemLanguage::Greek},         Subtag{"he", SystemLanguage::Hebrew},
    Subtag{"iw", SystemLanguage::Hebrew},        Subtag{"hu", SystemLanguage::Hungarian},
    Subtag{"is", SystemLanguage::Icelandic},     Subtag{"id", SystemLanguage::Indonesian},
    Subtag{"in", SystemLanguage::Indonesian},    Subtag{"it", SystemLanguage::Italian},
    Subtag{"ja", SystemLanguage::Japanese},      Subtag{"ko", SystemLanguage::Korean},
    Subtag{"lv", SystemLanguage::Latvian},       Subtag{"lt", SystemLanguage::Lithuanian},
    Subtag{"no", SystemLanguage::Norwegian},     Subtag{"nb", SystemLanguage::Norwegian},
    Subtag{"nn", SystemLanguage::Norwegian},     Subtag{"pl", SystemLanguage::Polish},
    Subtag{"pt", SystemLanguage::Portuguese},    Subtag{"ro", SystemLanguage::Romanian},
    Subtag{"ru", SystemLanguage::Russian},       Subtag{"sh", SystemLanguage::SerboCroatian},
    Subtag{"sr", SystemLanguage::SerboCroatian}, Subtag{"hr", SystemLanguage::SerboCroatian},
    Subtag{"bs", SystemLanguage::SerboCroatian}, Subtag{"sk", SystemLanguage::Slovak},
    Subtag{"sl", SystemLanguage::Slovenian},     Subtag{"es", SystemLanguage::Spanish},
    Subtag{"sv", SystemLanguage::Swedish},       Subtag{"th", SystemLanguage::Thai},
    Subtag{"tr", SystemLanguage::Turkish},       Subtag{"uk", SystemLanguage::Ukrainian},
    Subtag{"vi", SystemLanguage::Vietnamese},
};

constexpr std::array kChineseScripts{
    Subtag{"hans", SystemLanguage::ChineseSimplified},
    Subtag{"hant", SystemLanguage::ChineseTraditional},
};
// Consulted only when no subtag names a script.
constexpr std::array kChineseRegions{
    Subtag{"cn", SystemLanguage::ChineseSimplified},
    Subtag{"sg", SystemLanguage::ChineseSimplified},
    Subtag{"tw", SystemLanguage::ChineseTraditional},
    Subtag{"hk", SystemLanguage::ChineseTraditional},
    Subtag{"mo", SystemLanguage::ChineseTraditional},
};

// The subtags of a code, lower-cased; '_' separates as '-' does ("zh_TW").
std::vector<std::string> Subtags(std::string_view code) {
    // Starts with one empty part, so the result is never empty and callers may use front(). An
    // empty code gives one empty part, which matches no row.
    std::vector<std::string> parts(1);
    for (char c : code) {
        // A separator opens a new part and other characters extend the last one: "zh_TW" becomes
        // "zh" and "tw". The cast to unsigned char is needed because std::tolower is undefined for
        // negative values other than EOF.
        if (c == '-' || c == '_')
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return parts;
}

// Scans in order for a whole-subtag match, so "eng" does not match "en". The pointer refers into
// the caller's table; the tables here have static storage, so it stays valid.
template <std::size_t N>
const Subtag* FindIn(const std::array<Subtag, N>& table, std::string_view code) {
    for (const Subtag& row : table)
        if (row.code == code) return &row;
    return nullptr;
}

// Expects parts[0] to be the primary subtag and starts at 1. The two full passes make a script win
// wherever it stands: "zh-CN-Hant" is ChineseTraditional although "cn" comes first.
SystemLanguage ChineseVariant(const std::vector<std::string>& parts) {
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (const Subtag* script = FindIn(kChineseScripts, parts[i])) return script->language;
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (const Subtag* region = FindIn(kChineseRegions, parts[i])) return region->language;
    // Reached by a bare "zh" and by subtags neither table lists.
    return SystemLanguage::Chinese;
}

}  // namespace

SystemLanguage SystemLanguageFromCode(std::string_view code) {
    const std::vector<std::string> parts = Subtags(code);
    const Subtag* primary = FindIn(kPrimary, parts.front());
    if (primary == nullptr) return SystemLanguage::Unknown;
    // For the other languages the later subtags are ignored: "pt-BR" gives Portuguese from "pt"
    // alone.
    if (primary->language == SystemLanguage::Chinese) return ChineseVariant(parts);
    return primary->language;
}

}  // namespace mf
