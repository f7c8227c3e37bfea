/*
 * Answers what the game asks about its surroundings: whether a network is up, which language to
 * use and which application id was built in. The network check goes to the browser in an
 * Emscripten build and to the kernel's interface list elsewhere. For the language, LanguageFrom
 * tries the environment's locale names in turn and TagOfLocale turns each into a tag, an empty tag
 * meaning that the next name is tried.
 */
#include "engine/system_device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include <cctype>
#include <cstdlib>

#ifndef MF_APPLICATION_ID
#define MF_APPLICATION_ID "com.mergefield.game"
#endif

namespace mf {
namespace {

bool AllLetters(std::string_view text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

bool AllLettersOrDigits(std::string_view text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Cased(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, mf_browser_online, (), {
    return navigator.onLine ? 1 : 0;
});
// clang-format on

// The page cannot list interfaces; the browser knows whether it is online.
bool SystemDevice::network_reachable() const {
    return mf_browser_online() != 0;
}
#else
bool SystemDevice::network_reachable() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* at = list; at != nullptr && !found; at = at->ifa_next) {
        // An interface without an address is listed with a null pointer here, so this test must
        // come before the family is read.
        if (at->ifa_addr == nullptr) continue;
        const int family = at->ifa_addr->sa_family;
        const unsigned flags = at->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}
#endif

std::string SystemDevice::language() const {
    return LanguageFrom(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"));
}

std::string SystemDevice::BuildApplicationId() {
    return MF_APPLICATION_ID;
}

std::string SystemDevice::LanguageFrom(const char* language, const char* lc_all,
                                       const char* lc_messages, const char* lang) {
    std::string_view first_choice = language != nullptr ? language : "";
    // LANGUAGE is a list of choices in order of preference: "de_DE:en".
    first_choice = first_choice.substr(0, first_choice.find(':'));
    // A name that yields no tag is passed over: with the others unset, LANG=fr_CA gives fr-CA,
    // while a C in an earlier variable settles on en at once.
    for (std::string_view locale :
         {first_choice, std::string_view(lc_all ? lc_all : ""),
          std::string_view(lc_messages ? lc_messages : ""), std::string_view(lang ? lang : "")}) {
        std::string tag = TagOfLocale(locale);
        if (!tag.empty()) return tag;
    }
    return "en";
}

std::string SystemDevice::TagOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find('@'));
    locale = locale.substr(0, locale.find('.'));
    // Tested after the codeset is cut, so C.UTF-8 lands here too; its one letter would fail the
    // length test below.
    if (locale == "C" || locale == "POSIX") return "en";
    const std::size_t underscore = locale.find('_');
    const std::string_view language = locale.substr(0, underscore);
    if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) return {};
    std::string tag = Cased(language, false);
    if (underscore == std::string_view::npos) return tag;
    const std::string_view territory = locale.substr(underscore + 1);
    // Digits are let through for area codes such as es_419, which becomes es-419. A bad territory
    // rejects the whole name instead of leaving the bare language.
    if (territory.size() < 2 || territory.size() > 3 || !AllLettersOrDigits(territory)) return {};
    return tag + "-" + Cased(territory, true);
}

}  // namespace mf
