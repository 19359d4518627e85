// What each level unlocks: loaded once from the newest copy of its database,
// and the progress notification shown at a level-up, which the unlock work
// builds (until then it does nothing).
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf::app {

class UnlockData {
public:
    virtual ~UnlockData() = default;
    UnlockData(const UnlockData&) = delete;
    UnlockData& operator=(const UnlockData&) = delete;

    // Makes the instance for the named database (replacing an earlier one).
    static void InitialiseInstance(const char* databaseName);
    // Puts `instance` in place of the current one (a test installs one that
    // records); null drops the instance.
    static void SetInstance(std::unique_ptr<UnlockData> instance);
    // The instance; null before InitialiseInstance.
    static UnlockData* GetInstance();
    // Drops the instance.
    static void DestroyInstance();

    const CString& GetDatabaseName() const { return m_DatabaseName; }
    virtual void ShowProgressNotification(int level) { (void)level; }

protected:
    explicit UnlockData(const char* databaseName) : m_DatabaseName(databaseName ? databaseName : "") {}

private:
    CString m_DatabaseName;
};

} // namespace qf::app
