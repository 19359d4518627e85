// What each level unlocks: loaded once from the newest copy of its database,
// and the progress notification shown at a level-up. It records its calls.
#pragma once

#include "qf/String.h"

#include <memory>
#include <vector>

namespace qf::app {

class UnlockData {
public:
    // Makes the instance for the named database (replacing an earlier one).
    static void InitialiseInstance(const char* databaseName);
    // The instance; null before InitialiseInstance.
    static UnlockData* GetInstance();
    // Drops the instance.
    static void DestroyInstance();

    const CString& GetDatabaseName() const { return m_DatabaseName; }
    void ShowProgressNotification(int level) { m_ShownLevels.push_back(level); }
    const std::vector<int>& GetShownLevels() const { return m_ShownLevels; }

private:
    explicit UnlockData(const char* databaseName) : m_DatabaseName(databaseName ? databaseName : "") {}

    CString m_DatabaseName;
    std::vector<int> m_ShownLevels;
};

} // namespace qf::app
