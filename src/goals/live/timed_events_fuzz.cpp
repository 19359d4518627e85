// Bytes as the live events' database: its libraries and events are loaded,
// the events processed into a save over a fixed clock, every condition met
// and queried, every alarm scheduled, and every post-condition list of the
// database run, every notification shown (the custom ones' buttons pressed,
// every notice removed) and every layout customization applied, over layouts
// made for the input that hold every node it names. Nothing may crash or
// hang; the save keeps no nameless trigger.
#include "RecordingNotificationDirector.h"
#include "goals/live/TimedEventData.h"

#include "data/Triggers.h"
#include "game/Time.h"
#include "goals/ui/TimedEventNotification.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"

#include "FuzzFolder.h"
#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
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

// At most this many layout and node names of one input are made.
constexpr size_t kTimedEventsFuzzMaxNames = 16;
// Every other layout the fuzzed data names is made the same way as this one,
// which the customizations are applied to.
constexpr const char* kTimedEventsFuzzCustomized = "fuzz_customized";

// The texts of every "layout", "node" and "close_button" field of the loaded
// database, and the names the notices look for themselves.
struct TimedEventsFuzzNames {
    std::set<std::string> m_Layouts {kTimedEventsFuzzCustomized, "christmas_ultimate_prize_content"};
    std::set<std::string> m_Nodes {"THUMBNAIL", "TIMER", "TEXT", "PERCENT", "BTN_CONTINUE"};
};

TimedEventsFuzzNames TimedEventsFuzzCollectNames(qf::serialization::Database& database)
{
    TimedEventsFuzzNames names;
    for (int index = 0; index < database.GetObjectCount(); ++index) {
        const qf::serialization::Object object = database.GetObject(index);
        if (!object.IsValid())
            continue;
        const std::string layout = object.Get<qf::CString>("layout", qf::CString()).c_str();
        if (!layout.empty() && names.m_Layouts.size() < kTimedEventsFuzzMaxNames)
            names.m_Layouts.insert(layout);
        for (const char* field : {"node", "close_button"}) {
            const std::string node = object.Get<qf::CString>(field, qf::CString()).c_str();
            if (!node.empty() && names.m_Nodes.size() < kTimedEventsFuzzMaxNames)
                names.m_Nodes.insert(node);
        }
    }
    return names;
}

// Writes one layout for each layout name, each holding every node name as a
// text and as a button (a customization's child or sharing node), the
// progress bar and the paged notice's list and toggles, and loads them.
bool TimedEventsFuzzLoadLayouts(const TimedEventsFuzzNames& names, const std::string& folder)
{
    using qf::scene2d_new::layouts::LayoutTestLayouts;
    LayoutTestLayouts db;
    db.AddLayout("fuzz_node");
    qf::serialization::Object toggle = db.AddLayout("fuzz_toggle");
    db.AddEntity(toggle, "THUMBNAIL", db.MakeSubLayout("fuzz_node")).Set("widget_class", "Thumbnail");
    qf::serialization::Object scroller = db.AddLayout("fuzz_scroller");
    db.AddEntity(scroller, "SCROLLER", db.MakeSubLayout("fuzz_node")).Set("widget_class", "PagedScrollH");
    qf::serialization::Object pages = db.AddLayout("fuzz_pages");
    for (const char* item : {"ITEM_1", "ITEM_2", "ITEM_3"})
        db.AddEntity(pages, item, db.MakeSubLayout("fuzz_toggle")).Set("widget_class", "UIToggle");
    for (const std::string& name : names.m_Layouts) {
        qf::serialization::Object layout = db.AddLayout(name.c_str());
        layout.Set("widget_class", "Auto");
        for (const std::string& node : names.m_Nodes) {
            db.AddEntity(layout, node.c_str(), db.MakeText("default", ""));
            db.AddEntity(layout, node.c_str(), db.MakeSubLayout("fuzz_node")).Set("widget_class", "UIButton");
        }
        db.AddEntity(layout, "PROGRESS", db.MakeSubLayout("fuzz_node")).Set("widget_class", "ProgressBar");
        db.AddEntity(layout, "SCROLLER_WIDGET", db.MakeSubLayout("fuzz_scroller"));
        db.AddEntity(layout, "TOGGLE_PAGES", db.MakeSubLayout("fuzz_pages")).Set("widget_class", "UIToggleGroup");
    }
    const std::string image = qf::scene2d_new::layouts::LayoutTestImage(db.GetDatabase());
    if (image.empty() || !zt::FuzzFolder::WriteFile(folder + "/layouts.sb",
                                                    reinterpret_cast<const uint8_t*>(image.data()), image.size()))
        return false;
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/fuzz/layouts.sb", false);
    return true;
}

// Removes the queued notices; one reopening itself on removal queues
// another, so the count is bounded.
void TimedEventsFuzzRemoveNotices(qf::app::RecordingNotificationDirector& director)
{
    for (int removed = 0; removed < 64 && director.RemoveActiveNotification(); ++removed) {
    }
}

// Shows every notification by its id and its definition directly, presses
// the custom ones' buttons and removes the notices; then lets those whose
// triggers fired show themselves.
void TimedEventsFuzzShowNotifications(TimedEventData& events, qf::app::RecordingNotificationDirector& director)
{
    for (int index = 0; index < events.GetNotificationCount(); ++index) {
        const qf::app::OverridableObject notification = events.GetNotification(index);
        events.ShowNotification(notification.GetSymbol("triggered_by"));
        const qf::app::OverridableObject definition =
            TimedEventData::Instantiate(notification.GetObject("definition"), events.GetUILibrary());
        const std::shared_ptr<qf::app::NotificationWidget> shown = events.DisplayNotification(definition);
        if (auto custom = std::dynamic_pointer_cast<qf::app::TimedEventNotification>(shown)) {
            const qf::app::OverridableArray buttons = definition.GetArray("buttons");
            for (int button = 0; button < buttons.GetSize(); ++button)
                custom->CustomButtonPressed(definition, buttons.GetObject(button));
        }
        TimedEventsFuzzRemoveNotices(director);
    }
    events.ShowTriggeredNotifications();
    TimedEventsFuzzRemoveNotices(director);
}

// Applies every "LayoutCustomization" of the database, with arguments that
// fill placeholders and resolved in the UI library, to a fresh layout
// holding the nodes the input names.
void TimedEventsFuzzCustomize(TimedEventData& events, qf::serialization::Database& database)
{
    for (int index = 0; index < database.GetObjectCount(); ++index) {
        const qf::serialization::Object object = database.GetObject(index);
        if (!object.IsValid() || std::string(qf::app::GetStructName(object)) != "LayoutCustomization")
            continue;
        auto widget = std::dynamic_pointer_cast<qf::app::LayoutWidget>(
            qf::app::UILayoutFactory::CreateLayout(qf::CString(kTimedEventsFuzzCustomized)));
        if (!widget)
            std::abort();
        const qf::app::OverridableObject customization(object, object.GetObject("overrides"), "{1}", "{2}", "{0}");
        events.CustomizeNode(widget.get(), TimedEventData::Instantiate(customization, events.GetUILibrary()));
    }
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

    qf::app::LayoutFactoryTestApplication application {
        {"UIButton", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIButton>},
        {"Thumbnail", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::Thumbnail>},
        {"ProgressBar", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::ProgressBar>},
        {"PagedScrollH", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::PagedScrollList>},
        {"UIToggleGroup", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIToggleGroup>},
        {"UIToggle", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIToggle>}};
    qf::app::RecordingNotificationDirector director;
    qf::app::INotificationDirector::Register(&director);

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
            if (loaded && TimedEventsFuzzLoadLayouts(TimedEventsFuzzCollectNames(*loaded), folder)) {
                TimedEventsFuzzShowNotifications(events, director);
                TimedEventsFuzzCustomize(events, *loaded);
            }
        }
        TimedEventData::Install(nullptr);
    }
    TimedEventsFuzzRemoveNotices(director);
    qf::app::INotificationDirector::Deregister(&director);
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    for (const qf::app::ISaveGame::TriggerData& trigger : save->GetAllTriggers())
        if (trigger.m_Key == Symbol())
            __builtin_trap();
    qf::app::Time::Get().ClearFixedNowUTC();
    vfs->Clear();
    return 0;
}
