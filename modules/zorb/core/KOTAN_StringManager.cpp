// The overlay's string table, read on first use.
#include "zorb/core/KOTAN_StringManager.h"

#include "qf/String.h"
#include "qf/scene2dnew/strings/StringTable.h"

namespace zorb {

KOTAN_StringManager::KOTAN_StringManager() = default;
KOTAN_StringManager::~KOTAN_StringManager() = default;

KOTAN_StringManager* KOTAN_StringManager::getSharedInstance()
{
    static KOTAN_StringManager s_Manager;
    return &s_Manager;
}

std::string KOTAN_StringManager::getStringWithKey(const std::string& key)
{
    if (!m_Table)
        m_Table = std::make_unique<qf::StringTable>(qf::CString(kTablePath));
    qf::String text;
    if (!m_Table->GetStringIfExists(key.c_str(), text))
        return {};
    const qf::CString narrow = qf::StringToCString(text);
    return std::string(narrow.data(), narrow.size());
}

void KOTAN_StringManager::resetLanguage()
{
    m_Table.reset();
}

} // namespace zorb
