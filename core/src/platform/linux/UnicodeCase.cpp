// Unicode case mapping over the C library's UTF-8 locale tables.
#include "platform/linux/UnicodeCase.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace qf {

namespace {

// A locale whose character tables know all of Unicode, made once; null when
// the C library has none (then only ASCII changes case).
locale_t UnicodeLocale()
{
    static locale_t s_Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return s_Locale;
}

wchar_t Lower(wchar_t c)
{
    locale_t locale = UnicodeLocale();
    return static_cast<wchar_t>(locale ? towlower_l(static_cast<wint_t>(c), locale) : towlower(static_cast<wint_t>(c)));
}

wchar_t Upper(wchar_t c)
{
    locale_t locale = UnicodeLocale();
    return static_cast<wchar_t>(locale ? towupper_l(static_cast<wint_t>(c), locale) : towupper(static_cast<wint_t>(c)));
}

bool IsCased(wchar_t c)
{
    return Lower(c) != c || Upper(c) != c;
}

struct Expansion {
    wchar_t from;
    const wchar_t* to;
};

// The upper-case mappings that take more than one character.
const Expansion kUpperExpansions[] = {
    {0x00DF, L"SS"},
    {0x0149, L"\x02BCN"},
    {0x01F0, L"J\x030C"},
    {0x0390, L"\x0399\x0308\x0301"},
    {0x03B0, L"\x03A5\x0308\x0301"},
    {0x0587, L"\x0535\x0552"},
    {0x1E96, L"H\x0331"},
    {0x1E97, L"T\x0308"},
    {0x1E98, L"W\x030A"},
    {0x1E99, L"Y\x030A"},
    {0x1E9A, L"A\x02BE"},
    {0xFB00, L"FF"},
    {0xFB01, L"FI"},
    {0xFB02, L"FL"},
    {0xFB03, L"FFI"},
    {0xFB04, L"FFL"},
    {0xFB05, L"ST"},
    {0xFB06, L"ST"},
    {0xFB13, L"\x0544\x0546"},
    {0xFB14, L"\x0544\x0535"},
    {0xFB15, L"\x0544\x053B"},
    {0xFB16, L"\x054E\x0546"},
    {0xFB17, L"\x0544\x053D"},
};

const wchar_t* FindUpperExpansion(wchar_t c)
{
    for (const Expansion& expansion : kUpperExpansions) {
        if (expansion.from == c)
            return expansion.to;
    }
    return nullptr;
}

constexpr wchar_t kCapitalSigma = 0x03A3;
constexpr wchar_t kFinalSigma = 0x03C2;
constexpr wchar_t kCapitalIWithDot = 0x0130;

// A capital sigma ends a word when a cased letter comes before it and none
// follows it.
bool EndsWord(const String& text, size_t index)
{
    bool before = index > 0 && IsCased(text[index - 1]);
    bool after = index + 1 < text.size() && IsCased(text[index + 1]);
    return before && !after;
}

} // namespace

String UnicodeCase::ToLower(const String& text)
{
    String result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == kCapitalIWithDot)
            result += L"i\x0307";
        else if (c == kCapitalSigma && EndsWord(text, i))
            result += kFinalSigma;
        else
            result += Lower(c);
    }
    return result;
}

String UnicodeCase::ToUpper(const String& text)
{
    String result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (const wchar_t* expansion = FindUpperExpansion(c))
            result += expansion;
        else
            result += Upper(c);
    }
    return result;
}

} // namespace qf
