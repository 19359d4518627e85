// The ready-made owner of a replaceable data set.
#include "symbols/UpdatableDatabase.h"

#include "qf/serialization/Database.h"
#include "symbols/DataUpdater.h"

#include <utility>

namespace qf::app {

// Keeps one current database and swaps it whole, never editing it in place. The constructor loads
// the picked copy and then registers under the name; later updates arrive through
// ApplyDatabaseUpdate, which goes through Reload, the one place that changes the current database
// and its path.
UpdatableDatabase::UpdatableDatabase(const CString& name) : m_Name(name)
{
    // No handler yet, so this first load notifies nobody.
    Reload(DataUpdater::GetLatestFileFor(m_Name));
    DataUpdater::RegisterUpdatable(m_Name, this);
}

UpdatableDatabase::~UpdatableDatabase()
{
    DataUpdater::DeregisterUpdatable(m_Name);
}

bool UpdatableDatabase::IsValid() const
{
    return m_Database && m_Database->IsValid();
}

serialization::Object UpdatableDatabase::GetRoot()
{
    return m_Database ? m_Database->GetRoot() : serialization::Object();
}

serialization::Object UpdatableDatabase::GetRoot() const
{
    return m_Database ? m_Database->GetRoot() : serialization::Object();
}

serialization::Enum UpdatableDatabase::GetEnum(const char* name)
{
    return m_Database ? m_Database->GetEnum(name) : serialization::Enum();
}

serialization::Enum UpdatableDatabase::GetEnum(const char* name) const
{
    return m_Database ? m_Database->GetEnum(name) : serialization::Enum();
}

std::shared_ptr<serialization::Database> UpdatableDatabase::GetDatabase() const
{
    return m_Database;
}

CString UpdatableDatabase::GetPath() const
{
    return m_Path;
}

void UpdatableDatabase::SetChangedHandler(ChangedHandler handler)
{
    m_ChangedHandler = std::move(handler);
}

bool UpdatableDatabase::Reload(const CString& path)
{
    // Loaded into a separate object first, so a failure returns before any member has changed.
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid())
        return false;
    // IsValid still speaks of the outgoing database here, because m_Database is replaced only
    // further down.
    if (m_KeepPreviousDatabases && IsValid())
        m_PreviousDatabases.push_back(m_Database);
    m_Path = path;
    m_Database = std::move(database);
    // Runs after both members are set, so the handler reads the new path and content.
    if (m_ChangedHandler)
        m_ChangedHandler(*this);
    return IsValid();
}

void UpdatableDatabase::ApplyDatabaseUpdate(const CString& path)
{
    if (!m_ChangedHandler)
        return;
    if (Reload(path))
        return;
    // Valid older content wins over the shipped copy, which is the last resort for an empty owner.
    if (IsValid())
        return;
    Reload(DataUpdater::GetOriginalPath(m_Name));
}

} // namespace qf::app
