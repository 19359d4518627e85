// Case mapping by Unicode's rules, including the mappings that change length.
#include "platform/linux/UnicodeCase.h"

#include <gtest/gtest.h>

namespace {

// Runs both mappings over a table of texts, from plain ASCII to letters whose mapping is longer
// than they are.
TEST(UnicodeCase, UpperAndLower)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* upper;
        const wchar_t* lower;
    };
    const Case cases[] = {
        {L"", L"", L""},
        {L"Zebtown 42!", L"ZEBTOWN 42!", L"zebtown 42!"},
        {L"\u00E9t\u00E9 \u00C0", L"\u00C9T\u00C9 \u00C0", L"\u00E9t\u00E9 \u00E0"},
        {L"stra\u00DFe", L"STRASSE", L"stra\u00DFe"},
        {L"\uFB01ne \uFB03", L"FINE FFI", L"\uFB01ne \uFB03"},
        {L"\u0434\u043E\u043C", L"\u0414\u041E\u041C", L"\u0434\u043E\u043C"},
        {L"\u0130stanbul", L"\u0130STANBUL", L"i\u0307stanbul"},
        // A capital sigma ending a word lowers to the final form.
        {L"\u039F\u0394\u039F\u03A3 \u03A3\u0391", L"\u039F\u0394\u039F\u03A3 \u03A3\u0391",
         L"\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1"},
        {L"\u03A3", L"\u03A3", L"\u03C3"},
        {L"\u0149", L"\u02BCN", L"\u0149"},
    };
    for (const Case& c : cases) {
        // Both mappings start from the original text, since one does not undo the other: the sharp
        // s becomes "SS", which would lower to "ss".
        EXPECT_EQ(qf::UnicodeCase::ToUpper(c.text), qf::String(c.upper)) << qf::String(c.text);
        EXPECT_EQ(qf::UnicodeCase::ToLower(c.text), qf::String(c.lower)) << qf::String(c.text);
    }
}

} // namespace
