/*
 * Checks how a language tag is worked out from four locale strings handed in as plain arguments,
 * so no case has to touch the process environment, and what a scripted device answers before and
 * after a test sets its values.
 */
#include "engine/system_device.h"

#include <gtest/gtest.h>

#include "engine/scripted_device.h"

namespace mf {
namespace {

TEST(SystemDevice, TheLanguageIsTheFirstVariableThatNamesOne) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* tag;
    };
    // Each row holds the four inputs in argument order, then the tag expected. What follows a dot
    // or an at sign is dropped, the underscore becomes a hyphen and the case is evened out:
    // "EN_us.utf8" loses ".utf8" and comes out as "en-US". Null and empty both count as unset.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {nullptr, nullptr, nullptr, "pt_BR", "pt-BR"},
        {nullptr, nullptr, nullptr, "fr", "fr"},
        {nullptr, nullptr, nullptr, "sr_RS@latin", "sr-RS"},
        {nullptr, nullptr, nullptr, "ca_ES.UTF-8@valencia", "ca-ES"},
        {nullptr, nullptr, nullptr, "es_419", "es-419"},
        {nullptr, nullptr, nullptr, "EN_us.utf8", "en-US"},
        {nullptr, nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {"", "", "", "", "en"},
        // Earlier variables win, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
        {"ja_JP", "de_DE", "fr_FR", "it_IT", "ja-JP"},
        {nullptr, "de_DE", "fr_FR", "it_IT", "de-DE"},
        {"", "", "fr_FR.UTF-8", "it_IT", "fr-FR"},
        // LANGUAGE lists choices: the first counts.
        {"nl_BE:nl:en", nullptr, nullptr, "de_DE", "nl-BE"},
        // A value that names no language is passed over.
        {"1234", "de_DE!", nullptr, "ko_KR.UTF-8", "ko-KR"},
        {nullptr, nullptr, nullptr, "x", "en"},
        {nullptr, nullptr, nullptr, "de_", "en"},
        {nullptr, nullptr, nullptr, "_DE", "en"},
    };
    for (const Case& c : cases) {
        // A std::string can't be built from a null pointer, so a dash stands in for null; an empty
        // value prints as nothing, which keeps the two apart in a failure message.
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " +
                     (c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(SystemDevice::LanguageFrom(c.language, c.lc_all, c.lc_messages, c.lang), c.tag);
    }
}

TEST(ScriptedDevice, AnswersAsTheRealDesktopWouldUntilToldOtherwise) {
    ScriptedDevice device;
    EXPECT_TRUE(device.network_reachable());
    EXPECT_EQ(device.language(), "en");
    EXPECT_EQ(device.platform(), "Linux");
    // Compared with a real SystemDevice and not with a literal, so the two can't drift apart
    // unnoticed.
    EXPECT_EQ(device.application_id(), SystemDevice().application_id());
    device.set_network_reachable(false);
    device.set_language("pt-BR");
    EXPECT_FALSE(device.network_reachable());
    EXPECT_EQ(device.language(), "pt-BR");
}

}  // namespace
}  // namespace mf
