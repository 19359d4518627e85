// The process's unlock data and its level-up notices.
#include "goals/live/UnlockData.h"

#include "notifications/INotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/DataUpdater.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// Keeps one process-wide set of unlocks and turns a level number into queued notices.
// InitialiseInstance registers a new object with DataUpdater and fills it through
// ApplyDatabaseUpdate, the entry point that later copies also use. ShowProgressNotification only
// reads the resulting map. The holder below owns the object, so a pointer taken from GetInstance
// dangles once the instance is replaced or dropped.
std::unique_ptr<UnlockData>& UnlockDataInstance()
{
    static std::unique_ptr<UnlockData> s_Instance;
    return s_Instance;
}

} // namespace

UnlockData::~UnlockData()
{
    // An object handed straight to SetInstance was not registered here, so it must not deregister
    // a name that another object may hold.
    if (m_Registered)
        DataUpdater::DeregisterUpdatable(m_DatabaseName);
}

void UnlockData::InitialiseInstance(const char* databaseName)
{
    // The old instance goes first because its destructor deregisters by name; run later, it could
    // remove the new registration under the same name.
    UnlockDataInstance().reset();
    std::unique_ptr<UnlockData> instance(new UnlockData(databaseName));
    DataUpdater::RegisterUpdatable(instance->m_DatabaseName, instance.get());
    instance->m_Registered = true;
    instance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(instance->m_DatabaseName));
    UnlockDataInstance() = std::move(instance);
}

void UnlockData::SetInstance(std::unique_ptr<UnlockData> instance)
{
    UnlockDataInstance() = std::move(instance);
}

UnlockData* UnlockData::GetInstance()
{
    return UnlockDataInstance().get();
}

void UnlockData::DestroyInstance()
{
    UnlockDataInstance().reset();
}

void UnlockData::ApplyDatabaseUpdate(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    m_Unlocks.clear();
    const serialization::Array unlocks = database.GetRoot().GetArray("unlocks");
    // A database that opens but has no "unlocks" array counts as zero entries, so the map ends up
    // empty.
    for (int index = 0; index < (unlocks.IsValid() ? unlocks.Size() : 0); ++index) {
        const serialization::Object entry = unlocks.GetObject(index);
        Unlock unlock;
        unlock.m_Level = entry.Get<int32_t>("unlock_level", 0);
        unlock.m_Description = entry.Get<Symbol>("desc", Symbol());
        unlock.m_SubDescription = entry.Get<Symbol>("sub_desc", Symbol());
        unlock.m_Thumbnail = entry.Get<CString>("thumbnail", CString());
        unlock.m_NotifyWhenAvailable = entry.Get<bool>("notify_when_available", false);
        const serialization::Array levels = entry.GetArray("notify_at_levels");
        for (int level = 0; level < (levels.IsValid() ? levels.Size() : 0); ++level)
            unlock.m_NotifyAtLevels.push_back(levels.Get<int32_t>(level, 0));
        // With a repeated id the last entry wins, and entries without an id all share the empty
        // symbol's slot.
        m_Unlocks[entry.Get<Symbol>("unlock_id", Symbol())] = std::move(unlock);
    }
}

bool UnlockData::ShowProgressNotification(int level) const
{
    bool queued = false;
    for (const auto& [id, unlock] : m_Unlocks) {
        const char* layout = nullptr;
        // An unlock at level 10 with notices at 8 and 10 gives progress at 8 and available at 10,
        // not both.
        if (unlock.m_NotifyWhenAvailable && level == unlock.m_Level)
            layout = "hud_events_unlock_available";
        else if (std::find(unlock.m_NotifyAtLevels.begin(), unlock.m_NotifyAtLevels.end(), level) !=
                 unlock.m_NotifyAtLevels.end())
            layout = "hud_events_unlock_progress";
        else
            continue;
        std::shared_ptr<NotificationWidget> notice =
            UILayoutFactory::CreateLayoutOfType<NotificationWidget>(CString(layout));
        if (!notice)
            continue;
        notice->SetNotificationType(kNotificationType);
        notice->SetPriority(0);
        notice->SetFlags(uint16_t(notice->GetFlags() | kNotificationFlags));
        // The callback is handed to the notice itself, so it captures a plain pointer; a
        // shared_ptr kept there would hold the notice alive.
        NotificationWidget* raw = notice.get();
        notice->SetMethodForButton(
            "BTN_CONTINUE", [raw](const UIButton*, uint32_t) { raw->CloseNotification(); },
            Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
        if (std::shared_ptr<Thumbnail> thumbnail = notice->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL")))
            thumbnail->SetIcon(unlock.m_Thumbnail);
        notice->SetStringID("DESCRIPTION", unlock.m_Description);
        notice->SetStringID("TEXT", unlock.m_SubDescription);
        const StringHelper& strings = StringHelper::GetInstance();
        // Shows the level of the unlock, not the one reached: 10 in a progress notice raised at
        // level 8.
        notice->SetStringValue("LEVEL", strings.IntToString(unlock.m_Level, Symbol(STRING_LEVEL_NUM)));
        // Without a director the notice is dropped and does not count as queued.
        if (INotificationDirector* director = INotificationDirector::GetCurrent()) {
            director->AddNotification(notice);
            queued = true;
        }
    }
    return queued;
}

} // namespace qf::app
