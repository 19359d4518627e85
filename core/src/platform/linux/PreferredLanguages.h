// The user's preferred languages on Linux, from the locale environment.
#pragma once

#include "qf/String.h"

#include <vector>

namespace qf {

class PreferredLanguages {
public:
    // From LANGUAGE (a ":" list), else the first set of LC_ALL, LC_MESSAGES
    // and LANG. Each "ll_CC.encoding@modifier" gives "ll-CC" and then "ll";
    // "C" and "POSIX" name no language; each code comes once. Null means
    // not set.
    static std::vector<String> FromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                               const char* lang);
};

} // namespace qf
