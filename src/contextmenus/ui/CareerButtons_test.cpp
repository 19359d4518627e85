// The career buttons: the go-to-work button's icons and look by the Zeb's
// age, work, competition and hours, and its tap (the running action of a Zeb
// at work, the scene's refusal, the confirmation that sends the Zeb); the
// career icon button's jobless look, a display-only button and the first-job
// guide.
#include "contextmenus/ui/CareerGoToWorkButton.h"
#include "contextmenus/ui/CareerIconButton.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "qf/Event.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Builds the two career buttons from small layouts made in memory and checks them by what they
// leave behind: visible nodes, the clip names of their states and call counters. Before each test
// the fixture puts a fake scene into the engine and a one-action factory into the global slot, and
// takes both out again afterwards. A test sets the flags of a fake Zeb, hands the Zeb to a button,
// then taps it or sends it an event. The outcome is read from the counters of the Zeb and the
// scene and from the message boxes the test application collected.
const char* const kWorkIcons[] = { "ICON_WORK_IDLE", "ICON_WORK_ACTIVE", "ICON_WORK_ATTENTION" };
// Both icon lists feed the layout builder as well as the visibility checks, so a name added to one
// is created and tested together. The icons of one list are expected to show or hide as a group.
const char* const kSchoolIcons[] = { "ICON_SCHOOL_IDLE", "ICON_SCHOOL_ACTIVE", "ICON_SCHOOL_ATTENTION" };

// Loads the test layouts into the shared cache once per process: the static's initializer runs on
// the first call, and later calls from SetUp find it done.
void RegisterCareerButtonTestLayouts()
{
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        // Entities start out visible, so an icon that a test finds hidden was hidden by the button
        // and not by its layout.
        const auto shown = [&db](serialization::Object parent, const char* id) {
            db.AddEntity(parent, id, serialization::Object()).Set("visible", true);
        };
        serialization::Object work = db.AddLayout("career_test_go_to_work");
        work.Set("widget_class", "CareerGoToWorkButton");
        for (const char* icon : kWorkIcons)
            shown(work, icon);
        for (const char* icon : kSchoolIcons)
            shown(work, icon);
        shown(work, "ICON_COMPETE_ACTIVE");
        serialization::Object icon = db.AddLayout("career_test_icon");
        icon.Set("widget_class", "CareerIconButton");
        shown(icon, "UNEMPLOYED");
        // The guide is a layout of its own with a looping clip; the icon layout then takes it in
        // by name as the sub-layout behind its GUIDE node.
        serialization::Object guide = db.AddLayout("career_test_guide");
        db.AddClip(guide, "IDLE_LOOP", 60.0f, 0, 4);
        db.AddEntity(icon, "GUIDE", db.MakeSubLayout("career_test_guide")).Set("visible", true);
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "career_button_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// The buttons as the tests read them: the clip of a state.
class WorkButton final : public CareerGoToWorkButton {
public:
    using CareerGoToWorkButton::CareerGoToWorkButton;
    // The index goes straight into the button's table, so callers pass one of UIButton's state
    // constants. Returning a std::string makes EXPECT_EQ compare the text and not two pointers.
    std::string ClipOf(int state) { return m_StateAnimations[state].c_str(); }
};

class IconButton final : public CareerIconButton {
public:
    using CareerIconButton::CareerIconButton;
    std::string ClipOf(int state) { return m_StateAnimations[state].c_str(); }
};

// A goal keeper that knows a single goal: it holds the first-job tutorial goal while m_FirstJob is
// set and denies any other.
class CareerGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool HasGoal(const Symbol& goal) const override { return m_FirstJob && goal == Symbol(GOAL_TUTE_GET_1_JOB); }
    bool m_FirstJob = false;
};

// The scene: its Zebs by id, whether it lets a Zeb go, whom it sent.
class WorkScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // An id that was not put into m_Zebs gives null, so a test must register each Zeb that a
    // button or a confirmation should find again.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id);
        return found != m_Zebs.end() ? found->second : nullptr;
    }
    // Hands out the scene's own member, so a test that flips m_FirstJob changes the answer the
    // button gets the next time it asks.
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    bool CheckGoToWorkConditions(ZebObject*) override
    {
        // Counted before the answer, so a refusal shows up as a check too.
        ++m_Checked;
        return m_Allowed;
    }
    // Only counts: the Zeb's own flags stay as they were after it is sent.
    void GotoWork(ZebObject*) override { ++m_Sent; }
    // The pointers are not owned; a Zeb must stay alive for as long as something may look it up
    // here.
    std::map<Symbol, IZebObject*> m_Zebs;
    CareerGoals m_Goals;
    bool m_Allowed = true;
    int m_Checked = 0;
    int m_Sent = 0;
};

// A Zeb whose state queries answer from plain flags, so a test can combine states freely, and
// whose two panel calls are only counted. By default it is an adult that neither works nor
// competes and may not go to work.
class WorkingZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    bool IsAdult() const override { return m_Adult; }
    bool IsCompeting() const override { return m_Competing; }
    bool IsWorking() const override { return m_Working; }
    bool CanGotoWork() const override { return m_CanGo; }
    void DisplayActionProgressPanel() override { ++m_ProgressPanels; }
    void StartCareerSelection() override { ++m_Selections; }
    bool m_Adult = true;
    bool m_Competing = false;
    bool m_Working = false;
    bool m_CanGo = false;
    int m_ProgressPanels = 0;
    int m_Selections = 0;
};

class CareerButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCareerButtonTestLayouts();
        // The running action a Zeb at work keeps must be one the game knows.
        test::ActionDatabaseBuilder actions;
        actions.Add("ACTION_TEST_WORK");
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // The factory is a global slot shared by the whole process, so the previous one is kept
        // for TearDown to put back.
        m_ActionsBefore = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Actions;
        m_Engine.SetSceneGame(&m_Scene);
        m_Scene.m_Zebs[Symbol("ZEB_TEST_WORKER")] = &m_Zeb;
    }
    void TearDown() override
    {
        // The scene is declared after the engine and is destroyed before it, so the engine must
        // let go of the pointer first.
        m_Engine.SetSceneGame(nullptr);
        ActionFactory::m_Instance = m_ActionsBefore;
    }

    // The Zeb's record, with a running action when asked.
    std::shared_ptr<ZebRecord> Record(const char* id, bool running)
    {
        serialization::Object zeb = m_Database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        if (running) {
            // The running action is stored as the first entry of zeb_persistence/action_queue, an
            // array of objects made with room for one. Without the running flag neither the object
            // nor the array is created.
            serialization::Array queue = zeb.GetOrCreateObject("zeb_persistence")
                                             .GetOrCreateArray("action_queue",
                                                               serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
            queue.GetOrCreateObject(0).Set("actionID", Symbol("ACTION_TEST_WORK"));
        }
        return std::make_shared<ZebRecord>(nullptr, m_Database, zeb);
    }
    // A node the widget doesn't have counts as hidden, so only a check that expects true also
    // proves that the name exists.
    static bool Visible(LayoutWidget& widget, const char* node)
    {
        const auto found = widget.GetNode(CString(node));
        return found && found->GetVisible();
    }

    MessageBoxTestApplication m_Application { { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> } },
                                              false };
    TestAppEngine m_Engine;
    ActionFactory m_Actions;
    ActionFactory* m_ActionsBefore = nullptr;
    WorkScene m_Scene;
    // Members are built in the order of declaration: Record() writes into the database, and the
    // Zeb takes a bare pointer to the record. Moving one of these three above what it depends on
    // would use it before it exists.
    std::shared_ptr<serialization::Database> m_Database = std::make_shared<serialization::Database>();
    std::shared_ptr<ZebRecord> m_Record = Record("ZEB_TEST_WORKER", false);
    WorkingZeb m_Zeb { Symbol("ZEB_TEST_WORKER"), m_Record.get() };
};

TEST_F(CareerButtonsTest, TheGoToWorkButtonShowsTheZebsWayToWorkOrSchoolAndWhetherItMayGo)
{
    // The first row of flags is copied into the Zeb; the second is what the button must then show:
    // work icons, school icons, competition icon and whether it is enabled.
    struct Case {
        const char* m_Name;
        bool m_Adult, m_Competing, m_Working, m_CanGo;
        bool m_Work, m_School, m_Compete, m_Enabled;
        const char* m_IdleClip;
    };
    // Being at work or at a competition keeps the button enabled although m_CanGo is false. The
    // competing adult, for example, hides all six work and school icons, shows the competition
    // icon and idles on ACTIVE, while the adult with no flag but its age gets a disabled button.
    const Case cases[] = {
        { "an adult free to go", true, false, false, true, true, false, false, true, "ATTENTION" },
        { "an adult at work", true, false, true, false, true, false, false, true, "ACTIVE" },
        { "an adult outside its hours", true, false, false, false, true, false, false, false, "" },
        { "a child free to go to school", false, false, false, true, false, true, false, true, "ATTENTION" },
        { "at a competition only its icon", true, true, false, false, false, false, true, true, "ACTIVE" },
        { "a child at a competition", false, true, false, false, false, false, true, true, "ACTIVE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh button for each case, so no look carries over from the case before.
        const auto button = UILayoutFactory::CreateLayoutOfType<WorkButton>(CString("career_test_go_to_work"));
        ASSERT_NE(button, nullptr);
        m_Zeb.m_Adult = c.m_Adult;
        m_Zeb.m_Competing = c.m_Competing;
        m_Zeb.m_Working = c.m_Working;
        m_Zeb.m_CanGo = c.m_CanGo;
        // Comes after the flags, because the look is checked right after this call with no update
        // in between.
        button->SetZeb(&m_Zeb);
        for (const char* icon : kWorkIcons)
            EXPECT_EQ(Visible(*button, icon), c.m_Work) << icon;
        for (const char* icon : kSchoolIcons)
            EXPECT_EQ(Visible(*button, icon), c.m_School) << icon;
        EXPECT_EQ(Visible(*button, "ICON_COMPETE_ACTIVE"), c.m_Compete);
        EXPECT_EQ(button->IsEnabled(), c.m_Enabled);
        // A disabled button is judged by the clip of its disabled state, so the idle clip in that
        // table row is not compared.
        if (c.m_Enabled)
            EXPECT_EQ(button->ClipOf(UIButton::ButtonStateIdle), c.m_IdleClip);
        else
            EXPECT_EQ(button->ClipOf(UIButton::ButtonStateDisabled), "DISABLED");
    }
}

TEST_F(CareerButtonsTest, ATapShowsTheRunningWorkOrAsksBeforeSendingTheZeb)
{
    // Kept in a local for the whole test, since the Zeb below holds only a bare pointer to it.
    const std::shared_ptr<ZebRecord> running = Record("ZEB_TEST_AT_WORK", true);
    WorkingZeb atWork(Symbol("ZEB_TEST_AT_WORK"), running.get());
    atWork.m_Working = true;
    m_Scene.m_Zebs[Symbol("ZEB_TEST_AT_WORK")] = &atWork;
    struct Case {
        const char* m_Name;
        WorkingZeb* m_Zeb;
        bool m_Allowed;
        int m_Panels, m_Boxes, m_Checked;
    };
    // The counters show how far a tap gets. At work it stops at the progress panel, so the scene
    // is never asked (1, 0, 0); a refusal is one check and no box (0, 0, 1).
    const Case cases[] = {
        { "at work with a running action: its progress, no question", &atWork, true, 1, 0, 0 },
        { "free: the scene's checks, then the question", &m_Zeb, true, 0, 1, 1 },
        { "refused by the scene: nothing more", &m_Zeb, false, 0, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The scene, the application and the Zebs are shared by the cases, so boxes and counters
        // start again from nothing each time.
        m_Application.ClearBoxes();
        m_Scene.m_Checked = 0;
        m_Scene.m_Allowed = c.m_Allowed;
        c.m_Zeb->m_ProgressPanels = 0;
        // Set for each case, so the outcomes differ only by the running work and the scene's
        // answer.
        c.m_Zeb->m_CanGo = true;
        const auto button = UILayoutFactory::CreateLayoutOfType<WorkButton>(CString("career_test_go_to_work"));
        ASSERT_NE(button, nullptr);
        button->SetZeb(c.m_Zeb);
        button->OnClick();
        EXPECT_EQ(c.m_Zeb->m_ProgressPanels, c.m_Panels);
        EXPECT_EQ(m_Application.Boxes().size(), size_t(c.m_Boxes));
        EXPECT_EQ(m_Scene.m_Checked, c.m_Checked);
    }
    // Yes sends the Zeb, found again by its id.
    m_Application.ClearBoxes();
    // The last case of the table left this false, which would stop the tap before the question.
    m_Scene.m_Allowed = true;
    const auto button = UILayoutFactory::CreateLayoutOfType<WorkButton>(CString("career_test_go_to_work"));
    button->SetZeb(&m_Zeb);
    button->OnClick();
    // An assertion and not an expectation, because the first box is read below.
    ASSERT_EQ(m_Application.Boxes().size(), 1u);
    // The question alone must not send the Zeb; only the answer may.
    EXPECT_EQ(m_Scene.m_Sent, 0);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*m_Application.Boxes()[0], "BTN_YES"));
    EXPECT_EQ(m_Scene.m_Sent, 1);
}

TEST_F(CareerButtonsTest, TheCareerIconMarksAJoblessZebAndOnlyAZebsButtonOpensTheCareerChoice)
{
    // A jobless Zeb: the mark and the attention look; a tap asks for a job.
    const auto jobless = UILayoutFactory::CreateLayoutOfType<IconButton>(CString("career_test_icon"));
    ASSERT_NE(jobless, nullptr);
    // The fixture's record holds nothing but the id, so this Zeb has no career.
    jobless->Setup(&m_Zeb, -1);
    EXPECT_TRUE(Visible(*jobless, "UNEMPLOYED"));
    EXPECT_EQ(jobless->ClipOf(UIButton::ButtonStateIdle), "ATTENTION");
    jobless->OnClick();
    EXPECT_EQ(m_Zeb.m_Selections, 1);

    // Set up from a career alone the button only displays.
    const auto display = UILayoutFactory::CreateLayoutOfType<IconButton>(CString("career_test_icon"));
    ASSERT_NE(display, nullptr);
    // Without a Zeb there is nobody to choose a career for, so the button must come out disabled.
    display->Setup(nullptr);
    EXPECT_FALSE(display->IsEnabled());

    // The guide shows while the first-job goal is held, and follows it.
    for (bool held : { true, false, true }) {
        // The flag changes before the event, since the button looks at the goal again when the
        // event arrives. Going from true to false and back checks that the guide can both
        // disappear and return.
        m_Scene.m_Goals.m_FirstJob = held;
        jobless->OnEvent(Event(EventGoalChanged));
        EXPECT_EQ(Visible(*jobless, "GUIDE"), held);
    }
}

} // namespace
} // namespace qf::app
