#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "services/system_language.h"

namespace mf {

class World;

// English language names and the system languages they stand for. Nothing in the game reads
// the table; the push topics ask GetLanguage.
class LanguageDictionary {
public:
    static constexpr std::array<std::pair<std::string_view, SystemLanguage>, 15> diclanguageCode{{
        {"English", SystemLanguage::English},
        {"Vietnamese", SystemLanguage::Vietnamese},
        {"Chinese (Simplified)", SystemLanguage::ChineseSimplified},
        {"French", SystemLanguage::French},
        {"German", SystemLanguage::German},
        // The system knows no Hindi.
        {"Hindi", SystemLanguage::English},
        {"Indonesian", SystemLanguage::Indonesian},
        {"Italian", SystemLanguage::Italian},
        {"Japanese", SystemLanguage::Japanese},
        {"Korean", SystemLanguage::Korean},
        {"Portuguese", SystemLanguage::Portuguese},
        {"Russian", SystemLanguage::Russian},
        {"Spanish", SystemLanguage::Spanish},
        {"Thai", SystemLanguage::Thai},
        {"Turkish", SystemLanguage::Turkish},
    }};

    // The device's system language (its Device service's code); Unknown without a device.
    static SystemLanguage GetLanguage(const World& world);
};

}  // namespace mf
