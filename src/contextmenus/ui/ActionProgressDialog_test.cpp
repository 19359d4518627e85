// The action progress panel: the finish-now price by the hours left and
// what a press does with the player's lifestyle points, the texts, closing
// when the action changes, the store detour finding the dialog again (and
// doing nothing once it has gone), the cancel, a tap outside, and the
// director's entry point.
#include "contextmenus/ui/ActionProgressDialog.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/ActionLength.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Runs ActionProgressDialog against a stand-alone application, a hand-set Zeb and a real
// notification queue. The fixture installs process-wide hooks for the price list, the action
// length and the action factory, and takes them out again after each test. Open is the usual way
// in: it sets the hooks' answers, builds the dialog, queues it and marks it displaying. The tests
// then press buttons, step frames or send pointer events, and read back texts, balance, queue and
// the Zeb's records. Tests that loop over cases share one Zeb, save and queue, so each round has
// to reset what the previous one left.
constexpr const char* kTestLayout = "test_action_progress";
// The finish-now price of 0, 1, 2 and 3 or more whole hours left.
const std::vector<int> kHourPrices = { 5, 8, 12, 20 };

// The panel's layout: a 200 x 100 root with every named node, the buttons
// holding an "AMOUNT" text, and the bar a progress bar. Registered under the
// test's name and the game's, for the director's builder.
void RegisterActionProgressTestLayouts()
{
    // The static's initialiser runs once per process, so the layouts are loaded a single time
    // although each test constructs a new application.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            db.AddEntity(parent, id, content).Set("visible", true);
        };
        serialization::Object button = db.AddLayout("test_action_progress_button");
        button.Set("widget_class", "UIButton");
        shown(button, "AMOUNT", db.MakeText("", ""));
        db.AddLayout("test_action_progress_bar").Set("widget_class", "ProgressBar");
        for (const char* name : { kTestLayout, ActionProgressDialog::kLayout }) {
            serialization::Object dialog = db.AddLayout(name);
            dialog.Set("widget_class", "ActionProgressPanel");
            // The tap test depends on this width: x 199.4 rounds to 199 and counts as inside,
            // while 199.6 rounds to 200 and counts as outside.
            dialog.Set("default_size", db.MakeSize(200, 100));
            for (const char* text : { "TEXT_TITLE", "TEXT_TIME", "TEXT_XP", "TEXT_PERCENT" })
                shown(dialog, text, db.MakeText("", ""));
            shown(dialog, "PROGRESS", db.MakeSubLayout("test_action_progress_bar"));
            for (const char* buttonName : { "BTN_USE", "BTN_CANCELACTION", "BTN_CLOSE" })
                shown(dialog, buttonName, db.MakeSubLayout("test_action_progress_button"));
        }
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "action_progress_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// The texts the panel and its boxes show, each telling its value apart.
void LoadActionProgressTestStrings()
{
    // The unit letters let a test see which timer format was picked: 9900 seconds must read "2h
    // 45m", 1800 seconds "30m 0s" and 14 seconds "14s". The strings are loaded once per process,
    // like the layouts.
    static const bool s_Loaded = [] {
        test::LoadTestStringTable({
            { "STRING_NUMBER_FORMAT", "{0}" },
            { "STRING_ACTIONPROGRESS_XPFORMAT", "{0} XP" },
            { "STRING_ACTIONPROGRESS_PERCENTFORMAT", "{0}%" },
            { "STRING_TIMER_SINGLECHAR_H", "{0}h {1}m" },
            { "STRING_TIMER_SINGLECHAR_M", "{0}m {1}s" },
            { "STRING_TIMER_SINGLECHAR_S", "{0}s" },
            { "STRING_TEST_NAP", "Napping" },
        }, "action_progress_strings.sb");
        return true;
    }();
    (void)s_Loaded;
}

// The game's side of the panel: a real queue, the width the director moves
// the panel by, the store remembering the callback it was given, and the
// buttons and bars of the layouts.
class ProgressApplication final : public IGameApplication {
public:
    // The factory maps the layouts' widget_class names to creators. "ActionProgressPanel" has no
    // entry, since Open names the C++ type itself through CreateLayoutOfType.
    ProgressApplication()
        : m_Factory({ { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar> } })
    {
        RegisterMessageBoxTestLayouts();
        RegisterActionProgressTestLayouts();
        LoadActionProgressTestStrings();
        // Registering comes last, when the factory, layouts and strings are already in place for
        // whoever asks for the application. The destructor takes the same pointer out again.
        RegisterApplication(this);
    }
    ~ProgressApplication() { DeregisterApplication(this); }
    ProgressApplication(const ProgressApplication&) = delete;
    ProgressApplication& operator=(const ProgressApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    // Chosen so that a quarter is not whole: 482 / 4 is 120.5, and the director test expects the
    // panel at 120, which pins down that the fraction is dropped.
    int GetWidth() const override { return 482; }
    int GetHeight() const override { return 320; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    // No store opens here. The page name and callback are kept, and a test calls m_StoreClosed
    // itself to play the player leaving the store at a moment it picks.
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol&) override
    {
        m_StorePages.push_back(storeName.c_str());
        m_StoreClosed = std::move(callback);
    }

    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
    std::vector<std::string> m_StorePages;
    std::function<void()> m_StoreClosed;

private:
    UILayoutFactory m_Factory;
};

// A person as the panel asks of it: the action shown to the interface, its
// shell action, and what finishing and cancelling did.
class ProgressZeb : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    // The shown action and the shell action are separate fields, so a test can change one and
    // leave the other, which the closing rule depends on.
    Symbol GetCurrentActionIDForUI() const override { return m_ActionForUI; }
    Symbol GetCurrentShellActionID() const override { return m_ShellActionID; }
    Symbol GetZebActionArg4() const override { return m_Argument4; }
    // Records the flag of each call rather than a bare count, so comparing with { false } checks
    // in one go that the action was finished exactly once and with which argument.
    void CompleteCurrentActionForUI(bool fromUI) override { m_Completed.push_back(fromUI); }
    void CancelCurrentActionForUI() override { ++m_Cancelled; }
    const IMapObject* GetPersonObject() const override { return m_Person; }

    Symbol m_ActionForUI;
    Symbol m_ShellActionID;
    Symbol m_Argument4;
    std::vector<bool> m_Completed;
    int m_Cancelled = 0;
    // Borrowed, not owned. It points at the fixture's m_Person, which is declared before m_Zeb and
    // so is destroyed after it.
    const IMapObject* m_Person = nullptr;
};

// The person as a placed object, by its id.
class PersonObject final : public IMapObject {
public:
    explicit PersonObject(const Symbol& id) : m_ID(id) {}
    Symbol GetID() const override { return m_ID; }
    const IObjectType* GetObjectType() const override { return nullptr; }

private:
    Symbol m_ID;
};

// A global because the length hook receives nothing from the fixture. TestActionLength ignores its
// arguments and returns this value in milliseconds; Open sets it, and TearDown puts it back to 0.
uint32_t g_ActionLengthMs = 0;
uint32_t TestActionLength(const IZebObject*, const Action*, const IMapObject*, const IObjectType*)
{
    return g_ActionLengthMs;
}

class ActionProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActionServices services;
        // Only the price service is filled in; the other services keep the defaults of
        // ActionServices.
        services.m_GetLPCostForHours = &HourPrice;
        InstallActionServices(services);
        m_Engine.SetSaveGame(m_Save);
        SetActionLengthFunction(&TestActionLength);

        test::ActionDatabaseBuilder actions;
        // Each action covers one trait: ACTION_NAP alone has a title, ACTION_FIXED_PRICE a stored
        // price, ACTION_BOLTED the flag that blocks cancelling and ACTION_NEGATIVE an XP below
        // zero. The three without a description must show an empty title.
        serialization::Object nap = actions.Add("ACTION_NAP");
        nap.Set("description", Symbol("STRING_TEST_NAP"));
        nap.Set("xp", 10);
        serialization::Object fixed = actions.Add("ACTION_FIXED_PRICE");
        fixed.Set("lsp_cost", 7);
        fixed.Set("xp", 25);
        serialization::Object bolted = actions.Add("ACTION_BOLTED");
        bolted.Set("xp", 5);
        actions.SetActionFlags(bolted, { "Uncancellable" });
        actions.Add("ACTION_NEGATIVE").Set("xp", -3);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-loaded action table. TearDown still runs and restores the hooks.
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // The previous instance was already saved by m_SavedActions when the fixture was
        // constructed, before this line replaces it.
        ActionFactory::m_Instance = &m_Actions;
        m_Zeb.m_Person = &m_Person;
    }
    // Runs before the fixture's members are destroyed, so the global factory pointer never
    // outlives m_Actions, and the next test starts without this one's hooks.
    void TearDown() override
    {
        SetActionLengthFunction(nullptr);
        g_ActionLengthMs = 0;
        InstallActionServices(ActionServices());
        ActionFactory::m_Instance = m_SavedActions;
    }

    // The price list as the game's definitions answer from the metascore
    // table: the last entry past its end.
    static int HourPrice(unsigned hours) { return kHourPrices[std::min<size_t>(hours, kHourPrices.size() - 1)]; }

    // A panel from the test layout for the Zeb running `action` (its length
    // in seconds, its completed fraction), queued and on the screen.
    std::shared_ptr<ActionProgressDialog> Open(const char* action, int seconds, float completion)
    {
        // Seconds become milliseconds in 32 bits. The longest case, 50 hours, gives 180,000,000,
        // well under the limit of about 4.29 billion.
        g_ActionLengthMs = uint32_t(seconds) * 1000u;
        // Both ids are set to the action, so the panel opens on an action that is really the Zeb's
        // and does not close on its first update.
        m_Zeb.m_ActionForUI = Symbol(action);
        m_Zeb.m_ActionID = Symbol(action);
        m_Zeb.m_Completion = completion;
        const auto dialog = UILayoutFactory::CreateLayoutOfType<ActionProgressDialog>(CString(kTestLayout));
        // A layout that cannot be built gives null, and callers check it with ASSERT_TRUE before
        // using the dialog.
        if (!dialog)
            return nullptr;
        dialog->SetAction(&m_Zeb, m_Actions.GetAction(Symbol(action)), nullptr);
        // The dialog is queued and then told by hand that it is displaying, because the test runs
        // no director frame to do it. From here the queue and the caller both hold a reference.
        m_Application.m_Director->AddNotification(dialog);
        dialog->NotificationDisplaying();
        return dialog;
    }

    static String Text(ActionProgressDialog& dialog, const char* node)
    {
        const auto text = dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return text ? text->GetText() : String(L"<none>");
    }
    // Cuts each wide character down to one char, which is enough because the test strings are
    // plain ASCII.
    static std::string Narrow(const String& text) { return std::string(text.begin(), text.end()); }
    static std::shared_ptr<UIButton> Button(ActionProgressDialog& dialog, const char* name)
    {
        return dialog.GetCastNodeNoCreate<UIButton>(CString(name));
    }
    static std::string Amount(ActionProgressDialog& dialog)
    {
        const auto use = Button(dialog, "BTN_USE");
        const auto text = use ? use->GetCastNodeNoCreate<scene2d_new::Text>(CString("AMOUNT")) : nullptr;
        return text ? Narrow(text->GetText()) : "<none>";
    }
    // The message boxes in the queue, oldest first.
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        // The panel itself sits in the same queue, so the cast is what keeps it out of the result.
        // The returned shared pointers keep the boxes alive even if the queue drops them.
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Application.m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    // Compares by pointer identity, so another panel of the same type does not count.
    bool IsQueued(const std::shared_ptr<NotificationWidget>& widget) const
    {
        for (const auto& queued : m_Application.m_Director->GetQueuedNotifications())
            if (queued == widget)
                return true;
        return false;
    }

    // Declared first, so the application is registered before the other members are constructed
    // and deregistered only after they are gone.
    ProgressApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
    ActionFactory m_Actions;
    // Initialised while the fixture is constructed, which is before SetUp points the factory at
    // m_Actions. TearDown relies on that order.
    ActionFactory* m_SavedActions = ActionFactory::m_Instance;
    PersonObject m_Person { Symbol("zeb_progress") };
    // Shares its id with m_Person. The cancel test uses this id to take the Zeb out of the
    // register, and the director's test starts from the person alone.
    ProgressZeb m_Zeb { Symbol("zeb_progress") };
};

TEST_F(ActionProgressDialogTest, IsALowPriorityCentredGameLayerPanelThatHidesTheHUDPartly)
{
    // Built without a layout entity: type, priority, flags and sound come from the constructor and
    // need no nodes.
    const ActionProgressDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetNotificationType(), NOTIFICATION_ACTION_PROGRESS);
    EXPECT_EQ(dialog.GetPriority(), NOTIFICATION_PRIORITY_LOW);
    // The flags are compared as one whole number, so an extra flag fails the test just as a
    // missing one does.
    EXPECT_EQ(dialog.GetFlags(), 0x258);
    EXPECT_EQ(dialog.GetDisplaySound(), Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN));
    EXPECT_FALSE(dialog.GetQuietMusic());
}

// The price follows the whole hours left (entry 0 under one hour, the last
// entry past the list); a press pays it when the balance covers it, else
// charges nothing and offers the store.
TEST_F(ActionProgressDialogTest, FinishNowPricedByWholeHoursLeftAndPaidOnlyWhenTheBalanceCoversIt)
{
    // For ten hours at 0.75 completion, 9000 seconds are left, which is two whole hours, so entry
    // 2 of the list gives 12. At 3599 seconds no whole hour is left and the price is 5; one second
    // more makes it 8.
    struct Case {
        const char* m_Name;
        const char* m_Action;
        int m_Seconds;
        float m_Completion;
        int m_Balance;
        int m_Price;
        bool m_Finished;
        int m_BalanceAfter;
    };
    const Case cases[] = {
        { "under one hour left", "ACTION_NAP", 3599, 0.0f, 100, 5, true, 95 },
        { "just one hour left", "ACTION_NAP", 3600, 0.0f, 100, 8, true, 92 },
        { "two and a half hours left of ten", "ACTION_NAP", 36000, 0.75f, 100, 12, true, 88 },
        { "past the list", "ACTION_NAP", 50 * 3600, 0.0f, 100, 20, true, 80 },
        { "exactly enough", "ACTION_NAP", 2 * 3600, 0.0f, 12, 12, true, 0 },
        { "one short", "ACTION_NAP", 2 * 3600, 0.0f, 11, 12, false, 11 },
        { "nothing", "ACTION_NAP", 30, 0.5f, 0, 5, false, 0 },
        // A stored price gives way at once to the list's by the hours left.
        { "stored price", "ACTION_FIXED_PRICE", 600, 0.0f, 6, 5, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The balance is set afresh for each case, since a paid press in the case before has
        // lowered it.
        m_Save->SetLifestylePoints(c.m_Balance);
        m_Zeb.m_Completed.clear();
        const auto dialog = Open(c.m_Action, c.m_Seconds, c.m_Completion);
        ASSERT_TRUE(dialog);
        // The price is checked twice, as the dialog's own number and as the text drawn on the
        // button, so neither can lag behind the other.
        EXPECT_EQ(dialog->GetLifestylePointCost(), c.m_Price);
        EXPECT_EQ(Amount(*dialog), std::to_string(c.m_Price));
        Button(*dialog, "BTN_USE")->OnClick();
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_BalanceAfter);
        // A paid press finishes the action once, with the flag false. An unpaid one must not reach
        // the Zeb at all.
        EXPECT_EQ(m_Zeb.m_Completed, c.m_Finished ? std::vector<bool> { false } : std::vector<bool> {});
        EXPECT_EQ(dialog->IsClosing(), c.m_Finished);
        // Short: hidden behind the offer to visit the store, still queued.
        EXPECT_EQ(dialog->GetVisible(), c.m_Finished);
        EXPECT_EQ(Boxes().size(), c.m_Finished ? 0u : 1u);
        // Empties the queue so that the next case counts only its own message boxes.
        m_Application.m_Director->RemoveAllNotifications();
    }
}

TEST_F(ActionProgressDialogTest, ThePriceFallsAtEachWholeHourLeftWhileOpen)
{
    // One dialog stays open for all the steps, so the price and texts have to be refreshed by
    // updates and not only when the panel is set up.
    const auto dialog = Open("ACTION_NAP", 4 * 3600, 0.0f);
    ASSERT_TRUE(dialog);
    // The action lasts 14400 seconds. At 0.3125 there are 9900 left, so "2h 45m", entry 2 and a
    // price of 12, and 31.25 percent is cut to "31%". The last step leaves 14.06 seconds, shown as
    // "14s", and 99.9 percent stays at "99%". The fractions are exact in binary, so the whole-hour
    // steps land exactly on their boundaries.
    struct Step {
        float m_Completion;
        int m_Price;
        const char* m_Time;
        const char* m_Percent;
    };
    // Four hours long; the list's last entry is for three or more.
    const Step steps[] = {
        { 0.0f, 20, "4h 0m", "0%" },
        { 0.25f, 20, "3h 0m", "25%" },
        { 0.3125f, 12, "2h 45m", "31%" },
        { 0.5f, 12, "2h 0m", "50%" },
        { 0.75f, 8, "1h 0m", "75%" },
        { 0.875f, 5, "30m 0s", "87%" },
        { 1.0f - 1.0f / 1024.0f, 5, "14s", "99%" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Completion);
        // Progress comes from the Zeb's completion, not from the frame time: the 16 passed to
        // OnUpdate is the same for each step, while the values jump.
        m_Zeb.m_Completion = step.m_Completion;
        dialog->OnUpdate(Timestep(16));
        EXPECT_EQ(dialog->GetLifestylePointCost(), step.m_Price);
        EXPECT_EQ(Amount(*dialog), std::to_string(step.m_Price));
        EXPECT_EQ(Narrow(Text(*dialog, "TEXT_TIME")), step.m_Time);
        EXPECT_EQ(Narrow(Text(*dialog, "TEXT_PERCENT")), step.m_Percent);
        const auto bar = dialog->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->GetProgress(), step.m_Completion);
    }
}

TEST_F(ActionProgressDialogTest, TitleXPAndTheCancelButtonFollowTheAction)
{
    struct Case {
        const char* m_Action;
        const char* m_Title;
        const char* m_XP;
        bool m_CancelEnabled;
    };
    const Case cases[] = {
        { "ACTION_NAP", "Napping", "10 XP", true },
        { "ACTION_FIXED_PRICE", "", "25 XP", true },
        { "ACTION_BOLTED", "", "5 XP", false },
        // Negative, and neither planting nor cooking: no XP text at all.
        { "ACTION_NEGATIVE", "", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Action);
        const auto dialog = Open(c.m_Action, 600, 0.0f);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Narrow(Text(*dialog, "TEXT_TITLE")), c.m_Title);
        EXPECT_EQ(Narrow(Text(*dialog, "TEXT_XP")), c.m_XP);
        // Only the action flagged "Uncancellable" disables the button; the negative XP of the last
        // case has no effect on it.
        EXPECT_EQ(Button(*dialog, "BTN_CANCELACTION")->IsEnabled(), c.m_CancelEnabled);
        m_Application.m_Director->RemoveAllNotifications();
    }
}

TEST_F(ActionProgressDialogTest, ClosesOnTheNextFrameOnceNeitherTheShownNorTheShellActionIsTheZebs)
{
    // The Zeb's m_ActionID stays ACTION_NAP in all the cases. The panel still closes in the last
    // two, so the shown and shell actions decide, not that id.
    struct Case {
        const char* m_Name;
        const char* m_ForUI;
        const char* m_Shell;
        bool m_Closes;
    };
    const Case cases[] = {
        { "still shown", "ACTION_NAP", "", false },
        { "held by the shell action", "ACTION_OTHER", "ACTION_NAP", false },
        { "another action", "ACTION_OTHER", "", true },
        { "no action", "", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto dialog = Open("ACTION_NAP", 600, 0.1f);
        ASSERT_TRUE(dialog);
        // A first update with the action unchanged must leave the panel open, so that a later
        // close can only come from the ids changed below.
        dialog->OnUpdate(Timestep(16));
        ASSERT_FALSE(dialog->IsClosing());
        m_Zeb.m_ActionForUI = Symbol(c.m_ForUI);
        m_Zeb.m_ShellActionID = Symbol(c.m_Shell);
        dialog->OnUpdate(Timestep(16));
        EXPECT_EQ(dialog->IsClosing(), c.m_Closes);
        // The predicate is expected to answer the opposite of closing: true while the action is
        // still the Zeb's, false once it is not.
        EXPECT_EQ(ActionProgressDialog::ShouldCloseCancelAction(&m_Zeb, Symbol("ACTION_NAP")), !c.m_Closes);
        // Open does not touch the shell action, so it is emptied here and the next case starts
        // without one.
        m_Zeb.m_ShellActionID = Symbol();
        m_Application.m_Director->RemoveAllNotifications();
    }
}

// The store's callback keeps no pointer to the dialog: it shows the queued
// one again, and does nothing once the dialog has gone (run under ASan).
TEST_F(ActionProgressDialogTest, TheStoreDetourFindsItsDialogThroughTheDirector)
{
    for (const bool removedMeanwhile : { false, true }) {
        SCOPED_TRACE(removedMeanwhile);
        m_Save->SetLifestylePoints(0);
        m_Application.m_StorePages.clear();
        m_Application.m_StoreClosed = nullptr;
        // Lets the test look at the dialog after the scope below without keeping it alive. A
        // shared pointer here would hide whether the callback copes with a dialog that is gone.
        std::weak_ptr<ActionProgressDialog> weak;
        {
            const auto dialog = Open("ACTION_NAP", 600, 0.0f);
            ASSERT_TRUE(dialog);
            weak = dialog;
            Button(*dialog, "BTN_USE")->OnClick();
            ASSERT_EQ(Boxes().size(), 1u);
            ASSERT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_YES"));
            EXPECT_EQ(m_Application.m_StorePages, std::vector<std::string> { "Action Progress" });
            // Accepting the offer must not bring the panel back yet. It stays hidden but queued
            // until the store's callback runs.
            EXPECT_FALSE(dialog->GetVisible());
            EXPECT_TRUE(IsQueued(dialog));
            if (removedMeanwhile)
                m_Application.m_Director->RemoveAllNotifications();
        }
        // Checked first because calling an empty std::function throws.
        ASSERT_TRUE(m_Application.m_StoreClosed);
        m_Application.m_StoreClosed();
        // Shown again only while it is still queued; a removed one (should
        // the queue still hold it among the released) stays hidden.
        if (const auto dialog = weak.lock())
            EXPECT_EQ(dialog->GetVisible(), !removedMeanwhile);
        else
            EXPECT_TRUE(removedMeanwhile);
        // The detour itself neither charges nor grants points.
        EXPECT_EQ(m_Save->GetLifestylePoints(), 0);
        m_Application.m_Director->RemoveAllNotifications();
    }
}

TEST_F(ActionProgressDialogTest, DecliningTheStoreShowsTheDialogAgain)
{
    // One point is below the price of 5 for ten minutes left, so the press leads to the offer
    // rather than to a purchase.
    m_Save->SetLifestylePoints(1);
    const auto dialog = Open("ACTION_NAP", 600, 0.0f);
    ASSERT_TRUE(dialog);
    Button(*dialog, "BTN_USE")->OnClick();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(dialog->GetVisible());
    ASSERT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_NO"));
    // The same dialog is shown again directly, without a new one being built and without a visit
    // to the store.
    EXPECT_TRUE(dialog->GetVisible());
    EXPECT_TRUE(m_Application.m_StorePages.empty());
    EXPECT_EQ(m_Save->GetLifestylePoints(), 1);
}

// The cancel closes the panel at once; the confirmation stays until the
// action stops being the Zeb's, and cancels only on yes.
TEST_F(ActionProgressDialogTest, CancelAsksClosesThePanelAndTheQuestionGoesWithTheAction)
{
    // The three cases separate the ways the question can end: a yes with the Zeb present cancels
    // once, while an action that ends first or a Zeb that has left must leave the count at 0.
    struct Case {
        const char* m_Name;
        bool m_Yes;
        bool m_ActionEnds;
        bool m_ZebLeaves;
        int m_Cancelled;
    };
    const Case cases[] = {
        { "yes", true, false, false, 1 },
        { "the action ends first", false, true, false, 0 },
        // The question outlives the panel: a Zeb gone from the scene by the
        // answer is not touched.
        { "the Zeb left the scene", true, false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The Zeb is shared by the cases, so its count starts again at 0 in each.
        m_Zeb.m_Cancelled = 0;
        const auto dialog = Open("ACTION_NAP", 600, 0.0f);
        ASSERT_TRUE(dialog);
        Button(*dialog, "BTN_CANCELACTION")->OnClick();
        EXPECT_TRUE(dialog->IsClosing());
        ASSERT_EQ(Boxes().size(), 1u);
        // Copied out of the temporary vector, which is gone at the end of this statement. The copy
        // also keeps the box alive while it closes.
        const std::shared_ptr<MessageBoxDialog> box = Boxes().front();
        box->NotificationDisplaying();
        // A refresh while the action is still running must leave the question open, so the close
        // expected further down is due to the changed action.
        box->OnEvent(RefreshEvent(0));
        EXPECT_FALSE(box->IsClosing());
        if (c.m_ActionEnds) {
            m_Zeb.m_ActionForUI = Symbol("ACTION_OTHER");
            box->OnEvent(RefreshEvent(0));
            EXPECT_TRUE(box->IsClosing());
        }
        // Registering null under the id makes a lookup find nobody, while m_Zeb itself still
        // exists and would count any call made through a kept pointer.
        if (c.m_ZebLeaves)
            IZebObject::Register(Symbol("zeb_progress"), nullptr);
        if (c.m_Yes) {
            ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
        }
        EXPECT_EQ(m_Zeb.m_Cancelled, c.m_Cancelled);
        // Puts the Zeb back in the register for the next case, and does so whether or not this
        // case removed it.
        IZebObject::Register(Symbol("zeb_progress"), &m_Zeb);
        m_Application.m_Director->RemoveAllNotifications();
    }
}

TEST_F(ActionProgressDialogTest, OnlyATapThatStartsAndEndsOutsideCloses)
{
    // The heights used are 50 and 60, both within the 100 high panel, so x alone decides between
    // inside and outside.
    struct Case {
        const char* m_Name;
        float m_PressX, m_PressY;
        float m_ReleaseX, m_ReleaseY;
        bool m_Cancelled;
        bool m_Closes;
    };
    const Case cases[] = {
        { "outside", 250, 50, 260, 60, false, true },
        { "inside", 50, 50, 60, 60, false, false },
        { "starts inside, ends outside", 50, 50, 250, 60, false, false },
        { "starts outside, ends inside", 250, 50, 60, 60, false, false },
        { "cancelled", 250, 50, 260, 60, true, false },
        // Rounded to whole units: 199.6 is 200, past the 200 wide panel.
        { "just past the edge", 199.6f, 50, 199.6f, 50, false, true },
        { "just inside the edge", 199.4f, 50, 199.4f, 50, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto dialog = Open("ACTION_NAP", 600, 0.0f);
        ASSERT_TRUE(dialog);
        // No transition runs in the test, so the shown state is set by hand before the pointer
        // events are sent.
        dialog->SetTransitionState(NotificationWidget::TRANSITION_STATE_SHOWN);
        dialog->OnEvent(PointerPressEvent(c.m_PressX, c.m_PressY, 3));
        if (c.m_Cancelled)
            dialog->OnEvent(PointerCancelEvent(c.m_PressX, c.m_PressY, 3));
        // The release is sent even after a cancel, so the cancelled case proves that the earlier
        // press outside is forgotten.
        dialog->OnEvent(PointerReleaseEvent(c.m_ReleaseX, c.m_ReleaseY, 3));
        EXPECT_EQ(dialog->IsClosing(), c.m_Closes);
        m_Application.m_Director->RemoveAllNotifications();
    }
}

// A plain TEST, because the reason is made by a static function from the id alone and needs
// neither dialog nor application.
TEST(ActionProgressDialogReason, QuickCompleteReasonKeepsTwentyCharacters)
{
    // The prefix "ACTION_" is dropped and "QC:" put in front, which leaves 17 of the 20 characters
    // for the name. SEVENTEEN_CHARSXY fits exactly; with one more letter at the end, the first S
    // is lost, so it is the end of a long name that is kept.
    struct Case {
        const char* m_Action;
        const wchar_t* m_Reason;
    };
    const Case cases[] = {
        { "ACTION_NAP", L"QC:NAP" },
        { "ACTION_SEVENTEEN_CHARSXY", L"QC:SEVENTEEN_CHARSXY" },
        { "ACTION_SEVENTEEN_CHARSXYZ", L"QC:EVENTEEN_CHARSXYZ" },
        { "ACTION_MAKE_A_VERY_LONG_MEAL", L"QC:_A_VERY_LONG_MEAL" },
        { "ACTION_", L"QC:" },
        { "", L"QC:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Action);
        const std::wstring reason = ActionProgressDialog::QuickCompleteReason(Symbol(c.m_Action));
        EXPECT_EQ(reason, c.m_Reason);
        EXPECT_LE(reason.size(), ActionProgressDialog::kReasonLength);
    }
}

// The director's entry point builds the panel through the installed builder,
// keeps only the newest, and moves it a quarter of the width right.
TEST_F(ActionProgressDialogTest, TheDirectorQueuesOneBuiltPanelMovedRight)
{
    NotificationDirector& director = *m_Application.m_Director;
    // With no builder installed, a request must simply queue nothing. The builder is cleared first
    // so that one left by other code cannot affect this step.
    NotificationDirector::InstallActionProgressDialogBuilder(nullptr);
    director.AddActionProgressDialog(&m_Person, Symbol("ACTION_NAP"), nullptr);
    EXPECT_TRUE(director.GetQueuedNotifications().empty());

    InstallActionProgressDialogBuilder();
    g_ActionLengthMs = 600000;
    // The Zeb and the length are set by hand because this test does not go through Open; 600000
    // milliseconds is ten minutes.
    m_Zeb.m_ActionForUI = Symbol("ACTION_NAP");
    director.AddActionProgressDialog(&m_Person, Symbol("ACTION_NAP"), nullptr);
    director.AddActionProgressDialog(&m_Person, Symbol("ACTION_FIXED_PRICE"), nullptr);

    std::vector<std::shared_ptr<ActionProgressDialog>> panels;
    for (const auto& queued : director.GetQueuedNotifications())
        if (const auto panel = std::dynamic_pointer_cast<ActionProgressDialog>(queued))
            panels.push_back(panel);
    // Two requests were made, so a count of one together with the second action's id shows that
    // the newer panel replaced the older.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels.front()->GetActionId(), Symbol("ACTION_FIXED_PRICE"));
    float x = 0;
    float y = 0;
    panels.front()->GetTranslation(x, y);
    // A quarter of the width 482 is 120.5, and the whole number 120 is what the panel is moved by.
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(y, 0.0f);

    // The earlier one goes first, even when an unknown action or person
    // then builds nothing.
    const PersonObject stranger { Symbol("zeb_unknown") };
    for (const std::pair<const IMapObject*, const char*>& request :
         { std::pair<const IMapObject*, const char*> { &m_Person, "ACTION_UNKNOWN" }, { &stranger, "ACTION_NAP" } }) {
        SCOPED_TRACE(request.second);
        // Each round first queues a panel that does build. The empty result afterwards then shows
        // that the old one was removed, not just that the bad request built nothing.
        director.AddActionProgressDialog(&m_Person, Symbol("ACTION_NAP"), nullptr);
        ASSERT_TRUE(director.GetNotificationOfType(NOTIFICATION_ACTION_PROGRESS));
        director.AddActionProgressDialog(request.first, Symbol(request.second), nullptr);
        EXPECT_FALSE(director.GetNotificationOfType(NOTIFICATION_ACTION_PROGRESS));
    }
    // The builder is static and outlives this test's director, so it is cleared for the tests that
    // follow.
    NotificationDirector::InstallActionProgressDialogBuilder(nullptr);
}

} // namespace
} // namespace qf::app
