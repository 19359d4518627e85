// The string helper's number reading.
#include "ui/StringHelper.h"

#include <cstdint>

namespace qf::app {

StringHelper& StringHelper::GetInstance()
{
    static StringHelper s_StringHelper;
    return s_StringHelper;
}

bool StringHelper::TryStringToInt(const char* text, int& out)
{
    if (!text)
        return false;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == '\0')
        return false;
    int64_t value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        // Past the range already: more digits cannot bring it back.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

} // namespace qf::app
