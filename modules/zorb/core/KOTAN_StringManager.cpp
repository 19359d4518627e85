// The overlay's string table, read on first use.
#include "zorb/core/KOTAN_StringManager.h"

#include "qf/String.h"
#include "qf/scene2dnew/strings/StringTable.h"

namespace zorb {

KOTAN_StringManager::KOTAN_StringManager() = default;
KOTAN_StringManager::~KOTAN_StringManager() = default;

// The table holder is built at the first call and shared by every later one, so a language reset
// made through it reaches all who use it.
KOTAN_StringManager* KOTAN_StringManager::getSharedInstance()
{
    static KOTAN_StringManager s_Manager;
    return &s_Manager;
}

std::string KOTAN_StringManager::getStringWithKey(const std::string& key)
{
    // The table is built once and kept; a key it lacks does not cause another read.
    if (!m_Table)
        m_Table = std::make_unique<qf::StringTable>(qf::CString(kTablePath));
    qf::String text;
    if (!m_Table->GetStringIfExists(key.c_str(), text))
        return {};
    const qf::CString narrow = qf::StringToCString(text);
    return std::string(narrow.data(), narrow.size());
}

// Maps the numbers listed here to text ids. The fallback is an empty string and not null, because
// the numbered look-up reads the first character of the result without a null check.
const char* KOTAN_StringManager::stringIdOfKey(int key)
{
    switch (key) {
    case 60: return "KOTAN_NEWS_DISMISS_STR";
    case 78: return "KOTAN_ERROR_ERROR_TITLE_STR";
    case 98: return "KOTAN_NEWS_FRIEND_REQUEST_BODY_STR";
    case 346: return "KOTAN_STRING_TODAY_WITH_DATE_STR";
    case 347: return "KOTAN_STRING_ONE_DAY_AGO_STR";
    case 348: return "KOTAN_STRING_DAYS_AGO_STR";
    case 349: return "KOTAN_STRING_ONE_WEEK_AGO_STR";
    case 350: return "KOTAN_STRING_WEEKS_AGO_STR";
    case 351: return "KOTAN_STRING_ONE_MONTH_AGO_STR";
    case 368: return "KOTAN_STRING_MONTHS_AGO_STR";
    case 422: return "KOTAN_ERROR_AUTO_LOGIN_STR";
    default: return "";
    }
}

std::string KOTAN_StringManager::getStringWithKey(int key)
{
    // A number without an id, such as 61, stops here and does not cause the table to be loaded.
    const char* id = stringIdOfKey(key);
    return *id ? getStringWithKey(std::string(id)) : std::string();
}

std::string KOTAN_StringManager::getStringWithKeyAndData(int key, const std::string& placeholder,
                                                         const std::optional<std::string>& value)
{
    std::string text = getStringWithKey(key);
    // An empty placeholder would match at every position, and the loop below would never end.
    if (placeholder.empty())
        return text;
    const std::string replacement = value.value_or(std::string());
    // The search goes on behind the inserted text, so a value that itself contains the placeholder
    // is not expanded again. With "%d of %d", placeholder "%d" and value "3", the first match is
    // at 0, the next search starts at 1, and the result is "3 of 3".
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size()))
        text.replace(at, placeholder.size(), replacement);
    return text;
}

void KOTAN_StringManager::resetLanguage()
{
    m_Table.reset();
}

} // namespace zorb
