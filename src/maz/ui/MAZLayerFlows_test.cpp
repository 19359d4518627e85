// The character-creation screen's endings on a new game from the published
// template, the screen set up over the published appearance set: the accept
// question by mode, what an accepted Zeb writes and the reload it starts, the
// accept that the player cannot pay for, leaving in each mode, and deleting
// with its refusals and telemetry.
#include "maz/ui/MAZLayer.h"

#include "MAZLayerFlowsTestSupport.h"
#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "data/DataTableTestSupport.h"
#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/StringHelper.h"
#include "symbols/UpdatableDatabase.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using MAZLayerFlowsTest = MAZLayerFlowsFixture;

// Calls the screen's TryStartGame, TryExitMAZ and TryRemoveZeb directly, takes the message box
// that each press queues, clicks one of its buttons and checks the save, the Zeb and the requests
// made. Open builds a fresh application, layer stack and screen, but the save and the Zeb last for
// the whole test, so a value left by one case is still there in the next unless it is set again.
// TakeBox counts from its own last call, so it has to follow each press whose box matters. Asked
// puts the application's requests ahead of the callbacks, so its order says nothing about which of
// the two kinds ran first.
TEST_F(MAZLayerFlowsTest, TheAcceptQuestionSaysWhatIsAccepted)
{
    struct Case {
        const char* m_Name;
        int m_Mode;
        const char* m_Title;
        const wchar_t* m_Body;
    };
    // The modes are bit flags. A restyle and the clothing shop expect the same title and body, so
    // kModeClothesOnly adds no question of its own. The names in the second body are the ones
    // SetUp wrote to the record, since nothing is typed here.
    const std::vector<Case> cases = {
        { "the first Zeb of a new game", MAZLayer::kModeFirstZeb, "STRING_NEWGAME",
          L"Start your new town with this Zeb?" },
        { "a Zeb new to the game, named by its fields' prompts", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb,
          "STRING_ADDZEB", L"Welcome Ann Brook to your town?" },
        { "a restyle", MAZLayer::kModeFromGame, "STRING_EDITZEB_ACCEPT_TITLE", L"Keep this new look?" },
        { "the clothing shop", MAZLayer::kModeFromGame | MAZLayer::kModeClothesOnly, "STRING_EDITZEB_ACCEPT_TITLE",
          L"Keep this new look?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        MAZLayer& screen = Open(c.m_Mode);
        ASSERT_TRUE(screen.IsSetUp());
        // Made after Open, so sounds from opening the screen are not recorded and the first entry
        // belongs to the press.
        sound::RecordingSoundManager sounds;
        screen.TryStartGame();
        const std::shared_ptr<MessageBoxDialog> box = TakeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*box), MessageBox::kYesNoLayout);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), Symbol(c.m_Title));
        EXPECT_EQ(MessageBoxTestApplication::Text(*box, "PROMPT"), String(c.m_Body));
        // While the question is up no panel is current.
        EXPECT_EQ(screen.GetCurrentWidget(), nullptr);
        // An empty list has to end the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(sounds.m_Played.empty());
        EXPECT_STREQ(sounds.m_Played.front().m_Event.c_str(), "sound/ui/maz/tickbuttonpress");
        // Nothing is written before the player says yes.
        EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_TRUE(Asked().empty());
    }
}

TEST_F(MAZLayerFlowsTest, AnAcceptedZebIsWrittenThenTheGameLoadsAndTheCallbackRuns)
{
    // The two costs are what the accept should take from the 1000 Zebcoins and 10 lifestyle points
    // set below. m_FirstName is the name expected in the record afterwards, not the one it starts
    // with.
    struct Case {
        const char* m_Name;
        int m_Mode;
        int m_CostZebcoins;
        int m_CostLifestylePoints;
        const wchar_t* m_FirstName;
    };
    const std::vector<Case> cases = {
        { "a new game", MAZLayer::kModeFirstZeb, 0, 0, L"Ann" },
        { "a new Zeb for 200 Zebcoins", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, 200, 0, L"Ann" },
        { "a new Zeb for lifestyle points", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, 0, 4, L"Ann" },
        { "clothes only keep the stored names", MAZLayer::kModeFromGame | MAZLayer::kModeClothesOnly, 0, 0,
          L"Stored" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The case before left the save at kGameRunning, possibly with less money, so without this
        // reset the existence check below would pass even if the accept wrote nothing. The first
        // name goes back to Ann before Open, because the screen takes its prompts from the record
        // as it opens.
        m_Save->SetExistence(SaveGame::kMAZCreate);
        m_Save->SetMoney(1000);
        m_Save->SetLifestylePoints(10);
        m_Zeb->SetFirstName(String(L"Ann"));
        MAZLayer& screen = Open(c.m_Mode);
        // The cost belongs to the screen, and Open makes a new one, so it is set again for each
        // case.
        screen.SetZebCost(c.m_CostZebcoins, c.m_CostLifestylePoints);
        // The screen took the record's names as its prompts; a changed
        // record shows whether the accept writes them.
        m_Zeb->SetFirstName(String(L"Stored"));
        screen.TryStartGame();
        const std::shared_ptr<MessageBoxDialog> box = TakeBox();
        ASSERT_NE(box, nullptr);
        // The checks follow the click with no update in between, so the whole accept has to finish
        // inside the button's handler.
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));

        EXPECT_EQ(m_Save->GetExistence(), SaveGame::kGameRunning);
        // For the 200 Zebcoin case this is 1000 - 200 = 800 with the points still at 10; for the
        // lifestyle case the money stays at 1000 and the points fall to 10 - 4 = 6.
        EXPECT_EQ(m_Save->GetMoney(), 1000 - c.m_CostZebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints(), 10 - c.m_CostLifestylePoints);
        // Nothing was typed, so an accept that writes names puts the prompt Ann over Stored, while
        // the clothes-only accept leaves Stored alone.
        EXPECT_EQ(m_Zeb->GetFirstName(), String(c.m_FirstName));
        EXPECT_EQ(m_Zeb->GetMAZDescription(MAZDescription::Default).GetBaseModel(),
                  screen.GetMAZEditor()->GetMAZDescription().GetBaseModel());
        // The lists must match exactly, so a second load or an abandon callback would fail here
        // too.
        EXPECT_EQ(Asked(), (std::vector<std::string> { "load", "accept callback" }));
        EXPECT_TRUE(screen.HasReloadStarted());
    }
}

TEST_F(MAZLayerFlowsTest, AnAcceptedNeighbourMovesInAndThePendingMoveInNeverOutlivesTheScreen)
{
    // A pending house is what turns this accept into a move-in. It is set before the click, and
    // the result is one more request ahead of the load.
    m_Save->SetNPCMoveInHouse(Symbol("HOUSE_PLAYER_HOME"));
    MAZLayer& screen = Open(MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb);
    screen.TryStartGame();
    const std::shared_ptr<MessageBoxDialog> box = TakeBox();
    ASSERT_NE(box, nullptr);
    // Capturing starts just before the click, so the log holds what the ending prints and not what
    // opening the screen prints.
    zt::StderrCapture capture;
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    const std::string log = capture.Finish();
    EXPECT_EQ(Asked(), (std::vector<std::string> { "move in ZEB_PLAYER_CREATED", "load", "accept callback" }));
    // The application here moves nobody in: the marker, which would hold
    // every later save back, goes with the screen, and the log says so.
    EXPECT_EQ(m_Save->GetNPCMoveInHouse(), Symbol());
    EXPECT_NE(log.find("ZEB_PLAYER_CREATED did not move in; the pending move-in is dropped"), std::string::npos)
        << log;
}

TEST_F(MAZLayerFlowsTest, AnAcceptThePlayerCannotPayForOffersTheStoreAndWritesNothing)
{
    // m_Zebcoins and m_LifestylePoints are the player's balances, not the price. Each case is
    // short by one in one currency and has exactly the price in the other, so the title shows
    // which balance failed and that an exact balance is enough.
    struct Case {
        const char* m_Name;
        int m_Zebcoins;
        int m_LifestylePoints;
        const char* m_Title;
    };
    // The new Zeb costs 200 Zebcoins and 3 lifestyle points.
    const std::vector<Case> cases = {
        { "one Zebcoin short", 199, 3, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE" },
        { "one lifestyle point short", 200, 2, "STRING_NOT_ENOUGH_LSP_TITLE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Save->SetMoney(c.m_Zebcoins);
        m_Save->SetLifestylePoints(c.m_LifestylePoints);
        MAZLayer& screen = Open(MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb);
        screen.SetZebCost(200, 3);
        m_Zeb->SetFirstName(String(L"Stored"));
        screen.TryStartGame();
        const std::shared_ptr<MessageBoxDialog> box = TakeBox();
        ASSERT_NE(box, nullptr);
        // The shortfall is found on the press itself: this box comes up in place of the yes/no
        // accept question.
        EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*box), MessageBox::kBuyNoLayout);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), Symbol(c.m_Title));
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_BUY"));
        // Store pages are recorded apart from the requests, which is why Asked can still be empty
        // below although the store was opened.
        EXPECT_EQ(m_Application->GetStorePages(), std::vector<std::string> { "Add Zeb+callback" });

        // Nothing was charged or written, and the game did not load.
        EXPECT_EQ(m_Save->GetMoney(), c.m_Zebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_LifestylePoints);
        EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_EQ(m_Zeb->GetFirstName(), String(L"Stored"));
        EXPECT_TRUE(Asked().empty());
        EXPECT_FALSE(screen.IsReloadRequested());
    }
}

TEST_F(MAZLayerFlowsTest, LeavingDiscardsOrKeepsTheZebAndLoadsTheGameAsTheModeSays)
{
    // m_Dead carries two expectations: whether the Zeb ends up dead, and whether the pending
    // move-in is cleared.
    struct Case {
        const char* m_Name;
        int m_Mode;
        const char* m_Title;
        bool m_Dead;
        std::vector<std::string> m_Asked;
    };
    const std::vector<Case> cases = {
        { "the first Zeb of a new game starts the slot again", MAZLayer::kModeFirstZeb, "STRING_ABANDONZEB", false,
          { "reload slots", "slot " + std::to_string(0), "load", "abandon callback" } },
        { "a Zeb new to the game goes", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, "STRING_INFORMATION", true,
          { "load", "abandon callback" } },
        { "a restyle keeps the Zeb as stored", MAZLayer::kModeFromGame, "STRING_INFORMATION", false,
          { "load", "abandon callback" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The second case leaves the Zeb dead and the marker cleared. Both are put back, or the
        // restyle after it would start from a discarded Zeb and fail for the wrong reason.
        m_Zeb->SetDead(false);
        m_Save->SetNPCMoveInHouse(Symbol("HOUSE_PLAYER_HOME"));
        // Taken as a copy before the screen opens, so the later comparison is with the look from
        // before the visit.
        const MAZDescription stored = m_Zeb->GetMAZDescription(MAZDescription::Default);
        MAZLayer& screen = Open(c.m_Mode);
        screen.TryExitMAZ();
        const std::shared_ptr<MessageBoxDialog> box = TakeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), Symbol(c.m_Title));
        ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));

        EXPECT_EQ(m_Zeb->IsDead(), c.m_Dead);
        std::vector<std::string> asked = c.m_Asked;
        // The table names slot 0, and the entry is rewritten here with the slot the save reports,
        // so the case holds whatever slot is in use. The size test guards the index; in the
        // two-entry lists the second entry is the callback, which does not begin with "slot " and
        // stays as it is.
        if (asked.size() > 1 && asked[1].rfind("slot ", 0) == 0)
            asked[1] = "slot " + std::to_string(m_Save->GetSlot());
        EXPECT_EQ(Asked(), asked);
        // Nothing of the visit is written.
        EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
        EXPECT_EQ(m_Zeb->GetMAZDescription(MAZDescription::Default).GetBaseModel(), stored.GetBaseModel());
        // A discarded Zeb takes its pending move-in with it.
        EXPECT_EQ(m_Save->GetNPCMoveInHouse() == Symbol(), c.m_Dead);
    }
}

TEST_F(MAZLayerFlowsTest, ANoBringsTheQuestionsBackWithoutAnEnding)
{
    MAZLayer& screen = Open(MAZLayer::kModeFromGame);
    screen.TryStartGame();
    std::shared_ptr<MessageBoxDialog> box = TakeBox();
    ASSERT_NE(box, nullptr);
    // Buttons pressed again while the question waits ask nothing more.
    const size_t boxes = m_Application->Boxes().size();
    screen.TryStartGame();
    screen.TryExitMAZ();
    screen.TryRemoveZeb();
    // The count already includes the waiting accept question, so an equal size means that none of
    // the three presses queued another box.
    EXPECT_EQ(m_Application->Boxes().size(), boxes);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_NO"));
    // Leaving asks its question now, so the No has lifted whatever held back the presses above.
    // TakeBox still finds exactly one new box because those presses added none.
    screen.TryExitMAZ();
    box = TakeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_NO"));
    EXPECT_TRUE(Asked().empty());
    EXPECT_FALSE(screen.IsReloadRequested());
    EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
}

TEST_F(MAZLayerFlowsTest, ADeletedZebIsMarkedDeadWithItsTelemetryAndTheGameLoads)
{
    // Set before the deletion, because the event expected at the end carries this level as three
    // digits, 007.
    m_Save->SetMetascoreLevel(7);
    MAZLayer& screen = Open(MAZLayer::kModeFromGame);
    // Read before anything is deleted, and used to build both the refusal and the farewell text.
    const String name = m_Zeb->GetName();

    // Before the revenue tutorial nobody goes, and the player is told so
    // by name.
    test::GoalDatabaseBuilder goals;
    // One goal is all the refusal needs. The database is written to a temporary folder and mounted
    // at its own path, so that Reload can read it through the VFS beside the published content.
    goals.AddGoal("GOAL_COLLECTREVENUE");
    const std::string folder = zt::MakeTempDir("maz_flows");
    ASSERT_TRUE(zt::WriteFile(folder + "/flows_goals.sb", test::DatabaseImage(goals.GetDatabase())));
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), "/flowtest");
    UpdatableDatabase goalData(CString("flows_goals"));
    ASSERT_TRUE(goalData.Reload(CString("/flowtest/flows_goals.sb")));
    GoalFactory goalFactory;
    goalFactory.UpdateDatabase(Symbol(GoalFactory::kGoalBucket), goalData, true);
    GoalFactory* const previous = GoalFactory::m_Instance;
    // The global pointer now refers to a local object, so it must be put back before the test
    // returns. No ASSERT stands between here and the restore, as a failing one would return early
    // and leave it dangling.
    GoalFactory::m_Instance = &goalFactory;
    GoalIdList order;
    order.push_back(Symbol("GOAL_COLLECTREVENUE"));
    // With this goal in the main order list the next TryRemoveZeb refuses. The list is emptied
    // right after the press, and the second attempt below then gets the real question.
    m_Save->GetGoalList().GetMainGoalList().SaveGoalOrderList(order);
    screen.TryRemoveZeb();
    m_Save->GetGoalList().GetMainGoalList().SaveGoalOrderList(GoalIdList());
    GoalFactory::m_Instance = previous;
    std::shared_ptr<MessageBoxDialog> box = TakeBox();
    ASSERT_NE(box, nullptr);
    // A refusal has only a button to dismiss it, so there is no yes that could delete the Zeb.
    EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*box), MessageBox::kOkLayout);
    EXPECT_EQ(MessageBoxTestApplication::Text(*box, "PROMPT"),
              name + String(L" cannot leave until you have collected your first revenue."));
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_DISMISS"));
    EXPECT_FALSE(m_Zeb->IsDead());
    EXPECT_TRUE(Asked().empty());

    // Afterwards it may go.
    screen.TryRemoveZeb();
    box = TakeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxTestApplication::Text(*box, "PROMPT"), String(L"Say goodbye to ") + name +
                                                                 String(L" for ever?"));
    ASSERT_TRUE(MessageBoxTestApplication::Click(*box, "BTN_YES"));
    EXPECT_TRUE(m_Zeb->IsDead());
    EXPECT_TRUE(m_Save->GetZebWasDeleted());
    // Deleting ends through the abandon callback, not the accept one, and loads the game once.
    EXPECT_EQ(Asked(), (std::vector<std::string> { "load", "abandon callback" }));
    const zorb::TelemetryEvent deleted { 1784, 21, L"007", 0, L"" };
    // Searched for rather than compared with the whole list, because the sink has been collecting
    // since SetUp and other events may stand beside this one.
    EXPECT_NE(std::find(m_Telemetry.begin(), m_Telemetry.end(), deleted), m_Telemetry.end());
}
} // namespace
} // namespace qf::app
