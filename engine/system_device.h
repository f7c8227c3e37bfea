#pragma once

#include <string>
#include <string_view>

#include "platform/device.h"

namespace mf {

// The device the desktop build runs on.
//  - A network counts as reachable while some interface other than loopback is up and
//    running with an IPv4 or IPv6 address: asked of the kernel, nothing sent anywhere.
//  - The language is the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG
//    that names one, as a tag: "de_DE.UTF-8" is "de-DE", "pt_BR" is "pt-BR", "fr" is "fr";
//    the codeset and any "@modifier" are dropped. "C" and "POSIX" (with or without a
//    codeset) are "en", and so is an environment that names none.
//  - The platform is "Linux"; the application id is the build's MF_APPLICATION_ID.
class SystemDevice final : public Device {
public:
    bool network_reachable() const override;
    std::string language() const override;
    std::string platform() const override { return "Linux"; }
    std::string application_id() const override { return BuildApplicationId(); }

    // The application id the build was configured with ("com.mergefield.game" by default).
    static std::string BuildApplicationId();
    // The language these variables name (nullptr for one that is not set), by the rule above.
    static std::string LanguageFrom(const char* language, const char* lc_all,
                                    const char* lc_messages, const char* lang);
    // One locale name as a tag; empty when it names no language ("", "de_DE!", "1234").
    static std::string TagOfLocale(std::string_view locale);
};

}  // namespace mf
