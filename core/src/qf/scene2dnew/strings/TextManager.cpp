// Looks identifiers up across the loaded string tables.
#include "qf/scene2dnew/strings/TextManager.h"

#include "qf/Symbol.h"
#include "qf/SystemShutdownItem.h"
#include "qf/debug/DebugMenu.h"
#include "qf/scene2dnew/strings/StringTable.h"

namespace qf {

// Keeps one table per path and answers a look-up by asking the tables in turn until one has the
// identifier. Both GetString overloads end in the one taking a character pointer, which goes
// through GetStringIfExists. Loading and reloading put new table objects in the map and leave the
// old ones unchanged.
TextManager* TextManager::GetInstance()
{
    // The item is never deleted, so a late caller finds it and gets null
    // once shutdown has run.
    static SystemShutdownPointer<TextManager>* s_Item = [] {
        auto* item = new SystemShutdownPointer<TextManager>(new TextManager);
        // The menu gets the address of this instance's flag; a copied manager has its own flag,
        // which the entry does not switch.
        debug::DebugMenu::Add("Core/TextManager/Show Missing Strings", &item->Get()->m_ShowMissingStrings);
        return item;
    }();
    return s_Item->Get();
}

void TextManager::LoadStringTable(const CString& path)
{
    m_Tables[path] = std::make_shared<const StringTable>(path);
}

void TextManager::ReloadStringTables()
{
    // Only the values are replaced, so the paths and their order stay as they were.
    for (auto& [path, table] : m_Tables)
        table = std::make_shared<const StringTable>(path);
}

bool TextManager::GetStringIfExists(const Symbol& id, String& out) const
{
    for (const auto& [path, table] : m_Tables) {
        if (table->GetStringIfExists(id.c_str(), out))
            return true;
    }
    return false;
}

String TextManager::GetString(const char* id) const
{
    String text;
    if (GetStringIfExists(Symbol(id), text))
        return text;
    if (m_ShowMissingStrings)
        return StringFromCString("XXXXX[") + StringFromCString(id ? id : "") + StringFromCString("]XXXXX");
    return String();
}

String TextManager::GetString(const Symbol& id) const
{
    return GetString(id.c_str());
}

std::shared_ptr<const StringTable> TextManager::GetStringTable(const CString& path) const
{
    const auto found = m_Tables.find(path);
    return found == m_Tables.end() ? nullptr : found->second;
}

} // namespace qf
