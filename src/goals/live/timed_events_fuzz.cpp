// Bytes as the live events' database: its libraries and events are loaded,
// the events processed into a save over a fixed clock, every condition met
// and queried, every alarm scheduled, and every post-condition list of the
// database run. Nothing may crash or hang; the save keeps no nameless
// trigger.
#include "goals/live/TimedEventData.h"

#include "data/Triggers.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"

#include "FuzzFolder.h"
#include "TestAppEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::TimedEventData;

// 2027-12-10 12:00 UTC: inside the kept corpus' events.
constexpr int64_t kTimedEventsFuzzNowUTC = 1828440000;

struct TimedEventsFuzzData final : TimedEventData {};

const std::string& TimedEventsFuzzFolder()
{
    static zt::FuzzFolder s_Folder("timedevents");
    return s_Folder.GetRoot();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = TimedEventsFuzzFolder();
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    if (!zt::FuzzFolder::WriteFile(folder + "/timed_events.sb", bytes.data(), bytes.size()))
        std::abort();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/fuzz");
    qf::app::Time::Get().SetFixedNowUTC(kTimedEventsFuzzNowUTC);

    auto database = std::make_shared<qf::serialization::Database>();
    database->CreateObject();
    auto save = std::make_shared<qf::app::SaveGame>(database, qf::app::SaveGame::WithoutInit());
    if (!save->IsLoaded())
        std::abort();
    save->SetMetascoreLevel(8);
    qf::app::TestAppEngine engine;
    engine.SetSaveGame(save);
    qf::app::Triggers::Get().ReloadTriggers();

    {
        TimedEventsFuzzData events;
        TimedEventData::Install(&events);
        // A load processes the events, as a content update does.
        if (events.GetDatabase().Reload("/fuzz/timed_events.sb")) {
            events.m_ReprocessTriggers = true;
            events.ProcessEventTriggers();
            for (const auto& [id, event] : events.GetEvents()) {
                for (const auto& [condition, unused] : event.m_Conditions) {
                    events.GetEventStatus(condition);
                    events.GetCollectibleSetLimitForEvent(condition, 5);
                    events.ShowEventNodeWithCondition(condition, Symbol(), nullptr, 0);
                    events.EventConditionMet(condition);
                    events.ClearCompleteEvent(condition);
                }
                for (const auto& [alarm, unused] : event.m_Alarms)
                    events.ScheduleEventAlarm(alarm);
                events.GetTimeRemainingForEvent(id);
            }
            events.ShowCompleteEventCondition();
            for (int index = 0; index < events.GetNotificationCount(); ++index)
                events.GetNotification(index).GetSymbol("triggered_by");
            // Every post-condition list, wherever it hangs, with arguments
            // that fill placeholders.
            const std::shared_ptr<qf::serialization::Database> loaded = events.GetDatabase().GetDatabase();
            for (int index = 0; loaded && index < loaded->GetObjectCount(); ++index) {
                const qf::serialization::Object object = loaded->GetObject(index);
                if (object.IsValid() && object.HasField("post_conditions"))
                    events.ApplyPostConditions(
                        qf::app::OverridableObject(object, object.GetObject("overrides"), "{1}", "{2}", "{0}")
                            .GetArray("post_conditions"));
            }
        }
        TimedEventData::Install(nullptr);
    }
    for (const qf::app::ISaveGame::TriggerData& trigger : save->GetAllTriggers())
        if (trigger.m_Key == Symbol())
            __builtin_trap();
    qf::app::Time::Get().ClearFixedNowUTC();
    vfs->Clear();
    return 0;
}
