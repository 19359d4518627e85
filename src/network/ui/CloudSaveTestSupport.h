// Test support for the cloud-save screens: their layouts and texts written in
// code (pages that come in and go out over 0.2 s), an application with their
// widget classes that records the game loads, an online manager that keeps
// the actions the screens start so that a test completes them, message boxes
// that keep their handlers, and a fixture over a real save on a test folder
// with the live manager holding the cloud file info and the summary.
#pragma once

#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "data/MetascoreData.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "network/OnlineAction.h"
#include "network/OnlineManager.h"
#include "network/live/LiveOnlineManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/PauseMenuTestSupport.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/ProgressBarLagging.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The server-corrected clock of the tests: fixed, no offsets.
constexpr int64_t kCloudTestNow = 1800000000;

// Describes the layouts in a database, saves it to a file and loads that file into the layout
// cache, then does the same kind of thing for the texts. The node ids and widget classes have to
// match what the pages look up by name; an id changed here leaves that node out of the page under
// test.
inline void RegisterCloudSaveTestLayouts()
{
    StringHelper::GetInstance();
    scene2d_new::layouts::LayoutTestLayouts db;
    // Adds a child entity and marks it visible; the parent is passed by value as a handle, so the
    // child lands in the layout the caller holds.
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        serialization::Object entity = db.AddEntity(parent, id, content);
        entity.Set("visible", true);
        return entity;
    };
    // CloudSaveMenuWidget::SetButton searches a button for a text node called "TEXT", so the label
    // needs exactly this id.
    serialization::Object button = db.AddLayout("test_cloud_button");
    button.Set("widget_class", "UIButton");
    shown(button, "TEXT", db.MakeText("", ""));
    serialization::Object value = db.AddLayout("test_cloud_value");
    value.Set("widget_class", "TextBox");
    shown(value, "TEXT", db.MakeText("", ""));
    serialization::Object bar = db.AddLayout("test_cloud_bar");
    bar.Set("widget_class", "ProgressBarLagging");
    // Each class name also ends the layout's name, giving "test_cloud_TownValuePanel" and so on,
    // which the download page below refers to. These four classes are not in
    // CloudSaveTestApplication's factory table.
    for (const char* panelClass : {"TownValuePanel", "ZebCountPanel", "ZebcoinPanel", "LifepointPanel"}) {
        serialization::Object panel = db.AddLayout((std::string("test_cloud_") + panelClass).c_str());
        panel.Set("widget_class", panelClass);
        shown(panel, "VALUE", db.MakeSubLayout("test_cloud_value"));
    }
    // The level's bar and its two texts sit one layout deeper than the page, so a search for them
    // has to go down into "LEVEL".
    serialization::Object level = db.AddLayout("test_cloud_level");
    level.Set("widget_class", "LevelProgress");
    shown(level, "PROGRESS", db.MakeSubLayout("test_cloud_bar"));
    shown(level, "LEVELSTAT_NUMBER", db.MakeText("", ""));
    shown(level, "LEVELSTAT_PERCENTAGE", db.MakeText("", ""));
    // The title is nested under the page's "HEADER" node, which takes CloudSaveMenuWidget::Setup
    // through its first lookup rather than the fallback on the whole page.
    serialization::Object header = db.AddLayout("test_cloud_header");
    shown(header, "TITLE", db.MakeText("", ""));

    // Makes a page with both transition clips and the named buttons, and returns it so that the
    // caller can add the rest. Frames 0 to 4 are four steps, which at 20 a second last 0.2 s; 5 to
    // 9 give the same for the way out.
    const auto page = [&](const char* name, std::initializer_list<const char*> buttons) {
        serialization::Object layout = db.AddLayout(name);
        layout.Set("widget_class", "Auto");
        db.AddClip(layout, "TRANSITION_IN", 20.0f, 0, 4);
        db.AddClip(layout, "TRANSITION_OUT", 20.0f, 5, 9);
        for (const char* id : buttons)
            shown(layout, id, db.MakeSubLayout("test_cloud_button"));
        return layout;
    };
    // This page has no "TEXT_MESSAGE": its state is told through "STATUS", which the controller
    // sets by name.
    serialization::Object root = page("cloudsave_menu", {"BTN_1", "BTN_2", "BTN_REFRESH", "BTN_BACK"});
    shown(root, "HEADER", db.MakeSubLayout("test_cloud_header"));
    shown(root, "STATUS", db.MakeText("", ""));
    serialization::Object error = page("cloudsave_error", {"BTN_REFRESH", "BTN_BACK"});
    shown(error, "HEADER", db.MakeSubLayout("test_cloud_header"));
    shown(error, "TEXT_MESSAGE", db.MakeText("", ""));
    // Here "TITLE" is a direct child and there is no "HEADER", unlike on the other two cloud
    // pages.
    serialization::Object download = page("cloudsave_download", {"BTN_OK", "BTN_CANCEL", "BTN_REFRESH", "BTN_BACK"});
    for (const char* text : {"TITLE", "DEVICE_NAME", "UPLOAD_TIME"})
        shown(download, text, db.MakeText("", ""));
    shown(download, "TOWN", db.MakeSubLayout("test_cloud_TownValuePanel"));
    shown(download, "ZEBS", db.MakeSubLayout("test_cloud_ZebCountPanel"));
    shown(download, "ZEBCOINS", db.MakeSubLayout("test_cloud_ZebcoinPanel"));
    shown(download, "LIFEPOINTS", db.MakeSubLayout("test_cloud_LifepointPanel"));
    shown(download, "LEVEL", db.MakeSubLayout("test_cloud_level"));
    // Needs nothing beyond its buttons and clips, so the returned object is dropped.
    page("intro_select_save", {"BTN_1", "BTN_2"});
    db.AddLayout("social_bg").Set("widget_class", "Auto");
    // Made without the page helper, so this layout has no transition clips.
    serialization::Object notice = db.AddLayout("hud_event_cloudsave_update");
    notice.Set("widget_class", "Auto");
    shown(notice, "BTN_CONTINUE", db.MakeSubLayout("test_cloud_button"));

    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
        SaveInAFolderOfItsOwn(db.GetDatabase(), "cloud_save_layouts.sb"), false);
    // The texts are short but keep their placeholders, so a test can see which string was picked
    // and what went into it. An age of 7200 s gives "2 h", which the root page's status turns into
    // "mine 2 h" for an own upload, or "2 h from Phone" for a device named Phone.
    LoadTestStringTable({{"STRING_ONLINE_TIME_LESSMINUTE", "now"},
                         {"STRING_ONLINE_TIME_1MINUTE", "1 min"},
                         {"STRING_ONLINE_TIME_MINUTES", "{0} min"},
                         {"STRING_ONLINE_TIME_1HOUR", "1 h"},
                         {"STRING_ONLINE_TIME_HOURS", "{0} h"},
                         {"STRING_ONLINE_TIME_1DAY", "1 day"},
                         {"STRING_ONLINE_TIME_DAYS", "{0} days"},
                         {"STRING_ONLINE_TIME_1WEEK", "1 week"},
                         {"STRING_ONLINE_TIME_WEEKS", "{0} weeks"},
                         {"STRING_CLOUD_PLEASE_REFRESH", "refresh"},
                         {"STRING_CLOUD_LAST_UPLOAD", "mine {0}"},
                         {"STRING_CLOUD_LAST_UPLOAD_2", "{0} from {1}"},
                         {"STRING_CLOUD_SAVE_CHANGED", "changed"},
                         {"STRING_ONLINE_CLOUDSAVE_HEADER", "Cloud"},
                         {"STRING_ONLINE_DOWNLOAD_HEADER", "Download"},
                         {"STRING_ONLINE_BTN_UPLOAD_SAVE", "Up"},
                         {"STRING_ONLINE_BTN_DOWNLOAD_SAVE", "Down"},
                         {"STRING_ONLINE_MSG_DOWNLOAD_SAVE_NOT_FOUND", "none"},
                         {"STRING_ONLINE_MSG_DOWNLOAD_SAVE_NOT_NEW", "own {0}"},
                         {"STRING_ONLINE_MSG_DOWNLOAD_SAVE_UPDATE_REQUIRED", "update"},
                         {"STRING_NUMBER_FORMAT", "{0}"},
                         {"STRING_HUD_PERCENT", "{0}%"},
                         {"STRING_HUD_ZEBCOINS", "{0}Z"},
                         {"STRING_HUD_LIFEPOINTS", "{0}LP"}},
                        "cloud_save_strings.sb", &SaveInAFolderOfItsOwn);
}

// The screens' application: their widget classes, and the alarm cancels and
// loads asked for.
class CloudSaveTestApplication final : public IGameApplication {
public:
    // The table maps a layout's widget_class to the function that makes the widget, and "Auto" to
    // a plain LayoutWidget. Registration comes in the body, when the members are already built and
    // the getters can be called.
    CloudSaveTestApplication()
        : m_Factory({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                     {"TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox>},
                     {"ProgressBarLagging", &UILayoutFactory::CreateWidgetOfType<ProgressBarLagging>},
                     {"Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget>}})
    {
        RegisterApplication(this);
    }
    ~CloudSaveTestApplication() { DeregisterApplication(this); }
    // The registered pointer is this object's address, so a copy would be an application nobody
    // registered, whose destructor would still deregister.
    CloudSaveTestApplication(const CloudSaveTestApplication&) = delete;
    CloudSaveTestApplication& operator=(const CloudSaveTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    // Goes into the same list as the loads, so a test can check the order too: a restart from the
    // downloaded save leaves "alarms cancelled" and then "saved downloaded".
    void CancelAllOutstandingAlarms() override { m_Loads.push_back("alarms cancelled"); }
    bool LoadGame(bool resetData, bool useDownloadedSave) override
    {
        // The two flags become one readable entry: (false, true) gives "saved downloaded", (true,
        // false) gives "new". No game is loaded, and the result is success, so the caller's error
        // branch is not taken.
        m_Loads.push_back(std::string(resetData ? "new" : "saved") + (useDownloadedSave ? " downloaded" : ""));
        return true;
    }

    std::vector<std::string> m_Loads;
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();

private:
    UILayoutFactory m_Factory;
};

// An action the recording manager hands out; the test sets its result.
class RecordedAction final : public OnlineAction {
public:
    explicit RecordedAction(OnlineAction_Type type) : OnlineAction(type, OnlineAction_LoginType_Facebook) {}
    // Neither Run nor Retry does anything, so the action stays open until SetResult is called on
    // it from outside.
    void Run() override {}
    void Retry() override {}
};

// Keeps each action started with its callback; Complete answers the oldest.
class RecordingOnlineManager final : public OnlineManager {
public:
    // One waiting action: the label under which it was asked for, the action itself and the
    // callback that is owed an answer.
    struct Started {
        std::string m_What;
        Ref<OnlineAction> m_Action;
        OnlineActionCallback m_Callback;
    };

    // Installing in the constructor puts this object in place of the manager installed before it.
    // The destructor installs null and does not bring the earlier one back, so no other manager is
    // current afterwards.
    RecordingOnlineManager() { Install(this); }
    ~RecordingOnlineManager() override { Install(nullptr); }

    Ref<OnlineAction> CheckSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        return Record("check", OnlineAction_Type_CheckSave, callback, mode);
    }
    Ref<OnlineAction> UploadSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        return Record("upload", OnlineAction_Type_UploadSave, callback, mode);
    }
    // The flag is kept only in the label, which is how a test tells a first download from a
    // refresh.
    Ref<OnlineAction> DownloadSave(bool onlyIfChanged, const OnlineActionCallback& callback,
                                   OnlineAction_InteractionMode mode) override
    {
        return Record(onlyIfChanged ? "download if changed" : "download", OnlineAction_Type_DownloadSave, callback,
                      mode);
    }

    // The oldest started action ends with `result`; false when none waits.
    bool Complete(OnlineAction_Result result)
    {
        if (m_Started.empty())
            return false;
        // Taken out of the list before the callback runs: the callback may start another action,
        // and the push_back in Record could then move the elements a reference would point to.
        Started started = std::move(m_Started.front());
        m_Started.erase(m_Started.begin());
        // The result has to be in place first, since the callback reads it from the action to tell
        // success from failure.
        started.m_Action->SetResult(result);
        if (started.m_Callback)
            started.m_Callback(*started.m_Action);
        return true;
    }
    // The label of the action that Complete would answer next, or an empty string when nothing
    // waits.
    std::string Pending() const { return m_Started.empty() ? std::string() : m_Started.front().m_What; }

    // Waiting actions, oldest first; an action refused at once does not enter this list.
    std::vector<Started> m_Started;
    // Labels of the actions asked for, refused ones included; unlike m_Started it does not shrink
    // when they complete.
    std::vector<std::string> m_Log;
    // While set, new actions end as cancelled inside the call that starts them, which exercises
    // the path where a completion arrives before the starter has returned.
    bool m_RefuseAtOnce = false;

private:
    // Shared by the three overrides: logs the request, then either refuses it or queues it. The
    // returned reference is non-null in both cases, so a caller that tests it sees a started
    // action even when it was refused.
    Ref<OnlineAction> Record(const char* what, OnlineAction_Type type, const OnlineActionCallback& callback,
                             OnlineAction_InteractionMode mode)
    {
        // Only calls in a mode other than interactive are marked, so "check" and "check
        // (background)" are different entries.
        m_Log.push_back(std::string(what) + (mode == OnlineAction_InteractionMode_Interactive ? "" : " (background)"));
        Ref<OnlineAction> action(new RecordedAction(type));
        if (m_RefuseAtOnce) {
            // As the live manager refuses a second action: cancelled, its
            // callback inside the call.
            action->SetResult(OnlineAction_Result_Cancelled);
            if (callback)
                callback(*action);
            return action;
        }
        // The list and the caller hold the same action, so a result set by Complete is seen
        // through both references.
        m_Started.push_back({what, action, callback});
        return action;
    }
};

// Message boxes that keep the handlers of the last question and notice.
class KeepingMessageBoxes final : public IMessageBoxes {
public:
    // Registers itself so that code asking for the current message boxes gets this object; the
    // destructor takes it out again.
    KeepingMessageBoxes() { Register(this); }
    ~KeepingMessageBoxes() { Deregister(this); }
    KeepingMessageBoxes(const KeepingMessageBoxes&) = delete;
    KeepingMessageBoxes& operator=(const KeepingMessageBoxes&) = delete;

    // The overrides with empty bodies record nothing, so a box shown through one of them leaves no
    // entry in m_Shown.
    void ShowMessage(const Symbol&, const Symbol&, const Symbol&) override {}
    void ShowMessageText(const Symbol&, const String&, const Symbol&) override {}
    // Nothing is displayed: title and body are joined as "title: body" for the test to compare,
    // and the handler waits in m_Ok until the test presses it. A second notice replaces a handler
    // not yet pressed.
    void ShowMessageWithHandler(const Symbol& title, const Symbol& body, Handler dismiss, const Symbol&) override
    {
        m_Shown.push_back(std::string(title.c_str()) + ": " + body.c_str());
        m_Ok = std::move(dismiss);
    }
    void ShowMessageAtPriority(const Symbol&, const Symbol&, const Symbol&, int32_t) override {}
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override {}
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override {}
    // Both answers are kept and the test picks one. Pressing one leaves the other stored until the
    // next question overwrites it.
    void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol&,
                   const Symbol&) override
    {
        m_Shown.push_back(std::string(title.c_str()) + ": " + body.c_str());
        m_Yes = std::move(yes);
        m_No = std::move(no);
    }
    void ShowAddHouseError(int32_t, Handler) override {}

    // Presses the kept handler once.
    static void Press(Handler& handler)
    {
        // Moved out before the call, because the handler may raise a new box that stores its own
        // handler in this same field; clearing it after the call would wipe that one.
        Handler pressed = std::move(handler);
        // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly; a
        // second press then does nothing.
        handler = nullptr;
        if (pressed)
            pressed(nullptr, 0);
    }

    std::vector<std::string> m_Shown;
    Handler m_Yes;
    Handler m_No;
    Handler m_Ok;
};

// A real save on the test folder, the fixed clock, the screens' layouts and
// application, the live manager for the cloud info and the recording manager
// in its place for the actions.
class CloudSaveScreensTest : public SaveGameTest {
public:
    // The order matters: the base fixture comes first, then layouts and texts, then the clock, and
    // only then the save and the managers, so that these are created under the fixed time. The
    // application, engine and boxes are members and exist before this runs.
    void SetUp() override
    {
        SaveGameTest::SetUp();
        RegisterCloudSaveTestLayouts();
        Time::Get().SetServerOffset(0);
        Time::Get().SetFixedNowUTC(kCloudTestNow);
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        // The live manager is made first so that the recording one, which installs itself, ends up
        // as the manager that receives the screens' actions. The live one stays reachable for its
        // record of the cloud copy.
        m_Live = std::make_unique<LiveOnlineManager>();
        m_Online = std::make_unique<RecordingOnlineManager>();
    }
    void TearDown() override
    {
        // Undone in reverse: the managers go while the save still exists, and the engine lets go
        // of the save before the fixture does.
        m_Online.reset();
        m_Live.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        // The fixed time is shared state, so leaving it set would carry over into tests that
        // follow.
        Time::Get().ClearFixedNowUTC();
        SaveGameTest::TearDown();
    }

    // A writable reference to the record that the pages read, so a test can change a single field
    // between two steps.
    s3::SavegameFileInfo& CloudInfo() { return m_Live->GetLastCloudFileInfo(); }
    // A cloud copy uploaded `ago` seconds before now by `device`.
    void SetCloudCopy(int64_t ago, const wchar_t* device, int version = SaveGame::GetSupportedSavegameVersion())
    {
        // Starts from a default record, so nothing set by an earlier call survives in the fields
        // not named below.
        s3::SavegameFileInfo info;
        info.m_MD5 = "cloud-md5";
        // For `ago` = 7200 this is 1799992800, which RelativeTime reads back as two hours. A
        // negative `ago` gives a time ahead of the clock.
        info.m_UploadTime = int32_t(kCloudTestNow - ago);
        info.m_DeviceName = device;
        // The default is the newest version the game can read; one more than that makes a copy the
        // controller does not offer for loading.
        info.m_SaveVersionNumber = version;
        CloudInfo() = info;
    }
    // The summary read from a save whose values are these (stored with the
    // key 0, which leaves them as they are).
    void SetDownloadedSummary(int money, int points, int zebs, int town, int level, int xp)
    {
        // A fresh SaveGame serves only as a well-formed container; it is not made the engine's
        // current save and is gone when the method returns.
        SaveGame downloaded;
        serialization::Object root = downloaded.GetRoot();
        root.Set<int32_t>("synchronization", 0);
        // The zeb count sits at the root of the save, while town value, money and lifestyle points
        // belong to "player_data".
        root.Set<int32_t>("townmap_zeb_count", zebs);
        serialization::Object player = root.GetObject("player_data");
        player.Set<int32_t>("townmapValue", town);
        player.Set<int32_t>("money", money);
        player.Set<int32_t>("lifeStylePoints", points);
        root.GetObject("metascore").Set<int32_t>("level", level);
        root.GetObject("metascore").Set<int32_t>("xp", xp);
        // The values pass through the live manager's own reading of a save instead of being set in
        // its summary, so the key names above have to match what it reads.
        m_Live->ReadDownloadedSaveMetadata(downloaded.GetDatabase());
    }
    // A null node reads as an empty string, so a missing text fails a comparison instead of
    // crashing the test.
    static String Text(const std::shared_ptr<scene2d_new::Text>& text) { return text ? text->GetText() : String(); }

    // Members are destroyed from the bottom up, so the application outlives the others declared
    // below it.
    CloudSaveTestApplication m_Application;
    TestAppEngine m_Engine;
    KeepingMessageBoxes m_Boxes;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Live;
    std::unique_ptr<RecordingOnlineManager> m_Online;
};

} // namespace qf::app::test
