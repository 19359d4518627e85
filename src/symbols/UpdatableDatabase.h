// The ready-made owner of a replaceable data set: loads the copy that the
// updater picks, registers itself for its name, and reloads when told that a
// newer copy has been written.
#pragma once

#include "qf/String.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"

#include <functional>
#include <memory>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class UpdatableDatabase : public Updatable {
public:
    using ChangedHandler = std::function<void(const UpdatableDatabase&)>;

    // Loads the copy that DataUpdater::GetLatestFileFor picks for `name` and
    // registers this database as the name's owner.
    explicit UpdatableDatabase(const CString& name);
    // Sets the name's owner to null.
    ~UpdatableDatabase();
    // The registry holds this object's address, so it never moves.
    UpdatableDatabase(const UpdatableDatabase&) = delete;
    UpdatableDatabase& operator=(const UpdatableDatabase&) = delete;

    // A current database exists and it loaded.
    bool IsValid() const;
    // The root of the current database; an invalid object before any load.
    serialization::Object GetRoot();
    serialization::Object GetRoot() const;
    // The named enum declaration; an empty one before any load.
    serialization::Enum GetEnum(const char* name);
    serialization::Enum GetEnum(const char* name) const;
    // Shared ownership of the current database (null before any load); a
    // holder keeps it alive across reloads.
    std::shared_ptr<serialization::Database> GetDatabase() const;
    // The path the current database was read from; empty before any load.
    CString GetPath() const;

    // Called after every successful reload; may be empty.
    void SetChangedHandler(ChangedHandler handler);

    // Loads `path`. A file that does not load changes nothing and gives
    // false; otherwise it becomes current, the handler is called and the
    // result is IsValid().
    bool Reload(const CString& path);

    // Without a handler the newer copy is ignored until the next start;
    // with one it is reloaded, and when that fails and nothing valid is
    // loaded, the shipped copy is reloaded.
    void ApplyDatabaseUpdate(const CString& path) override;

private:
    ChangedHandler m_ChangedHandler;
    std::shared_ptr<serialization::Database> m_Database;
    CString m_Path;
    CString m_Name;

public:
    // Keep every database that a reload replaces, so that objects read from
    // it stay valid until this database is destroyed; the list only grows.
    bool m_KeepPreviousDatabases = false;

private:
    vnstl::vector<std::shared_ptr<serialization::Database>> m_PreviousDatabases;
};

} // namespace qf::app
