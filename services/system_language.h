#pragma once

#include <string_view>

namespace mf {

// The languages a device can report, as the topic table and the language dictionary name them.
// Unknown is the undetermined value: a code the game cannot place, or none at all.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown,
};

// The language of a device code ("en", "pt-BR", "zh-Hant", "de_DE"): the primary subtag
// decides, case aside. Chinese alone is Chinese; with a simplified script or region (Hans, CN,
// SG) ChineseSimplified, with a traditional one (Hant, TW, HK, MO) ChineseTraditional, the
// script before the region. Empty, "und" and codes of no language listed are Unknown.
SystemLanguage SystemLanguageFromCode(std::string_view code);

}  // namespace mf
