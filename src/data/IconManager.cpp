// Reads the icon database into icon paths and icon groups.
#include "data/IconManager.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstdlib>

namespace qf::app {

// Copies the icon database into two hash maps once, in the constructor, and answers every later
// look-up from those maps. The database and its records are locals, so nothing is read again after
// construction. A group's members are not checked against the icon records, so GetRandomIcon can
// return a symbol for which GetIconPath gives an empty path.
IconManager::IconManager(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    const serialization::Object root = database.GetRoot();
    const serialization::Array icons = root.GetArray("icons");
    const int iconCount = icons.Size();
    for (int index = 0; index < iconCount; ++index) {
        const serialization::Object icon = icons.GetObject(index);
        // Assigning through operator[] makes the last record with a given iconid win.
        m_Paths[icon.Get<Symbol>("iconid")] = icon.Get<CString>("path");
    }
    const serialization::Array groups = root.GetArray("icongroups");
    const int groupCount = groups.Size();
    for (int index = 0; index < groupCount; ++index) {
        const serialization::Object group = groups.GetObject(index);
        const serialization::Array members = group.GetArray("icons");
        vnstl::vector<Symbol> symbols;
        const int memberCount = members.Size();
        for (int member = 0; member < memberCount; ++member)
            symbols.push_back(members.Get<Symbol>(member));
        // A repeated group identifier replaces the whole earlier list; the two lists are not
        // merged.
        m_Groups[group.Get<Symbol>("icongroupid")] = std::move(symbols);
    }
}

CString IconManager::GetIconPath(Symbol icon) const
{
    const auto found = m_Paths.find(icon);
    return found == m_Paths.end() ? CString() : found->second;
}

Symbol IconManager::GetRandomIcon(Symbol group) const
{
    const auto found = m_Groups.find(group);
    if (found == m_Groups.end() || found->second.empty())
        return Symbol();
    // The empty check above keeps the divisor from being zero. With three members, a rand() result
    // of 7 picks index 1.
    return found->second[size_t(std::rand()) % found->second.size()];
}

vnstl::vector<Symbol> IconManager::GetIconSymbols() const
{
    vnstl::vector<Symbol> symbols;
    symbols.reserve(m_Paths.size());
    for (const auto& [icon, path] : m_Paths)
        symbols.push_back(icon);
    return symbols;
}

} // namespace qf::app
