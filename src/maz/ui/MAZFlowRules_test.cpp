// The rules that end the character-creation screen, on a small town of a new
// game: which check keeps a Zeb from being deleted (the first that holds),
// whether the save can pay for a new Zeb, and what an accepted Zeb writes.
// The Zeb test support reads the object table through its data set.
#include "symbols/UpdatableDatabase.h"

#include "maz/ui/MAZFlowRules.h"

#include "savegame/SaveGameZebsTestSupport.h"

#include "data/DataTableTestSupport.h"

#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "savegame/SaveGameProgress.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Runs the rules against a SaveGame from the base fixture, with small action and goal factories
// standing in the global instance pointers. Setup builds the factories first and then the adults;
// each row arranges its case, calls one rule and compares the outcome. Two of the tests call
// TearDown and SetUp by hand between rows, so the pair must be repeatable and must leave the
// globals as it found them.
class MAZFlowRulesTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // Changing and browsing clothes are the actions that bring a Zeb to
        // the screen; sitting is any other.
        ActionDatabaseBuilder actions;
        actions.Add("ACTION_TEST_SIT");
        actions.Add("ACTION_CHANGECLOTHES");
        actions.Add("ACTION_BROWSECLOTHES");
        // The factory goes into the global pointer only after its table has loaded, and the
        // pointer it displaces is kept for TearDown.
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(actions.Get()));
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = m_Actions.get();

        // The revenue tutorial is a goal the game knows.
        GoalDatabaseBuilder goals;
        goals.AddGoal("GOAL_COLLECTREVENUE");
        // The goal table makes a detour through a file because the database is reloaded by path.
        // It is written below m_Root and read back as /tmp/flow_goals.sb, so both paths must lead
        // to the same file.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/flow_goals.sb", test::DatabaseImage(goals.GetDatabase())));
        m_GoalData = std::make_unique<UpdatableDatabase>(CString("flow_goals"));
        ASSERT_TRUE(m_GoalData->Reload(CString("/tmp/flow_goals.sb")));
        m_Goals = std::make_unique<GoalFactory>();
        m_Goals->UpdateDatabase(Symbol(GoalFactory::kGoalBucket), *m_GoalData, true);
        m_PreviousGoals = GoalFactory::m_Instance;
        GoalFactory::m_Instance = m_Goals.get();

        // The new game's household lives at home with the two parents; the
        // visitor, who lives there too, is alone on another lot.
        SaveGame& game = Game();
        const Symbol adult = MAZDescription::AgeAdult;
        m_Mother = AddZeb(game, "ADULT_2", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexFemale);
        m_Father = AddZeb(game, "ADULT_3", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
        m_Visitor = AddZeb(game, "ADULT_4", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexFemale);
        // Only the map location moves; the home stays HOUSE_PLAYER_HOME. The delete checks read
        // the map location, so the visitor is the one adult at kAway while the mother still has
        // the father beside her.
        m_Visitor->SetMapLocation(Symbol(kAway));
    }

    static constexpr const char* kAway = "HOUSE_NEIGHBOUR";

    // A Zeb of the household at the place.
    std::shared_ptr<ZebRecord> AddAt(const char* id, const char* type, const Symbol& age, const char* place)
    {
        // The Zeb is first added as living at the player's home and then moved, so a place other
        // than home changes only where it stands.
        std::shared_ptr<ZebRecord> zeb = AddZeb(Game(), id, type, "HOUSE_PLAYER_HOME", age);
        zeb->SetMapLocation(Symbol(place));
        return zeb;
    }

    void TearDown() override
    {
        // Each global pointer is put back before its factory is destroyed, so it never points at a
        // dead object. The base fixture is torn down last, the reverse of SetUp.
        GoalFactory::m_Instance = m_PreviousGoals;
        m_Goals.reset();
        m_GoalData.reset();
        ActionFactory::m_Instance = m_PreviousActions;
        m_Actions.reset();
        SaveGameZebsTest::TearDown();
    }

    void SetRunning(const std::shared_ptr<ZebRecord>& zeb, const char* action)
    {
        // The action is written into the Zeb's serialized object, looked up by id in the current
        // game, and not through a setter of the record.
        serialization::Object object = FindZeb(Game(), zeb->GetID().c_str());
        SetRunningAction(object, action, "");
    }

    // The revenue tutorial is still to come.
    void HoldRevenueTutorial()
    {
        // Without this call the rows expect the goal to count as completed. Listing it in the main
        // goal order is what makes it pending, and the check below confirms that the factory knows
        // the same id.
        GoalIdList order;
        order.push_back(Symbol("GOAL_COLLECTREVENUE"));
        Game().GetGoalList().GetMainGoalList().SaveGoalOrderList(order);
        ASSERT_NE(m_Goals->GetGoal(Symbol("GOAL_COLLECTREVENUE")), nullptr);
    }

    // These records belong to the current game, and SetUp replaces them, so a pointer copied from
    // an earlier row refers to a Zeb of the old town.
    std::shared_ptr<ZebRecord> m_Mother;
    std::shared_ptr<ZebRecord> m_Father;
    std::shared_ptr<ZebRecord> m_Visitor;
    std::unique_ptr<ActionFactory> m_Actions;
    // Not owned: this is whatever instance was installed before SetUp, possibly null.
    ActionFactory* m_PreviousActions = nullptr;
    std::unique_ptr<UpdatableDatabase> m_GoalData;
    std::unique_ptr<GoalFactory> m_Goals;
    GoalFactory* m_PreviousGoals = nullptr;
};

TEST_F(MAZFlowRulesTest, TheFirstDeleteCheckThatHoldsIsTheOneGiven)
{
    struct Case {
        const char* m_Name;
        // Arranges the row on the fixture and returns the Zeb to ask about. It has to be a
        // function because the table is built before the loop makes each row's town; a stored
        // record would come from the wrong one.
        std::function<std::shared_ptr<ZebRecord>(MAZFlowRulesTest&)> m_Arrange;
        const char* m_Refusal;
    };
    // Each row starts from the same town: the mother and father at home with
    // the new game's two, the visitor alone on another lot, the revenue
    // tutorial done.
    const std::vector<Case> cases = {
        { "a Zeb of a full town may go",
          [](MAZFlowRulesTest& t) { return t.m_Mother; }, "" },
        { "a parent whose child has no other living parent stays, whatever else holds",
          [](MAZFlowRulesTest& t) {
              // The toddler at kAway also makes the babysitter check hold, and the lines below add
              // a running action and the pending tutorial. Four checks hold at once, and the
              // parent's must win.
              auto child = t.AddAt("TODDLER_5", "OBJECT_TODDLER", MAZDescription::AgeToddler, kAway);
              child->SetParents(Symbol("ADULT_4"), Symbol("ADULT_9"));
              t.SetRunning(t.m_Visitor, "ACTION_TEST_SIT");
              t.HoldRevenueTutorial();
              return t.m_Visitor;
          },
          "STRING_DELETE_ZEB_PARENT" },
        { "a parent of a child whose other parent lives may go",
          [](MAZFlowRulesTest& t) {
              // Both named parents are living Zebs of this town, so the mother is not the only
              // parent.
              auto child = t.AddAt("TWEEN_5", "OBJECT_TWEEN", MAZDescription::AgeTween, "HOUSE_PLAYER_HOME");
              child->SetParents(Symbol("ADULT_2"), Symbol("ADULT_3"));
              return t.m_Mother;
          },
          "" },
        { "the last adult beside a toddler stays",
          [](MAZFlowRulesTest& t) {
              // The visitor is the one adult at kAway, so the count is 1, and the toddler there
              // completes the condition.
              t.AddAt("TODDLER_5", "OBJECT_TODDLER", MAZDescription::AgeToddler, kAway);
              return t.m_Visitor;
          },
          "STRING_DELETE_ZEB_BABYSITTER" },
        { "one of two adults beside a toddler may go",
          [](MAZFlowRulesTest& t) {
              t.AddAt("TODDLER_5", "OBJECT_TODDLER", MAZDescription::AgeToddler, "HOUSE_PLAYER_HOME");
              return t.m_Mother;
          },
          "" },
        { "the last adult beside a tween may go",
          [](MAZFlowRulesTest& t) {
              // The adult count is 1 here too, but a tween is not a child who needs a sitter, so
              // the chain runs to its end.
              t.AddAt("TWEEN_5", "OBJECT_TWEEN", MAZDescription::AgeTween, kAway);
              return t.m_Visitor;
          },
          "" },
        { "the last adult of the house building a baby stays",
          [](MAZFlowRulesTest& t) {
              // No child stands at kAway, so the babysitter check passes and the construction
              // house alone causes the refusal.
              t.Game().GetBuildings().SetBabyConstructionHouse(Symbol(kAway));
              return t.m_Visitor;
          },
          "STRING_DELETE_ZEB_BABYBUILDING" },
        { "one of two adults of the house building a baby may go",
          [](MAZFlowRulesTest& t) {
              // The house matches the mother's location, but the father is there as well, so she
              // is not the last adult.
              t.Game().GetBuildings().SetBabyConstructionHouse(Symbol("HOUSE_PLAYER_HOME"));
              return t.m_Mother;
          },
          "" },
        { "a Zeb at another action is busy",
          [](MAZFlowRulesTest& t) {
              t.SetRunning(t.m_Mother, "ACTION_TEST_SIT");
              return t.m_Mother;
          },
          "STRING_DELETE_ZEB_BUSY" },
        { "a Zeb changing clothes is not busy",
          [](MAZFlowRulesTest& t) {
              t.SetRunning(t.m_Mother, "ACTION_CHANGECLOTHES");
              return t.m_Mother;
          },
          "" },
        { "a Zeb browsing clothes is not busy",
          [](MAZFlowRulesTest& t) {
              t.SetRunning(t.m_Mother, "ACTION_BROWSECLOTHES");
              return t.m_Mother;
          },
          "" },
        { "the last Zeb of the town map stays",
          [](MAZFlowRulesTest& t) {
              // With everyone else dead the town map count is 1. The visitor has no child or baby
              // construction at kAway and no action, so the earlier checks let it through to this
              // one.
              for (const Symbol& id : t.Game().GetZebIds()) {
                  if (id != Symbol("ADULT_4"))
                      t.Game().GetZebRecord(id)->SetDead(true);
              }
              return t.m_Visitor;
          },
          "STRING_DELETE_ZEB_LONELY" },
        { "before the revenue tutorial nobody goes",
          [](MAZFlowRulesTest& t) {
              // Nothing else holds for the mother, so the chain reaches its last check.
              t.HoldRevenueTutorial();
              return t.m_Mother;
          },
          "STRING_DELETE_ZEB_TUTORIAL" },
        { "a busy Zeb before the revenue tutorial is told it is busy",
          [](MAZFlowRulesTest& t) {
              // Both the busy and the tutorial check hold; busy is asked first, so its text is the
              // answer.
              t.SetRunning(t.m_Mother, "ACTION_TEST_SIT");
              t.HoldRevenueTutorial();
              return t.m_Mother;
          },
          "STRING_DELETE_ZEB_BUSY" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The framework has already run SetUp once before the body, so each row first takes that
        // town down. The last row's town is left for the framework's own TearDown.
        TearDown();
        SetUp();
        const std::shared_ptr<ZebRecord> zeb = c.m_Arrange(*this);
        // The comparison is by text, so an empty string in the table stands for the empty Symbol
        // of a Zeb that may go.
        EXPECT_STREQ(MAZFlowRules::GetRemoveZebRefusal(Game(), *zeb).c_str(), c.m_Refusal);
    }
}

TEST_F(MAZFlowRulesTest, ANewZebIsPaidForOnlyWithBothCurrenciesAtHand)
{
    struct Case {
        int m_Zebcoins;
        int m_LifestylePoints;
        int m_CostZebcoins;
        int m_CostLifestylePoints;
        bool m_CanPay;
    };
    // The rows sit on the limits: exactly 200 for 200 passes and 199 fails, 5 points for 5 pass
    // and 4 fail. A surplus in one currency does not make up for the other.
    const std::vector<Case> cases = {
        { 200, 0, 200, 0, true },
        { 199, 50, 200, 0, false },
        { 0, 5, 0, 5, true },
        { 500, 4, 0, 5, false },
        { 500, 4, 100, 5, false },
        { 0, 0, 0, 0, true },
        // A cost below 0 asks nothing of its currency.
        { 0, 0, -10, -1, true },
    };
    for (const Case& c : cases) {
        // One game serves all the rows, since both balances are overwritten each time and the rule
        // only reads them.
        Game().SetMoney(c.m_Zebcoins);
        Game().SetLifestylePoints(c.m_LifestylePoints);
        EXPECT_EQ(MAZFlowRules::CanPayZebCost(Game(), c.m_CostZebcoins, c.m_CostLifestylePoints), c.m_CanPay)
            << c.m_Zebcoins << " Zebcoins and " << c.m_LifestylePoints << " for " << c.m_CostZebcoins << " and "
            << c.m_CostLifestylePoints;
    }
}

TEST_F(MAZFlowRulesTest, AnAcceptedZebWritesItsNamesTheGameAndTheCostIntoTheSave)
{
    struct Case {
        const char* m_Name;
        bool m_WriteNames;
        bool m_Infant;
        int m_CostZebcoins;
        int m_CostLifestylePoints;
    };
    const std::vector<Case> cases = {
        { "a new Zeb for 200 Zebcoins", true, false, 200, 0 },
        { "a baby for lifestyle points", true, true, 0, 3 },
        { "clothes only keep the names", false, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        TearDown();
        SetUp();
        SaveGame& game = Game();
        // The state starts as something other than kGameRunning, so that the write can be seen to
        // change it. The construction house and the old names below are set for the same reason.
        game.SetExistence(SaveGame::kMAZCreate);
        // Both balances cover the costs in the table: 1000 less 200 leaves 800 Zebcoins, and 10
        // less 3 leaves 7 points.
        game.SetMoney(1000);
        game.SetLifestylePoints(10);
        game.GetBuildings().SetBabyConstructionHouse(Symbol("HOUSE_PLAYER_HOME"));
        m_Mother->SetFirstName(String(L"Old"));
        m_Mother->SetLastName(String(L"Name"));

        MAZFlowRules::AcceptedZeb accepted;
        // New names are passed in every row, so the clothes-only row shows that m_WriteNames keeps
        // them out, not that they were missing.
        accepted.m_FirstName = String(L"Annabellee");
        accepted.m_LastName = String(L"Brook");
        accepted.m_WriteNames = c.m_WriteNames;
        accepted.m_Infant = c.m_Infant;
        accepted.m_CostZebcoins = c.m_CostZebcoins;
        accepted.m_CostLifestylePoints = c.m_CostLifestylePoints;
        MAZFlowRules::WriteAcceptedZeb(game, *m_Mother, accepted);

        EXPECT_EQ(m_Mother->GetFirstName(), String(c.m_WriteNames ? L"Annabellee" : L"Old"));
        EXPECT_EQ(m_Mother->GetLastName(), String(c.m_WriteNames ? L"Brook" : L"Name"));
        EXPECT_EQ(game.GetExistence(), SaveGame::kGameRunning);
        // The two rows without an infant also show that the mark stays unset in a new game unless
        // the write sets it.
        EXPECT_EQ(game.GetInfantWasAdded(), c.m_Infant);
        EXPECT_EQ(game.GetBuildings().GetBabyConstructionHouse(), Symbol());
        EXPECT_EQ(game.GetMoney(), 1000 - c.m_CostZebcoins);
        EXPECT_EQ(game.GetLifestylePoints(), 10 - c.m_CostLifestylePoints);

        // What was written is what a reload reads.
        const std::shared_ptr<SaveGame> loaded = SaveAndLoad();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetExistence(), SaveGame::kGameRunning);
        EXPECT_EQ(loaded->GetMoney(), 1000 - c.m_CostZebcoins);
        // The mother is looked up again by id in the loaded game, since m_Mother still belongs to
        // the game that was saved.
        const std::shared_ptr<ZebRecord> mother = loaded->GetZebRecord(Symbol("ADULT_2"));
        ASSERT_NE(mother, nullptr);
        EXPECT_EQ(mother->GetFirstName(), String(c.m_WriteNames ? L"Annabellee" : L"Old"));
    }
}

} // namespace
} // namespace qf::app::test
