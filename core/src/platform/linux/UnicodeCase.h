// Case mapping of wide text by Unicode's rules: the C library's per-character
// tables of a UTF-8 locale, plus the mappings that change the length of the
// text and the Greek final sigma.
#pragma once

#include "qf/String.h"

namespace qf {

class UnicodeCase {
public:
    static String ToLower(const String& text);
    static String ToUpper(const String& text);
};

} // namespace qf
