// The Zeb tracker over a household made in the save: which Zebs get a row,
// the rows' order and their reuse, and the expander's visibility and
// attention.
#include "worldview/ui/HUDTestSupport.h"
#include "worldview/ui/CareerItemSetup.h"
#include "worldview/ui/HUDZebTrackerExpander.h"
#include "worldview/ui/HUDZebTrackerItem.h"
#include "worldview/ui/HUDZebTrackerPanel.h"

#include "LayoutFactoryTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "worldview/ui/Portrait.h"
#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "goals/IGoalKeeper.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "toolkit/ProgressBar.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qf::app {
namespace zeb_tracker_test {

// Whether the help layer shows the whistle guide, as the test sets it.
bool s_WhistleGuide = false;
// Stands in for the help layer's query. It answers for the call-over guide alone, so a question
// about another guide gets false even while the switch is on.
bool WhistleGuideShown(const Symbol& guide)
{
    return s_WhistleGuide && guide == Symbol(GUIDE_CALLOVER_ZEB);
}

// Gives each test an empty household and two houses, one in an unlocked building and one in a
// building that is not, so both outcomes of the home test in CanAddZeb can be reached.
class ZebTrackerTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // Starts from no Zebs, so the rows a test finds are those it added.
        RemoveAllZebs(Game());
        for (const auto& [house, building, state] : {std::tuple{"HOUSE_OPEN", "BLDG_OPEN", kUnlocked},
                                                     std::tuple{"HOUSE_SHUT", "BLDG_SHUT", kVacant}}) {
            AddHouse(Game(), house, building, state);
            // The record is made from the last array element, which is the house AddHouse has just
            // appended.
            serialization::Array houses = Game().GetRoot().GetArray("houses");
            Game().ModifyOrCreateHouseRecord(Symbol(house), houses.GetObject(houses.Size() - 1));
        }
        // Must follow the loop, as the unlocks are cached from the buildings added there.
        Game().CacheBuildingUnlocks();
        // An aliasing pointer with an empty owner: it points at the fixture's game without owning
        // it, so dropping it deletes nothing.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
    }
    void TearDown() override
    {
        // The engine lets go of the game before the base fixture takes it down, so no dangling
        // pointer is left behind.
        m_Engine.SetSaveGame(nullptr);
        SaveGameZebsTest::TearDown();
    }

    // The local shared pointer ends with the call, so the returned reference is good only while
    // the save holds the record, for example until RemoveAllZebs.
    ZebRecord& Add(const char* id, const char* type, const char* home, bool dead = false,
                   const Symbol& age = MAZDescription::AgeAdult)
    {
        std::shared_ptr<ZebRecord> record = AddZeb(Game(), id, type, home, age);
        record->SetDead(dead);
        return *record;
    }

    static std::vector<std::string> RowIds(const UIList& list)
    {
        std::vector<std::string> ids;
        for (const scene2d_new::NodePtr& child : list.GetChildren())
            if (auto row = std::dynamic_pointer_cast<HUDZebTrackerItem>(child))
                ids.emplace_back(row->GetRecord() ? row->GetRecord()->GetID().c_str() : "<none>");
        return ids;
    }

    TestAppEngine m_Engine;
};

TEST_F(ZebTrackerTest, OnlyLivingControllableZebsOfUnlockedHomesAndEventActorsGetARow)
{
    struct Row {
        const char* type;
        const char* home;
        bool dead;
        bool row;
    };
    // Each line varies type, home or death. The two living OBJECT_SANTA lines show that neither
    // LIMBO nor a locked home hides an event actor, and the last line that death still does.
    const std::vector<Row> rows = {
        {"OBJECT_ADULT", "HOUSE_OPEN", false, true},
        {"OBJECT_ADULT", "HOUSE_OPEN", true, false},
        {"OBJECT_ADULT", "HOUSE_SHUT", false, false},
        {"OBJECT_ADULT", "LIMBO", false, false},
        {"OBJECT_POOL_CLEANER", "HOUSE_OPEN", false, false},
        {"OBJECT_SANTA", "LIMBO", false, true},
        {"OBJECT_SANTA", "HOUSE_SHUT", false, true},
        {"OBJECT_SANTA", "LIMBO", true, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        // Each record gets its own id because the earlier ones stay in the save during the loop.
        const std::string id = "ZEB_" + std::to_string(index++);
        EXPECT_EQ(HUDZebTrackerPanel::CanAddZeb(Add(id.c_str(), row.type, row.home, row.dead)), row.row)
            << row.type << " at " << row.home << (row.dead ? ", dead" : "");
    }
}

// Follows one list through three refreshes: a first build from rows already there, a plain refresh
// that changes nothing, and a forced rebuild that needs one row more than the pool holds.
TEST_F(ZebTrackerTest, EventActorsComeFirstThenTheHouseholdInSaveOrderAndRowsAreReusedLastInFirstOut)
{
    // The event actor is added between two adults on purpose, so that finding it first proves the
    // sorting and not the save's order.
    Add("ZEB_ANN", "OBJECT_ADULT", "HOUSE_OPEN");
    Add("ZEB_SANTA", "OBJECT_SANTA", "LIMBO");
    Add("ZEB_BOB", "OBJECT_ADULT", "HOUSE_OPEN");
    Add("ZEB_GONE", "OBJECT_ADULT", "HOUSE_OPEN", true);

    auto panel = std::make_shared<HUDZebTrackerPanel>(nullptr);
    panel->Init();
    // Three rows the list already shows; the pool hands the last out first.
    std::vector<std::shared_ptr<HUDZebTrackerItem>> made;
    for (const char* id : {"OLD_1", "OLD_2", "OLD_3"}) {
        made.push_back(std::make_shared<HUDZebTrackerItem>(Symbol(id), nullptr));
        panel->GetList()->AddListItem(made.back());
    }
    EXPECT_FALSE(panel->IsListBuilt());
    // The flags are 0, so the rebuild comes from the list not having been built yet.
    panel->OnEvent(RefreshEvent(0));
    ASSERT_TRUE(panel->IsListBuilt()) << "the first refresh builds the list";
    EXPECT_EQ(RowIds(*panel->GetList()), (std::vector<std::string>{"ZEB_SANTA", "ZEB_ANN", "ZEB_BOB"}));
    // A reference, not a copy: the checks after the later rebuild read the new children through
    // it.
    const auto& children = panel->GetList()->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    // The pool was filled as made[0], made[1], made[2] and gives out its last row first, so the
    // order is reversed. Comparing pointers proves that the rows were reused and not made anew.
    EXPECT_EQ(children[0], made[2]);
    EXPECT_EQ(children[1], made[1]);
    EXPECT_EQ(children[2], made[0]);

    Add("ZEB_CAT", "OBJECT_ADULT", "HOUSE_OPEN");
    // The new Zeb is in the save by now, so a count that stays at 3 shows that the list was not
    // rebuilt.
    panel->OnEvent(RefreshEvent(0));
    EXPECT_EQ(RowIds(*panel->GetList()).size(), 3u) << "a plain refresh keeps a built list";
    {
        // The fourth row is made from the published row layout.
        LayoutFactoryTestApplication application{{
            {"HUDZebTrackerItem", &UILayoutFactory::CreateWidgetOfType<HUDZebTrackerItem>},
            {"Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait>},
            {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
            {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
        }};
        // The layouts must be registered before the refresh below, since the pool runs dry at the
        // fourth Zeb and makes that row from its layout.
        RegisterTestLayouts(CString("/published/layouts/layouts.sb"));
        panel->OnEvent(RefreshEvent(1));
    }
    EXPECT_EQ(RowIds(*panel->GetList()), (std::vector<std::string>{"ZEB_SANTA", "ZEB_ANN", "ZEB_BOB", "ZEB_CAT"}));
    ASSERT_EQ(children.size(), 4u);
    // The list held made[2], made[1], made[0] and the pool was filled in that order, so made[0] is
    // now the last in and the first out.
    EXPECT_EQ(children[0], made[0]) << "the rows came back in list order and went out last first";
    // The three old rows were used up by the Zebs before it, so the last child must be the newly
    // made one.
    auto made4 = std::dynamic_pointer_cast<HUDZebTrackerItem>(children[3]);
    ASSERT_NE(made4, nullptr);
    EXPECT_EQ(made4->GetIdentifier(), Symbol("ZEB_CAT").GetSymbol());
    EXPECT_NE(made4->GetCastNodeNoCreate<UIButton>("BUTTON_WHISTLE"), nullptr) << "the row layout has its buttons";
}

using ClipButton = ClipRecorder<UIButton>;

// Attention needs both conditions, so the table turns them on one after the other: no guide, guide
// while collapsed, guide while expanded.
TEST_F(ZebTrackerTest, TheExpandButtonCallsForAttentionOnlyWhileCollapsedUnderTheWhistleGuide)
{
    HUDTutorial::InstallHelpGuideShown(&WhistleGuideShown);
    auto expander = std::make_shared<HUDZebTrackerExpander>(nullptr);
    auto button = std::make_shared<ClipButton>(nullptr);
    // The button needs its identifier and its place in the expander before Init, after which the
    // expander is expected to hold it.
    button->SetIdentifier(Symbol(BTN_EXPAND).GetSymbol());
    expander->AppendChild(button);
    expander->Init();
    ASSERT_EQ(expander->GetExpandButton(), button);

    struct Row {
        bool guide, expanded;
        const char* clip;
    };
    for (const Row& row : std::vector<Row>{{false, false, "IDLE"}, {true, false, "ATTENTION"}, {true, true, "IDLE"}}) {
        s_WhistleGuide = row.guide;
        if (row.expanded)
            expander->SetFlags(ExpandablePanel::kFlagUserExpanded);
        else
            expander->ClearExpandFlags();
        expander->CheckGuideExpandButton();
        // Both states are checked, so the clip has to be the same for the resting button and for a
        // pointer that is not inside it.
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStateIdle), row.clip) << row.guide << row.expanded;
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStateNotInside), row.clip);
    }
    // The hook and the switch outlive the test, so both are put back for the tests that run after
    // it.
    HUDTutorial::InstallHelpGuideShown(nullptr);
    s_WhistleGuide = false;
}

// ---- the rows ----

// A live Zeb whose state the test sets; the world scene below reads it back
// from the pointer the row hands it.
class TrackedZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    bool IsActive() const override { return m_Active; }
    bool IsBusy() const override { return m_Busy; }
    bool IsHousebound() const override { return m_Housebound; }
    float GetCurrentActionCompletionPercentage(int) const override { return m_Fraction; }
    // The pointer is only a disguise for this fake and must go back through Of before use; reading
    // it as a real ZebObject would be undefined.
    ZebObject* ToZebObject() override { return reinterpret_cast<ZebObject*>(this); }
    static const TrackedZeb& Of(const ZebObject* zeb) { return *reinterpret_cast<const TrackedZeb*>(zeb); }

    bool m_Active = false;
    bool m_Busy = false;
    bool m_Loading = false;
    bool m_Housebound = false;
    bool m_Babysitting = false;
    bool m_CotBaby = false;
    // Negative means no action, so a row shows no progress until a test sets a fraction.
    float m_Fraction = -1.0f;
};

// Plays the world for the rows: questions are answered from the fake Zeb's fields, and actions and
// messages are written to m_Log in the order they happen, so a test can compare the whole course
// of a tap.
class TrackerWorld final : public IWorldspaceScene {
public:
    TrackerWorld() { Install(this); }
    ~TrackerWorld() override
    {
        // Removes only itself, so a scene installed later is not taken away by this one's end.
        if (Get() == this)
            Install(nullptr);
    }
    bool HasActiveCamera() const override { return true; }
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const override { return point; }
    int32_t GetCurrentFloor() const override { return 0; }
    int32_t GetTopFloor() const override { return 0; }
    Symbol GetHouseID() const override { return m_Lot; }
    bool IsZebLoading(const ZebObject* zeb) const override { return TrackedZeb::Of(zeb).m_Loading; }
    bool IsBabysitting(const ZebObject* zeb) const override { return TrackedZeb::Of(zeb).m_Babysitting; }
    bool NeedsToTakeCareOfBabyInCot(const ZebObject* zeb) const override { return TrackedZeb::Of(zeb).m_CotBaby; }
    void QueueLeaveArea(const ZebObject*, const Symbol& destination) override
    {
        m_Log.push_back("leave:" + std::string(destination.c_str()));
    }
    void CallOver(const Symbol& id) override { m_Log.push_back("callover:" + std::string(id.c_str())); }
    int32_t GetActiveControllableZebCount() const override { return m_ActiveCount; }
    // Only the body is logged, which tells the two babysitter refusals apart, as they share one
    // title.
    void ShowMessage(const Symbol&, const Symbol& body) override { m_Log.push_back(body.c_str()); }
    void ShowHouseboundMessage(const Symbol& id) override { m_Log.push_back("housebound:" + std::string(id.c_str())); }

    Symbol m_Lot{"HOUSE_OPEN"};
    int32_t m_ActiveCount = 0;
    std::vector<std::string> m_Log;
};

// Adds a world, a scene and one live Zeb around a single row. The row gets only the whistle and
// home buttons and the percentage, so these tests also run Setup and the updates with the
// portrait, bar, status and work button missing.
class ZebTrackerRowTest : public ZebTrackerTest {
protected:
    void SetUp() override
    {
        ZebTrackerTest::SetUp();
        m_Engine.SetSceneGame(&m_Scene);
        // The key must equal the record's id, since GetZeb asks the scene by that id.
        m_Scene.m_Zebs["ZEB_ROW"] = &m_Zeb;
        m_Row = std::make_shared<HUDZebTrackerItem>(Symbol("ZEB_ROW"), nullptr);
        for (const char* name : {"BUTTON_WHISTLE", "BUTTON_HOME"}) {
            auto button = std::make_shared<UIButton>(nullptr);
            button->SetIdentifier(qf::Symbol(name));
            m_Row->AppendChild(button);
        }
        m_Percentage = std::make_shared<scene2d_new::Text>(nullptr);
        m_Percentage->SetIdentifier(qf::Symbol("ACTION_PERCENTAGE"));
        m_Row->AppendChild(m_Percentage);
        // Init comes once the children are in place; the record follows later through SetupRow.
        m_Row->Init();
    }
    void TearDown() override
    {
        // The row goes first, while the scene it looks its Zeb up in is still installed.
        m_Row.reset();
        m_Engine.SetSceneGame(nullptr);
        ZebTrackerTest::TearDown();
    }
    // Makes the record and hands it to the row with no handler, so only the taps the row wires
    // itself are in play.
    void SetupRow(const char* type, const char* home, const Symbol& age = MAZDescription::AgeAdult)
    {
        Add("ZEB_ROW", type, home, false, age);
        m_Row->Setup(Game().GetZebRecord(Symbol("ZEB_ROW")), nullptr);
    }
    std::shared_ptr<UIButton> Button(const char* name) { return m_Row->GetCastNodeNoCreate<UIButton>(name); }
    // The Zeb's running action: walking out towards `place`.
    static void LeaveFor(ZebRecord& zeb, const char* place)
    {
        serialization::Object zebObject = zeb.GetZebObject();
        SetRunningAction(zebObject, "ACTION_LEAVEAREA", place);
        // Checks that the change made through the object reached the record; if it had stayed in a
        // copy, the toddler cases would pass or fail for the wrong reason.
        ASSERT_EQ(zeb.GetActiveActionArg4(), Symbol(place));
    }

    TrackerWorld m_World;
    HUDTestScene m_Scene;
    TrackedZeb m_Zeb;
    std::shared_ptr<HUDZebTrackerItem> m_Row;
    std::shared_ptr<scene2d_new::Text> m_Percentage;
};

// The Zeb's home is HOUSE_OPEN in each line, so the lot decides between here and at home. The last
// column is the Availability value: 1 call over, 2 go home, 0 neither.
TEST_F(ZebTrackerRowTest, TheZebsStateChoosesBetweenWhistleAndHomeButton)
{
    struct Row {
        const char* what;
        const char* type;
        bool busy, loading, active, townMap;
        const char* lot;
        int state;
    };
    const std::vector<Row> rows = {
        {"away, on a lot", "OBJECT_ADULT", false, false, false, false, "HOUSE_OPEN", 1},
        {"away, town map", "OBJECT_ADULT", false, false, false, true, "", 0},
        {"here, on another lot", "OBJECT_ADULT", false, false, true, false, "HOUSE_SHUT", 2},
        {"here, on its home lot", "OBJECT_ADULT", false, false, true, false, "HOUSE_OPEN", 0},
        {"busy", "OBJECT_ADULT", true, false, false, false, "HOUSE_SHUT", 0},
        {"loading", "OBJECT_ADULT", false, true, true, false, "HOUSE_SHUT", 0},
        {"infant", "OBJECT_INFANT", false, false, false, false, "HOUSE_SHUT", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each pass adds ZEB_ROW again, so the one before has to go.
        RemoveAllZebs(Game());
        SetupRow(row.type, "HOUSE_OPEN");
        m_Zeb.m_Busy = row.busy;
        m_Zeb.m_Loading = row.loading;
        m_Zeb.m_Active = row.active;
        m_Scene.m_MapMode = row.townMap;
        m_World.m_Lot = Symbol(row.lot);
        // Setup already refreshed the buttons, but with the previous line's state, so they are
        // refreshed again once the fields are set.
        m_Row->RefreshButtons();
        EXPECT_EQ(m_Row->GetZebAvailabilityState(), row.state);
        EXPECT_EQ(Button("BUTTON_WHISTLE")->IsEnabled(), row.state == 1);
        EXPECT_EQ(Button("BUTTON_HOME")->IsEnabled(), row.state == 2);
        EXPECT_EQ(Button("BUTTON_WHISTLE")->GetVisible(), row.state == 1);
        // Differs from the enabled check on purpose: in state 0 the home button is visible but
        // disabled.
        EXPECT_EQ(Button("BUTTON_HOME")->GetVisible(), row.state != 1);
    }
}

// Each line sets up one reason to refuse, or none, and names the full expected world and goal
// logs. A refusal must leave the goals untouched.
TEST_F(ZebTrackerRowTest, WhistlingRefusesTooManyZebsCarersAndTheHouseboundAndOtherwiseCallsOver)
{
    Add("ZEB_NANNY", "OBJECT_ADULT", "HOUSE_SHUT");
    struct Row {
        const char* what;
        int active;
        bool babysitting, cotBaby, housebound, toddler, community;
        std::vector<std::string> world;
        std::vector<std::string> goals;
        // Adults (the row's Zeb among them) where the row's Zeb is, while a
        // toddler walks there; 0: no toddler on its way.
        int adultsWhereAToddlerHeads = 0;
    };
    // The counts 6 and 5 sit on both sides of the limit: the sixth active Zeb may still be called,
    // a seventh may not. In the goal logs, auto:39 stands for any call, auto:32 for the player's
    // home and check:.../30 for the visit to a community lot.
    const std::vector<Row> rows = {
        {"the tier's limit", 6, false, false, false, false, false, {"STRING_TOO_MANY_ZEBS"}, {}},
        {"babysitting", 0, true, false, false, false, false, {"STRING_BABYSITTER_MSG"}, {}},
        {"a baby in a cot", 0, false, true, false, false, false, {"STRING_BABYBUILDING_MSG"}, {}},
        {"a toddler to a lot without adults", 0, false, false, false, true, false,
         {"STRING_TODDLER_CALLOVER_NOADULT_MSG"}, {}},
        {"housebound", 0, false, false, true, false, false, {"housebound:ZEB_ROW"}, {}},
        {"to the player's home", 5, false, false, false, false, false, {"callover:ZEB_ROW"},
         {"GOAL_TUTE_WHISTLEFORZEB", "auto:39", "auto:32"}},
        {"to a community lot", 0, false, false, false, false, true, {"callover:ZEB_ROW"},
         {"GOAL_TUTE_WHISTLEFORZEB", "auto:39", "check:BLDG_SHUT/30"}},
        {"the only adult where a toddler is heading", 0, false, false, false, false, false,
         {"STRING_TODDLER_CALLOVER_NOADULT_MSG"}, {}, 1},
        {"an adult where a toddler is heading, with another adult there", 0, false, false, false, false, false,
         {"callover:ZEB_ROW"}, {"GOAL_TUTE_WHISTLEFORZEB", "auto:39", "auto:32"}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Game().GetZebRecord(Symbol("ZEB_ROW")) ? void(RemoveAllZebs(Game())) : void();
        // Puts an adult at HOUSE_SHUT, the lot most lines call to, so that the missing adult is a
        // matter of the lines that ask for it.
        Add("ZEB_NANNY", "OBJECT_ADULT", "HOUSE_SHUT");
        if (row.toddler)
            SetupRow("OBJECT_TODDLER", "HOUSE_OPEN", MAZDescription::AgeToddler);
        else
            SetupRow("OBJECT_ADULT", "HOUSE_OPEN");
        if (row.adultsWhereAToddlerHeads > 0) {
            ZebRecord& toddler = Add("ZEB_TOT", "OBJECT_TODDLER", "HOUSE_OPEN", false, MAZDescription::AgeToddler);
            // The toddler is placed away from its home and walks back to HOUSE_OPEN, so it is on
            // its way to where the row's Zeb is and not there already.
            toddler.SetMapLocation(Symbol("HOUSE_SHUT"));
            LeaveFor(toddler, "HOUSE_OPEN");
        }
        // With the aunt the house counts two adults, one above the limit that refuses, so the
        // row's Zeb may go.
        if (row.adultsWhereAToddlerHeads > 1)
            Add("ZEB_AUNT", "OBJECT_ADULT", "HOUSE_OPEN");
        // The toddler is called to a lot where nobody lives, which gives 0 adults there.
        // HOUSE_SHUT is not the row's home, so the housebound line is refused as well.
        m_World.m_Lot = Symbol(row.toddler ? "HOUSE_EMPTY" : "HOUSE_SHUT");
        m_World.m_ActiveCount = row.active;
        // The logs are kept by the fixture, so each line starts by emptying them.
        m_World.m_Log.clear();
        m_Scene.m_Keeper.m_Log.clear();
        m_Scene.m_AtCommunityLot = row.community;
        // TryCallOver returns silently for an active Zeb, and then no line would reach the check
        // it is about.
        m_Zeb.m_Active = false;
        m_Zeb.m_Babysitting = row.babysitting;
        m_Zeb.m_CotBaby = row.cotBaby;
        m_Zeb.m_Housebound = row.housebound;
        m_Row->TryCallOver();
        // The whole logs are compared, so an extra message, a second call or a stray goal fails
        // the line too.
        EXPECT_EQ(m_World.m_Log, row.world);
        EXPECT_EQ(m_Scene.m_Keeper.m_Log, row.goals);
    }
}

TEST_F(ZebTrackerRowTest, SendingHomeQueuesTheWalkOnlyForAZebOnTheLot)
{
    SetupRow("OBJECT_ADULT", "HOUSE_OPEN");
    m_World.m_Lot = Symbol("HOUSE_SHUT");
    // The Zeb is not active yet, so the tap must end before anything is queued or told to a goal.
    m_Row->TryGoHome();
    EXPECT_TRUE(m_World.m_Log.empty()) << "not on the lot";
    m_Zeb.m_Active = true;
    m_Row->TryGoHome();
    EXPECT_EQ(m_World.m_Log, std::vector<std::string>{"leave:HOUSE_OPEN"});
    // The log was not cleared between the two taps, so finding each goal once also shows that the
    // first tap completed none.
    EXPECT_EQ(m_Scene.m_Keeper.m_Log, (std::vector<std::string>{"GOAL_TUTE_WHISTLEFORZEB", "auto:39", "auto:32"}));
}

// The values sit at the edges: just below done, just begun, done, and the negative value that
// hides the text.
TEST_F(ZebTrackerRowTest, TheActionsPercentageIsTruncatedAndHiddenWithoutAnAction)
{
    SetupRow("OBJECT_ADULT", "HOUSE_OPEN");
    // {fraction done, percentage shown, "" for hidden}
    for (const auto& [fraction, shown] : std::vector<std::pair<float, std::string>>{
             {0.999f, "99"}, {0.0f, "0"}, {1.0f, "100"}, {-1.0f, ""}}) {
        m_Zeb.m_Fraction = fraction;
        m_Row->OnUpdate(Timestep(16));
        EXPECT_EQ(m_Percentage->GetVisible(), !shown.empty()) << fraction;
        if (!shown.empty()) {
            // Searches for the number instead of comparing the whole text, since the format around
            // it comes from the localized strings.
            EXPECT_NE(StringToCString(m_Percentage->GetText()).find(shown.c_str()), std::string::npos)
                << fraction << " shows " << StringToCString(m_Percentage->GetText()).c_str();
        }
    }
}

// The steps change one input at a time and come back to the active look at the end, so a row that
// missed a change in either direction would be caught.
TEST_F(ZebTrackerRowTest, ThePlayersRowLooksActiveOffTheTownMapAndChangesOnlyWhenThatChanges)
{
    SetupRow("OBJECT_ADULT", "HOUSE_OPEN");
    // {the row's Zeb is the player's, town map, active look}
    for (const auto& [player, townMap, active] : std::vector<std::tuple<bool, bool, bool>>{
             {false, false, false}, {true, false, true}, {true, true, false}, {true, false, true}}) {
        m_Scene.m_Player = player ? &m_Zeb : nullptr;
        m_Scene.m_MapMode = townMap;
        // Goes through OnEvent, so the test also covers that a refresh event reaches Refresh
        // without a frame update.
        m_Row->OnEvent(RefreshEvent(0));
        EXPECT_EQ(m_Row->IsShownActive(), active) << player << townMap;
        EXPECT_EQ(m_Row->IsSelected(), active);
        // The flag set by Setup is used up by the first refresh; the later steps get past the
        // unchanged test only because player or map differ from the last time.
        EXPECT_FALSE(m_Row->NeedsRefresh());
    }
}

// The careers' go-to-work button as the row sees it: told its Zeb.
class RecordingWorkButton final : public UIButton, public ICareerGoToWorkButton {
public:
    // The identifier is the one Setup looks up for the work button.
    RecordingWorkButton() : UIButton(nullptr) { SetIdentifier(qf::Symbol("BUTTON_WORK")); }
    // Each call is kept, null included, so a test can tell "told of no Zeb" from "not told".
    void SetZeb(IZebObject* zeb) override { m_Told.push_back(zeb); }
    std::vector<IZebObject*> m_Told;
};

TEST_F(ZebTrackerRowTest, TheWorkButtonIsToldTheRowsZebAndServesTheRowsHandler)
{
    auto work = std::make_shared<RecordingWorkButton>();
    // Must be in the row before Setup, which is where the button is looked up and told its Zeb.
    m_Row->AppendChild(work);
    Add("ZEB_ROW", "OBJECT_ADULT", "HOUSE_OPEN", false, MAZDescription::AgeAdult);
    std::vector<std::string> taps;
    // Calls Setup directly because SetupRow passes no handler, and the handler is what the click
    // below has to reach.
    m_Row->Setup(Game().GetZebRecord(Symbol("ZEB_ROW")),
                 [&taps](const UIButton* button, uint32_t) { taps.push_back(Symbol(button->GetIdentifier()).c_str()); });
    EXPECT_EQ(work->m_Told, (std::vector<IZebObject*>{&m_Zeb}));
    // The handler gets the tapped button itself, so its identifier tells which control of the row
    // was used.
    work->OnClick();
    EXPECT_EQ(taps, (std::vector<std::string>{"BUTTON_WORK"}));

    // A row whose Zeb the scene no longer has tells the button of no Zeb.
    m_Scene.m_Zebs.erase("ZEB_ROW");
    // The record is still in the save but GetZeb now finds nothing, so a second Setup must replace
    // the old pointer with null and not leave the button with a Zeb that is gone.
    m_Row->Setup(Game().GetZebRecord(Symbol("ZEB_ROW")), nullptr);
    EXPECT_EQ(work->m_Told, (std::vector<IZebObject*>{&m_Zeb, nullptr}));
}

} // namespace zeb_tracker_test
} // namespace qf::app
