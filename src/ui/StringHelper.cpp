// The string helper's tables, look-ups and number reading.
#include "ui/StringHelper.h"

#include <cstdint>

namespace qf::app {

namespace {

TextManager EngineTextManagerCopy()
{
    const TextManager* engine = TextManager::GetInstance();
    return engine ? *engine : TextManager();
}

} // namespace

StringHelper::StringHelper() : TextManager(EngineTextManagerCopy())
{
    LoadStringTable(kHeaderTablePath);
    LoadStringTable(kMainTablePath);
}

StringHelper& StringHelper::GetInstance()
{
    static StringHelper s_StringHelper;
    return s_StringHelper;
}

bool StringHelper::GetStringIfExists(const Symbol& id, String& out) const
{
    return TextManager::GetStringIfExists(id.GetSymbol(), out);
}

String StringHelper::GetLocalizedString(const Symbol& id) const
{
    return GetString(id.GetSymbol());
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
