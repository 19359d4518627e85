// Language codes from the locale environment.
#include "platform/linux/PreferredLanguages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a table of environment values against the codes expected from them. The values are passed
// as arguments, so the real environment of the process plays no part.
TEST(PreferredLanguages, FromTheLocaleEnvironment)
{
    using Codes = std::vector<qf::String>;
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Codes expected;
    };
    // In "en_GB:en_US:en" the first name already adds "en", which therefore stands before "en-US".
    // In "::_XX:es_:ca_ES@valencia" the empty parts and "_XX" have no language and are skipped.
    const Case cases[] = {
        {"fr_CA.UTF-8@euro:de", "en_US.UTF-8", nullptr, nullptr, {L"fr-CA", L"fr", L"de"}},
        {"en_GB:en_US:en", nullptr, nullptr, nullptr, {L"en-GB", L"en", L"en-US"}}, // each code once
        {"pt_BR", nullptr, nullptr, nullptr, {L"pt-BR", L"pt"}},
        {"", "de_AT.ISO-8859-1", "fr_FR", "it_IT", {L"de-AT", L"de"}},   // an empty list falls through
        {"C:POSIX", nullptr, "sv_SE.UTF-8", nullptr, {L"sv-SE", L"sv"}}, // so does one without languages
        {nullptr, nullptr, "ja_JP.eucJP", "it_IT", {L"ja-JP", L"ja"}},
        {nullptr, "", "", "nl_BE@euro", {L"nl-BE", L"nl"}},
        {nullptr, "C.UTF-8", nullptr, "it_IT", {}}, // the first one set decides, even when it is "C"
        {nullptr, nullptr, nullptr, "POSIX", {}},
        {nullptr, nullptr, nullptr, "es", {L"es"}},
        {"::_XX:es_:ca_ES@valencia", nullptr, nullptr, nullptr, {L"es", L"ca-ES", L"ca"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A mismatch prints the four inputs, with "-" for null to tell it from an empty string.
        EXPECT_EQ(qf::PreferredLanguages::FromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

} // namespace
