// Turning locale names into language codes.
#include "platform/linux/PreferredLanguages.h"

#include <algorithm>

namespace qf {

namespace {

// Adds the codes of one locale name such as "fr_CA.UTF-8@euro".
void AddLocale(const CString& name, std::vector<String>& codes)
{
    // Turns locale settings into language codes, most preferred first. FromEnvironment sends the
    // LANGUAGE list through FromList and turns to the single variables only if that gave no code.
    // Both ways end in AddLocale, which appends to the caller's vector, so duplicates are caught
    // across a whole list.
    CString bare = name.substr(0, name.find_first_of(".@"));
    if (bare.empty() || bare == "C" || bare == "POSIX")
        return;
    size_t underscore = bare.find('_');
    CString language = bare.substr(0, underscore);
    if (language.empty())
        return;
    auto add = [&codes](const CString& code) {
        String wide = StringFromCString(code);
        if (std::find(codes.begin(), codes.end(), wide) == codes.end())
            codes.push_back(wide);
    };
    // "es_" has nothing after the underscore and gives just "es".
    if (underscore != CString::npos && underscore + 1 < bare.size())
        add(language + "-" + bare.substr(underscore + 1));
    add(language);
}

std::vector<String> FromList(const char* list)
{
    std::vector<String> codes;
    if (!list)
        return codes;
    CString text = list;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        // Empty parts, as in "::", are passed on too and add nothing.
        AddLocale(text.substr(start, colon == CString::npos ? CString::npos : colon - start), codes);
        if (colon == CString::npos)
            break;
        start = colon + 1;
    }
    return codes;
}

} // namespace

std::vector<String> PreferredLanguages::FromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                                        const char* lang)
{
    std::vector<String> codes = FromList(language);
    // Tests the codes and not the text, so "C:POSIX" falls through like an unset list.
    if (!codes.empty())
        return codes;
    for (const char* single : {lcAll, lcMessages, lang}) {
        if (single && *single) {
            // The first one set decides, as for the C library.
            CString text = single;
            AddLocale(text, codes);
            // Returns even without a code: "C.UTF-8" in lcAll gives an empty result and lang is
            // not read.
            return codes;
        }
    }
    return codes;
}

} // namespace qf
