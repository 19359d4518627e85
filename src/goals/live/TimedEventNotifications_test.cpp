// The live events' notifications: which fire and which conditions they query,
// the custom notification's buttons and tap to close, and the layout
// customization of texts, timers, thumbnails, children and progress.
#include "goals/live/TimedEventTestSupport.h"

#include "goals/ui/PagedRewardNotification.h"
#include "goals/ui/TimedEventNotification.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/PointerEvent.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "qf/Timestep.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <fstream>

namespace qf::app::test {
namespace {

using serialization::FieldType;
using Trigger = ISaveGame::TriggerData;

// An existing list is returned as it is and a new one starts empty. AddCondition relies on this to
// add several entries to the same "conditional" list.
serialization::Array ObjectList(serialization::Object parent, const char* key)
{
    return parent.GetOrCreateArray(key, FieldType(serialization::TYPE_OBJECT, 0), 0);
}

// The array handle is passed by value but refers to the stored list, so growing it here is seen by
// the caller. With two entries the list is resized to three and the object at index 2 is returned.
serialization::Object Append(serialization::Array array)
{
    const int index = array.Size();
    array.Resize(index + 1);
    return array.GetOrCreateObject(index);
}

// Expected texts go through the same lookup as the code under test, so the tests do not depend on
// the wording of the language files.
String Localized(const char* id)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(id));
}

// A database of notifications written where the live events load it.
class NotificationData {
public:
    NotificationData()
    {
        // The struct's name decides what is shown, since the live events choose the kind of
        // notification by it.
        m_MessageBox = m_Database.CreateStruct("MessageBox");
        m_MessageBox.AddField("title", FieldType(serialization::TYPE_SYMBOL, 0));
        m_MessageBox.AddField("message", FieldType(serialization::TYPE_SYMBOL, 0));
        m_Notifications = ObjectList(m_Database.GetRoot(), "notifications");
    }

    // A notification showing a message box titled `title`.
    serialization::Object Add(const char* triggeredBy, const char* title)
    {
        serialization::Object notification = Append(m_Notifications);
        notification.Set("triggered_by", Symbol(triggeredBy));
        // "message" is left unset; the tests tell the boxes apart by title alone.
        serialization::Object box = m_Database.CreateObject(m_MessageBox);
        box.Set("title", Symbol(title));
        notification.Set("definition", box);
        return notification;
    }
    // The condition holds when the trigger's state equals isSet. A failing entry with breakOnFail
    // keeps the entries after it from being queried.
    static void AddCondition(serialization::Object notification, const char* trigger, bool isSet, bool breakOnFail)
    {
        serialization::Object entry = Append(ObjectList(notification, "conditional"));
        entry.Set("trigger", Symbol(trigger));
        entry.Set("isset", isSet);
        entry.Set("break_on_fail", breakOnFail);
    }

    void Write(const std::string& path)
    {
        m_Database.GetRoot().Set<int32_t>("version", 1);
        m_Database.GetRoot().Set<int32_t>("stream_version", 1);
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        // The assertion leaves only this function when it fails. The test itself goes on and then
        // finds no new file to load.
        ASSERT_TRUE(m_Database.Save(stream));
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before it is reloaded.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer.GetData()), std::streamsize(buffer.GetSize()));
    }

    // Declared first and so destroyed last, after the struct and the array that were made from it.
    serialization::Database m_Database;
    serialization::Struct m_MessageBox;
    serialization::Array m_Notifications;
};

class TimedEventNotifications : public TimedEventTest {
protected:
    void Load(NotificationData& data)
    {
        // The file is written below the test's root folder, while Reload takes the path relative
        // to that root. The two have to name the same file.
        data.Write(m_Root + "/tmp/notifications.sb");
        ASSERT_TRUE(m_Events.GetDatabase().Reload("/tmp/notifications.sb"));
    }
    // The trigger starts at 0 and has the end -1, meaning none, so its time window never decides
    // whether it is active.
    void Set(const char* trigger, Trigger::Type type)
    {
        Triggers::Get().Add(Symbol(trigger), Symbol(), type, 0, -1);
    }
};

TEST_F(TimedEventNotifications, TheTriggerIsQueriedFirstAndConditionsStopAtABreakingFailure)
{
    NotificationData data;
    // A one-shot trigger whose condition fails: used up, nothing shown.
    NotificationData::AddCondition(data.Add("ONESHOT_FAILS", "FAILED"), "NOT_SET", true, false);
    // A lasting trigger: shown on every pass.
    data.Add("LASTING", "LASTING_BOX");
    // The first condition fails and breaks: the one-shot queried next stays.
    serialization::Object breaking = data.Add("LASTING_BREAKS", "BROKEN");
    // NOT_SET is inactive while the entry asks for it to be set, so the first condition fails and
    // breaks. KEPT_ONESHOT is named by both later entries and would be used up if either were
    // queried.
    NotificationData::AddCondition(breaking, "NOT_SET", true, true);
    NotificationData::AddCondition(breaking, "KEPT_ONESHOT", true, false);
    NotificationData::AddCondition(breaking, "KEPT_ONESHOT", true, false);
    // All conditions met (one of them a trigger that must be absent).
    serialization::Object met = data.Add("ONESHOT_MET", "MET");
    // LASTING can be queried as a condition without being used up, so it still fires for its own
    // notification on the second pass.
    NotificationData::AddCondition(met, "LASTING", true, false);
    NotificationData::AddCondition(met, "NOT_SET", false, true);
    Load(data);
    Set("ONESHOT_FAILS", Trigger::kOneShot);
    Set("LASTING", Trigger::kLasting);
    Set("LASTING_BREAKS", Trigger::kLasting);
    Set("KEPT_ONESHOT", Trigger::kOneShot);
    Set("ONESHOT_MET", Trigger::kOneShot);

    // Two passes are needed to tell lasting triggers from one-shots. The first shows LASTING_BOX
    // and MET; in the second ONESHOT_MET is used up and only LASTING_BOX comes again.
    m_Events.ShowTriggeredNotifications();
    m_Events.ShowTriggeredNotifications();
    EXPECT_EQ(m_Events.m_Shown,
              (std::vector<std::string>{ "MessageBox LASTING_BOX", "MessageBox MET", "MessageBox LASTING_BOX" }));
    // Its trigger was queried before the condition failed, so it is gone although nothing was
    // shown for it.
    EXPECT_FALSE(IsActive("ONESHOT_FAILS"));
    // This is the first query the trigger gets, as the breaking failure stopped both passes ahead
    // of it.
    EXPECT_TRUE(IsActive("KEPT_ONESHOT"));
}

TEST_F(TimedEventNotifications, ANewerCopyOfTheDataIsCheckedByItsOwnTriggers)
{
    NotificationData first;
    first.Add("FIRST_COPY_NOTE", "FIRST");
    Load(first);
    NotificationData second;
    second.Add("SECOND_COPY_NOTE", "SECOND");
    second.Add("SECOND_COPY_OTHER_NOTE", "SECOND_OTHER");
    Load(second);
    // The first copy's trigger is active and stood at index 0. If the list of triggers outlived
    // the reload, it would fire and show the notification now at index 0, SECOND, whose own
    // trigger is not set.
    Set("FIRST_COPY_NOTE", Trigger::kLasting);
    Set("SECOND_COPY_OTHER_NOTE", Trigger::kLasting);

    m_Events.ShowTriggeredNotifications();
    EXPECT_EQ(m_Events.m_Shown, std::vector<std::string>{"MessageBox SECOND_OTHER"});
}

TEST_F(TimedEventNotifications, ShowNotificationAnswersAnIdentifierWithoutQueryingItsTrigger)
{
    NotificationData data;
    // Three notifications share one identifier. The first fails its condition and is passed over,
    // the second is shown, and the third is not reached because the search ends with the first one
    // shown.
    NotificationData::AddCondition(data.Add("EVENT_INFO", "FIRST_FAILS"), "NOT_SET", true, false);
    data.Add("EVENT_INFO", "SECOND");
    data.Add("EVENT_INFO", "THIRD");
    Load(data);
    Set("EVENT_INFO", Trigger::kOneShot);

    m_Events.ShowNotification(Symbol("EVENT_INFO"));
    EXPECT_EQ(m_Events.m_Shown, std::vector<std::string>{ "MessageBox SECOND" });
    // The one-shot is still there: asking by identifier compares the name and does not query the
    // trigger.
    EXPECT_TRUE(IsActive("EVENT_INFO"));
    EXPECT_EQ(m_Events.ShowNotification(Symbol("NOBODY")), nullptr);
    EXPECT_EQ(m_Events.m_Shown.size(), 1u);
}

// ---- the custom notification and the customization of layouts ----

// Live events that answer the widget's calls and record them.
class AnsweringEvents final : public ITimedEventData {
public:
    // While this object lives, widgets that ask for the current live events reach it. The
    // destructor clears the entry, so no pointer to a destroyed object stays behind.
    AnsweringEvents() { SetCurrent(this); }
    ~AnsweringEvents() { SetCurrent(nullptr); }
    bool ShowEventNodeWithCondition(const Symbol&, const Symbol&, LayoutWidget*, int) override { return false; }
    std::shared_ptr<NotificationWidget> ShowNotification(const Symbol& id) override
    {
        m_Calls.push_back(std::string("show ") + id.c_str());
        // The widget is kept in m_Shown so that a test can later report its removal and see what
        // the button's notification does in response.
        m_Shown = std::make_shared<NotificationWidget>(nullptr);
        return m_Shown;
    }
    std::shared_ptr<NotificationWidget> DisplayNotification(const OverridableObject& definition) override
    {
        m_Calls.push_back(std::string("display ") + definition.GetString("layout").c_str());
        return nullptr;
    }
    void ApplyPostConditions(const OverridableArray& entries) override
    {
        m_Calls.push_back("post " + std::to_string(entries.GetSize()));
    }
    // An ended event has 0 seconds left and any other identifier 3725, which is one hour, two
    // minutes and five seconds. The timer text therefore shows which identifier was really asked
    // for.
    int GetTimeRemainingForEvent(const Symbol& id) override { return id == Symbol("EVENT_ENDED") ? 0 : 3725; }

    std::vector<std::string> m_Calls;
    std::shared_ptr<NotificationWidget> m_Shown;
};

// Nodes are found by identifier, so the name has to match the one the definition or the widget
// uses.
template <class T>
std::shared_ptr<T> AddNode(const std::shared_ptr<LayoutWidget>& parent, const char* name)
{
    auto node = std::make_shared<T>(nullptr);
    node->SetIdentifier(qf::Symbol(name));
    parent->AppendChild(node);
    return node;
}

// The result of the lookup is used without a test, so the node has to exist in the widget and be a
// text.
String TextOf(const std::shared_ptr<LayoutWidget>& widget, const char* node)
{
    return widget->GetCastNodeNoCreate<scene2d_new::Text>(CString(node))->GetText();
}

class TimedEventCustomization : public TimedEventTest {
protected:
    serialization::Object NewObject() { return m_Database.CreateObject(); }
    serialization::Database m_Database;
    // Widgets' calls land in this recorder, while tests that need the real code call m_Events
    // directly. As a member of the derived fixture it is destroyed before the members of the base.
    AnsweringEvents m_Answering;
};

TEST_F(TimedEventCustomization, TapToCloseOnlyWithoutACloseButtonAndByTheSamePointer)
{
    serialization::Object definition = NewObject();
    definition.Set("layout", CString("event_notice"));
    auto tapped = std::make_shared<TimedEventNotification>(nullptr);
    tapped->Setup(OverridableObject(definition));
    tapped->NotificationDisplaying();
    ASSERT_TRUE(tapped->IsTapToClose());
    // Pointer 3 presses and pointer 4 is released, which is not a tap by one pointer.
    tapped->OnEvent(PointerPressEvent(1, 1, 3));
    tapped->OnEvent(PointerReleaseEvent(1, 1, 4));
    EXPECT_FALSE(tapped->IsClosing());
    // Pointer 4 is now the last to press. Pointer 3 is cancelled and then released, and its
    // earlier press must not count any more.
    tapped->OnEvent(PointerPressEvent(1, 1, 4));
    tapped->OnEvent(PointerCancelEvent(1, 1, 3));
    tapped->OnEvent(PointerReleaseEvent(1, 1, 3));
    EXPECT_FALSE(tapped->IsClosing());
    tapped->OnEvent(PointerPressEvent(1, 1, 5));
    tapped->OnEvent(PointerReleaseEvent(1, 1, 5));
    EXPECT_TRUE(tapped->IsClosing());

    // The first widget is finished with, so the shared definition can be extended for the second
    // one.
    definition.Set("close_button", Symbol("BTN_CLOSE"));
    auto buttoned = std::make_shared<TimedEventNotification>(nullptr);
    // The button joins the tree before Setup and NotificationDisplaying run, so it is there when
    // the definition's name for it is looked up.
    std::shared_ptr<UIButton> close = AddNode<UIButton>(buttoned, "BTN_CLOSE");
    buttoned->Setup(OverridableObject(definition));
    buttoned->NotificationDisplaying();
    EXPECT_FALSE(buttoned->IsTapToClose());
    // Press and release by the same pointer would close the first widget. Here the close button
    // has taken over, and only its click closes.
    buttoned->OnEvent(PointerPressEvent(1, 1, 1));
    buttoned->OnEvent(PointerReleaseEvent(1, 1, 1));
    EXPECT_FALSE(buttoned->IsClosing());
    close->OnClick();
    EXPECT_TRUE(buttoned->IsClosing());
}

TEST_F(TimedEventCustomization, AButtonRunsItsScriptShowsANotificationAndReopensItsOwnWhenThatOneGoes)
{
    serialization::Object definition = NewObject();
    definition.Set("layout", CString("event_notice"));
    definition.Set("close_button", Symbol("BTN_CLOSE"));
    serialization::Array buttons = ObjectList(definition, "buttons");
    serialization::Object more = Append(buttons);
    more.Set("node", CString("BTN_MORE"));
    more.Set("show_notification", Symbol("EVENT_INSTRUCTIONS"));
    more.Set("reopen_on_close", true);
    more.Set("close_dialog", true);
    // One empty entry is enough: the recorder notes the size of the list, so "post 1" proves that
    // the button's own list was passed on.
    Append(ObjectList(more, "post_conditions"));
    // This button names a node the layout does not have. It must be passed over without disturbing
    // the one set up before it.
    serialization::Object missing = Append(buttons);
    missing.Set("node", CString("BTN_NOT_IN_LAYOUT"));

    auto widget = std::make_shared<TimedEventNotification>(nullptr);
    std::shared_ptr<UIButton> button = AddNode<UIButton>(widget, "BTN_MORE");
    widget->Setup(OverridableObject(definition));
    widget->NotificationDisplaying();
    button->OnClick();
    EXPECT_TRUE(widget->IsClosing());
    // The order matters: the post-conditions run before the notification is shown, so its
    // conditions can depend on what they set.
    EXPECT_EQ(m_Answering.m_Calls, (std::vector<std::string>{ "post 1", "show EVENT_INSTRUCTIONS" }));
    ASSERT_NE(m_Answering.m_Shown, nullptr);
    // The widget's own notification comes back only now, when the one opened by the button is
    // removed. What is displayed again is the definition it was set up with, recognized by its
    // layout name.
    m_Answering.m_Shown->OnNotificationRemoved();
    EXPECT_EQ(m_Answering.m_Calls.back(), "display event_notice");
}

TEST_F(TimedEventCustomization, TextsListsArgumentsAndTimersAreWrittenByTheirRules)
{
    serialization::Object customization = NewObject();
    serialization::Array texts = ObjectList(customization, "text");
    const struct {
        const char* m_Node;
        const char* m_Text;
    } plain[] = {
        { "LIST", "[{STRING_MAZ_FEMALE_FIRSTNAME_0} and {STRING_MAZ_FEMALE_FIRSTNAME_1}" },
        { "UNCLOSED", "[{STRING_MAZ_FEMALE_FIRSTNAME_1" },
        { "PLAIN", "STRING_MAZ_FEMALE_FIRSTNAME_0" },
    };
    // A text that starts with "[" is a list: the parts in braces are localized and joined by an
    // empty line, and the " and " between them is dropped. A part whose brace is never closed runs
    // to the end of the text and still counts. Without the bracket the whole text is one
    // identifier.
    for (const auto& row : plain) {
        serialization::Object entry = Append(texts);
        entry.Set("node", CString(row.m_Node));
        entry.Set("text", Symbol(row.m_Text));
    }
    // An empty "arg0_id" wins over "arg0"; "arg1" is used as written.
    serialization::Object formatted = Append(texts);
    formatted.Set("node", CString("FORMATTED"));
    formatted.Set("text", Symbol("STRING_HUD_ZEBCOINS_AND_LIFEPOINTS"));
    serialization::Object args = formatted.GetOrCreateObject("format_args");
    // The identifier is present but empty, and its presence alone decides. The first argument is
    // therefore empty and "unused" never appears, which gives " + as written LP".
    args.Set("arg0_id", Symbol());
    args.Set("arg0", CString("unused"));
    args.Set("arg1", CString("as written"));
    serialization::Object timer = customization.GetOrCreateObject("event_timer");
    // The overrides turn this into EVENT_ENDED, for which the recorder answers 0. Without them the
    // identifier would stay "override_timer" and the timer would show 3725 seconds.
    timer.Set("eventid", Symbol("override_timer"));
    timer.Set("node", CString("TIMER"));
    timer.Set("hms_format", Symbol(FORMAT_TIMER_HMS));
    serialization::Object overrides = NewObject();
    overrides.Set("timer", Symbol("EVENT_ENDED"));

    auto widget = std::make_shared<LayoutWidget>(nullptr);
    for (const char* node : { "LIST", "UNCLOSED", "PLAIN", "FORMATTED", "TIMER" })
        AddNode<scene2d_new::Text>(widget, node);
    const OverridableObject definition(customization, overrides, CString(), CString(), CString());

    // While the server's time is awaited the timer node stays empty instead of showing a wrong
    // time. The second call, with the time known, fills it in, and writing the other texts twice
    // must not change them.
    Time::Get().SetWaitingForServer(true);
    TimedEventNotification::CustomizeNode(widget.get(), definition);
    EXPECT_EQ(TextOf(widget, "TIMER"), String());
    Time::Get().SetWaitingForServer(false);
    TimedEventNotification::CustomizeNode(widget.get(), definition);

    EXPECT_EQ(TextOf(widget, "LIST"),
              Localized("STRING_MAZ_FEMALE_FIRSTNAME_0") + L"\n\n" + Localized("STRING_MAZ_FEMALE_FIRSTNAME_1"));
    EXPECT_EQ(TextOf(widget, "UNCLOSED"), Localized("STRING_MAZ_FEMALE_FIRSTNAME_1"));
    EXPECT_FALSE(TextOf(widget, "LIST").empty());
    EXPECT_EQ(TextOf(widget, "FORMATTED"), String(L" + as written LP"));
    EXPECT_EQ(TextOf(widget, "TIMER"), StringHelper::GetInstance().TimerStringHMS(0, 0));
}

TEST_F(TimedEventCustomization, ThumbnailsChildrenAndProgressFollowTheDefinition)
{
    serialization::Object customization = NewObject();
    serialization::Object child = Append(ObjectList(customization, "children"));
    child.Set("node", CString("PANEL"));
    child.Set("thumbnail", CString("override_icon"));
    serialization::Object hax = Append(ObjectList(child, "hax"));
    hax.Set("haxid", Symbol("XMAS_PROGRESS"));
    // The progress is the first argument of the definition, so each row below can pass its own
    // value without building the data again.
    hax.GetOrCreateObject("extra").Set("progress", CString("{0}"));
    serialization::Object overrides = NewObject();
    overrides.Set("icon", CString("icons/prize.png"));

    auto root = std::make_shared<LayoutWidget>(nullptr);
    std::shared_ptr<Thumbnail> rootThumbnail = AddNode<Thumbnail>(root, "THUMBNAIL");
    // The flags are cleared to give a known starting point: a value of 1 afterwards means that an
    // image was set.
    rootThumbnail->SetFlags(0);
    auto panel = AddNode<LayoutWidget>(root, "PANEL");
    std::shared_ptr<Thumbnail> thumbnail = AddNode<Thumbnail>(panel, "THUMBNAIL");
    thumbnail->SetFlags(0);
    // The thumbnail and its panel start hidden, so that being visible at the end can only come
    // from the customization.
    thumbnail->SetVisible(false);
    AddNode<scene2d_new::Text>(panel, "PERCENT");
    std::shared_ptr<ProgressBar> bar = AddNode<ProgressBar>(panel, "PROGRESS");
    panel->SetVisible(false);

    // Progress counts in twelfths: "6" gives 0.5 and "18" gives 1.5. A text that is not a number
    // counts as 0. The last value is written as a product with 1/12 so that it rounds like the
    // computed one.
    const struct {
        const char* m_Progress;
        float m_Fraction;
    } rows[] = { { "6", 0.5f }, { "six", 0.0f }, { "18", 18.0f * (1.0f / 12.0f) } };
    for (const auto& row : rows) {
        TimedEventNotification::CustomizeNode(
            root.get(), OverridableObject(customization, overrides, CString(row.m_Progress), CString(), CString()));
        // The bar itself stops at a full bar.
        EXPECT_FLOAT_EQ(bar->GetProgress(), std::min(row.m_Fraction, 1.0f)) << row.m_Progress;
        // The percentage is not limited as the bar is: for "18" the text is made from 1.5 while
        // the bar stands at 1.
        EXPECT_EQ(TextOf(panel, "PERCENT"), StringHelper::GetInstance().FloatToPercentString(row.m_Fraction));
    }
    // The child carries the parent's overrides; an empty image leaves the
    // root's thumbnail as it was.
    EXPECT_TRUE(panel->GetVisible());
    EXPECT_TRUE(thumbnail->GetVisible());
    // "override_icon" is resolved from overrides given only to the root definition, so a set flag
    // here shows that they reached the child.
    EXPECT_EQ(thumbnail->GetFlags(), 1u);
    EXPECT_EQ(rootThumbnail->GetFlags(), 0u);
}

TEST_F(TimedEventCustomization, DownloadedTexturePacksMustBePublishedPaths)
{
    // Each refused row breaks the accepted form in its own way: a step to a parent folder, a
    // folder other than "/published/", a full address, an "@" in the name, and no leading slash.
    const struct {
        const char* m_Pack;
        bool m_Accepted;
    } rows[] = {
        { "/published/texturepacks_ui/events_special.m3g", true },
        { "/published/../../etc/passwd", false },
        { "/tmp/pack.m3g", false },
        { "http://example.invalid/published/pack.m3g", false },
        { "/published/pack@2x.m3g", false },
        { "published/pack.m3g", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TimedEventNotification::IsAcceptedTexturePack(CString(row.m_Pack)), row.m_Accepted) << row.m_Pack;

    serialization::Object definition = NewObject();
    definition.Set("texture_pack", CString("/published/../secret.m3g"));
    definition.Set("close_button", Symbol("BTN_CLOSE"));
    auto widget = std::make_shared<TimedEventNotification>(nullptr);
    widget->Setup(OverridableObject(definition));
    // The notification itself is still set up; only the refused pack is left out, so its
    // identifier stays empty.
    EXPECT_TRUE(widget->GetTexturePack().GetPackID().empty());
}

TEST_F(TimedEventCustomization, ALayoutThatCannotBeMadeShowsNothingAndOtherKindsAreNone)
{
    // The struct's name selects the custom kind, so this call gets as far as making the layout and
    // fails there, not at the choice of kind.
    serialization::Struct custom = m_Database.CreateStruct("CustomNotification");
    custom.AddField("layout", FieldType(serialization::TYPE_CSTRING, 0));
    serialization::Object definition = m_Database.CreateObject(custom);
    definition.Set("layout", CString("no_such_layout"));
    // The qualified name bypasses virtual dispatch, so TimedEventData's own code runs and not an
    // override in the test's class.
    EXPECT_EQ(m_Events.TimedEventData::DisplayNotification(OverridableObject(definition)), nullptr);
    serialization::Struct other = m_Database.CreateStruct("SomethingElse");
    EXPECT_EQ(m_Events.TimedEventData::DisplayNotification(OverridableObject(m_Database.CreateObject(other))),
              nullptr);
}

// A paged notice with a title, a page list and toggles ITEM_1 to ITEM_n.
std::shared_ptr<PagedRewardNotification> MakePagedNotice(int toggleCount = 4)
{
    auto notice = std::make_shared<PagedRewardNotification>(nullptr);
    AddNode<scene2d_new::Text>(notice, "TITLE");
    auto holder = AddNode<LayoutWidget>(notice, "SCROLLER_WIDGET");
    AddNode<PagedScrollList>(holder, "SCROLLER");
    auto toggles = AddNode<UIToggleGroup>(notice, "TOGGLE_PAGES");
    // The toggles start hidden, so each visible one later stands for a page that was added. Page
    // numbers count from 0 and names from 1: page 0 is "ITEM_1".
    for (int page = 0; page < toggleCount; ++page) {
        auto toggle = AddNode<UIToggle>(toggles, PagedRewardNotification::PageName(page).c_str());
        toggle->SetVisible(false);
        AddNode<Thumbnail>(toggle, "THUMBNAIL");
    }
    notice->Init();
    return notice;
}

TEST_F(TimedEventCustomization, PagedRewardPagesAreNumberedInOrderAndTheTitleFollowsThePage)
{
    serialization::Object definition = NewObject();
    serialization::Array unlocks = ObjectList(definition, "unlocks");
    const char* titles[] = { "STRING_MAZ_FEMALE_FIRSTNAME_0", "STRING_MAZ_FEMALE_FIRSTNAME_1",
                             "STRING_MAZ_FEMALE_FIRSTNAME_2" };
    for (const char* title : titles) {
        serialization::Object entry = Append(unlocks);
        entry.Set("title", Symbol(title));
    }

    std::shared_ptr<PagedRewardNotification> notice = MakePagedNotice();
    m_Events.SetupPagedReward(notice, OverridableObject(definition));
    const auto& toggles = notice->GetToggles()->GetToggles();
    ASSERT_EQ(toggles.size(), 4u);
    // Three listed entries make three pages, and the fourth toggle has no page and stays hidden.
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(toggles[size_t(page)]->GetVisible(), page < 3) << page;

    // The second argument is the new page, counted from 0. Page 2 selects "ITEM_3" and shows the
    // third title.
    notice->OnPageChanged(0, 2);
    ASSERT_NE(notice->GetToggles()->Selected(), nullptr);
    EXPECT_EQ(Symbol(notice->GetToggles()->Selected()->GetIdentifier()), Symbol("ITEM_3"));
    EXPECT_EQ(TextOf(notice, "TITLE"), Localized("STRING_MAZ_FEMALE_FIRSTNAME_2"));
}

TEST_F(TimedEventCustomization, ObjectUnlockPagesComeFirstInTheFactorysOrderThenTheListedPages)
{
    // Three types unlocked by the first event, one by another; the second
    // listed event unlocks none.
    ObjectsDatabaseBuilder objects;
    // The title of OBJECT_PRIZE_B is missing from the expected list below, so a page made for the
    // wrong event would shift the pages after it and show up there.
    const struct {
        const char* m_Id;
        const char* m_Unlock;
        const char* m_Title;
    } types[] = {
        { "OBJECT_PRIZE_A", "EVENT_PRIZES", "STRING_MAZ_FEMALE_FIRSTNAME_0" },
        { "OBJECT_PRIZE_B", "EVENT_OTHER", "STRING_MAZ_FEMALE_FIRSTNAME_4" },
        { "OBJECT_PRIZE_C", "EVENT_PRIZES", "STRING_MAZ_FEMALE_FIRSTNAME_1" },
        { "OBJECT_PRIZE_D", "EVENT_PRIZES", "STRING_MAZ_FEMALE_FIRSTNAME_2" },
    };
    for (const auto& type : types) {
        serialization::Object entry = objects.AddType(type.m_Id);
        entry.Set("unlock_event", Symbol(type.m_Unlock));
        entry.Set("description", Symbol(type.m_Title));
        entry.Set("special_icon_path", "prize.png");
    }
    const std::string image = objects.Image();
    std::ofstream(m_Root + "/tmp/objects.sb", std::ios::binary).write(image.data(), std::streamsize(image.size()));
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/tmp/objects.sb")));
    // SetupPagedReward finds the factory through GetInstance and leaves out the object pages when
    // there is none. This makes sure that it is the one just filled.
    ASSERT_EQ(ObjectFactory::GetInstance(), &factory);

    serialization::Object definition = NewObject();
    serialization::Array unlocks = definition.GetOrCreateArray(
        "object_unlocks", FieldType(serialization::TYPE_SYMBOL, 0), 2);
    unlocks.Set(0, Symbol("EVENT_PRIZES"));
    // An event that unlocks no object adds no page and leaves no gap in the numbering.
    unlocks.Set(1, Symbol("EVENT_NO_OBJECTS"));
    serialization::Array pages = ObjectList(definition, "unlocks");
    for (const char* title : { "STRING_MAZ_FEMALE_FIRSTNAME_3", "STRING_MAZ_FEMALE_FIRSTNAME_5" }) {
        serialization::Object entry = Append(pages);
        entry.Set("title", Symbol(title));
    }
    // Five toggles match the three unlocked object types and the two listed pages, so every one of
    // them has to become visible.
    std::shared_ptr<PagedRewardNotification> notice = MakePagedNotice(5);
    m_Events.SetupPagedReward(notice, OverridableObject(definition));
    // The types come in the order they were added, A, C and D, and the listed pages follow them,
    // although the data could name the two lists in either order.
    const char* expected[] = { "STRING_MAZ_FEMALE_FIRSTNAME_0", "STRING_MAZ_FEMALE_FIRSTNAME_1",
                               "STRING_MAZ_FEMALE_FIRSTNAME_2", "STRING_MAZ_FEMALE_FIRSTNAME_3",
                               "STRING_MAZ_FEMALE_FIRSTNAME_5" };
    const auto& toggles = notice->GetToggles()->GetToggles();
    ASSERT_EQ(toggles.size(), 5u);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        notice->OnPageChanged(0, page);
        EXPECT_EQ(TextOf(notice, "TITLE"), Localized(expected[page]));
        EXPECT_TRUE(toggles[size_t(page)]->GetVisible());
    }
}

// A child that keeps the frame times it is given.
class FrameTimes final : public LayoutWidget {
public:
    FrameTimes() : LayoutWidget(nullptr) {}
    void OnUpdate(const Timestep& timestep) override
    {
        // The time is noted as it arrives, before the base class passes the update on.
        m_Milliseconds.push_back(timestep.GetMilliseconds());
        LayoutWidget::OnUpdate(timestep);
    }
    std::vector<int32_t> m_Milliseconds;
};

TEST_F(TimedEventCustomization, APagedNoticeUpdatesItsPagesWithFramesOfAtMost33Milliseconds)
{
    std::shared_ptr<PagedRewardNotification> notice = MakePagedNotice();
    auto times = std::make_shared<FrameTimes>();
    // As a direct child of the notice, this widget is given the frame time the notice hands down
    // and not the one the test passes in.
    notice->AppendChild(times);
    for (int32_t milliseconds : { 16, 33, 34, 100 })
        notice->OnUpdate(Timestep(milliseconds));
    // Up to 33 milliseconds the time is passed on unchanged; 34 and 100 both arrive as 33. After a
    // slow frame the pages therefore lag behind real time instead of jumping ahead.
    EXPECT_EQ(times->m_Milliseconds, (std::vector<int32_t>{ 16, 33, 33, 33 }));
}

} // namespace
} // namespace qf::app::test
