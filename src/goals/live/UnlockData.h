// What each level unlocks: read from the newest copy of its database (and
// again when a newer copy arrives), and the notices of features available
// now or coming later that a level-up shows.
#pragma once

#include "qf/String.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qf::app {

class UnlockData : public Updatable {
public:
    struct Unlock {
        int32_t m_Level = 0;
        Symbol m_Description;
        Symbol m_SubDescription;
        CString m_Thumbnail;
        bool m_NotifyWhenAvailable = false;
        std::vector<int32_t> m_NotifyAtLevels;
    };
    static constexpr int32_t kNotificationType = 38;
    static constexpr uint16_t kNotificationFlags = 0x168;

    virtual ~UnlockData();
    UnlockData(const UnlockData&) = delete;
    UnlockData& operator=(const UnlockData&) = delete;

    // Makes the instance for the named database (replacing an earlier one),
    // registers it for updates and reads the newest copy.
    static void InitialiseInstance(const char* databaseName);
    // Puts `instance` in place of the current one (a test installs one that
    // records); null drops the instance.
    static void SetInstance(std::unique_ptr<UnlockData> instance);
    // The instance; null before InitialiseInstance.
    static UnlockData* GetInstance();
    // Drops the instance.
    static void DestroyInstance();

    const CString& GetDatabaseName() const { return m_DatabaseName; }
    // Rebuilds the unlocks from the database at `path`; one that does not
    // open leaves them as they were.
    void ApplyDatabaseUpdate(const CString& path) override;
    const std::map<Symbol, Unlock>& GetUnlocks() const { return m_Unlocks; }

    // Queues a notice for each unlock due at the level just reached; true
    // when at least one was queued.
    virtual bool ShowProgressNotification(int level) const;

protected:
    explicit UnlockData(const char* databaseName) : m_DatabaseName(databaseName ? databaseName : "") {}

private:
    CString m_DatabaseName;
    bool m_Registered = false;
    std::map<Symbol, Unlock> m_Unlocks;
};

} // namespace qf::app
