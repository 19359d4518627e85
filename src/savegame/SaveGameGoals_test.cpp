// The save game's goal and tutorial records on new games from the published
// template: pending completed goals, disabled tutorials and their clean-up,
// the goal-bribe times, and the goal lists it builds when it opens a save.
#include "savegame/SaveGame.h"

#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "game/Time.h"
#include "savegame/GoalFactory.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qf::app {
namespace {

using test::SaveGameTest;

using SaveGameGoals = SaveGameTest;

// Reading must leave the save as it was: asking without create gives an invalid handle and adds no
// field to "player_data". The first add makes the array, the second appends to it, and the order
// of completion is kept.
TEST_F(SaveGameGoals, PendingCompletedGoalsAreMadeOnFirstUseOnly)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_FALSE(game.GetPendingCompletedGoals(false).IsValid());
    EXPECT_FALSE(game.GetPlayerData().HasField("completed_goals")) << "reading creates nothing";
    game.AddPendingCompletedGoal(Symbol("GOAL_TUTE_BUY_STARTER_KIT"));
    game.AddPendingCompletedGoal(Symbol("GOAL_TEST_OTHER"));
    const serialization::Array pending = game.GetPendingCompletedGoals(false);
    ASSERT_EQ(pending.Size(), 2);
    EXPECT_EQ(pending.Get<Symbol>(0, Symbol()), Symbol("GOAL_TUTE_BUY_STARTER_KIT"));
    EXPECT_EQ(pending.Get<Symbol>(1, Symbol()), Symbol("GOAL_TEST_OTHER"));

    // A second new game is needed because the first already holds the array. The field check shows
    // that the empty array was stored in "player_data" and not merely handed back.
    SaveGame other;
    EXPECT_EQ(other.GetPendingCompletedGoals(true).Size(), 0);
    EXPECT_TRUE(other.GetPlayerData().HasField("completed_goals"));
}

// The disabled tutorials are a list, not a set, so a tutorial disabled twice has to be enabled
// twice. With T for the seed monster and C for the refund, the list goes from T, C, T to C, T and
// then to C.
TEST_F(SaveGameGoals, DisabledTutorialsKeepEveryEntryAndEnableRemovesTheFirst)
{
    SaveGame game;
    const Symbol tutorial("TUTORIAL_SEED_MONSTER");
    EXPECT_FALSE(game.IsTutorialDisabled(tutorial));
    game.DisableTutorial(tutorial);
    game.DisableTutorial(Symbol("CONSUMABLE_REFUND"));
    game.DisableTutorial(tutorial);
    EXPECT_EQ(game.GetGoals().GetAllDisabledTutorials(),
              (vnstl::vector<Symbol> { tutorial, Symbol("CONSUMABLE_REFUND"), tutorial }));
    game.EnableTutorial_DEBUG(tutorial);
    EXPECT_TRUE(game.IsTutorialDisabled(tutorial)) << "the second entry stays";
    // The order tells which entry went: removing the last one instead of the first would leave the
    // tutorial in front of the refund.
    EXPECT_EQ(game.GetGoals().GetAllDisabledTutorials(), (vnstl::vector<Symbol> { Symbol("CONSUMABLE_REFUND"), tutorial }));
    game.EnableTutorial_DEBUG(tutorial);
    EXPECT_FALSE(game.IsTutorialDisabled(tutorial));
}

TEST_F(SaveGameGoals, SaveWithoutDisabledTutorialsGainsTheArrayOnTheFirstDisable)
{
    // The array is taken out before the save is loaded, since the goal view picks up its handle
    // when the save is opened.
    WriteGeneration([](SaveGame& game) { game.GetRoot().Unset("disabled_tutorials"); });
    std::shared_ptr<SaveGame> game = LoadOne();
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->GetGoals().GetAllDisabledTutorials().empty());
    EXPECT_FALSE(game->IsTutorialDisabled(Symbol("CONSUMABLE_REFUND")));
    // Enabling and clearing both run while there is no array to search; they must pass quietly and
    // leave nothing that the size check below would count.
    game->EnableTutorial_DEBUG(Symbol("CONSUMABLE_REFUND"));
    game->GetGoals().ClearHUDPanelTutorials();
    game->DisableTutorial(Symbol("CONSUMABLE_REFUND"));
    EXPECT_TRUE(game->IsTutorialDisabled(Symbol("CONSUMABLE_REFUND")));
    // Counting through the root shows that the array made by the first disable belongs to the save
    // and is not known to the view alone.
    EXPECT_EQ(game->GetRoot().GetArray("disabled_tutorials").Size(), 1);
}

// When an entry is removed, the next one moves into its index and must be tested there. In the
// "two adjacent" case, removing index 0 brings the hobby panel to 0; a walk going straight on to
// index 1 would look at the refund and leave the hobby panel disabled.
TEST_F(SaveGameGoals, ClearHUDPanelTutorialsRemovesPanelTutorialsAndTestsTheEntryMovedIn)
{
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Disabled;
        std::vector<const char*> m_Kept;
    };
    // The panel text counts wherever it stands in the id, so a prefix and a suffix do not save an
    // entry. A near miss stays: "TUTE_HOBBY_PANE" is one letter short and "CAREER_PANEL" lacks the
    // "TUTE_" in front.
    const Case cases[] = {
        { "text before and after", { "X_TUTE_HOBBY_PANEL_Y", "TUTORIAL_SEED_MONSTER" }, { "TUTORIAL_SEED_MONSTER" } },
        { "two adjacent", { "TUTE_CAREER_PANEL_1", "TUTE_HOBBY_PANEL_2", "CONSUMABLE_REFUND" }, { "CONSUMABLE_REFUND" } },
        { "last ones", { "CONSUMABLE_REFUND", "TUTE_HOBBY_PANEL", "TUTE_CAREER_PANEL" }, { "CONSUMABLE_REFUND" } },
        { "neither text", { "TUTE_HOBBY_PANE", "CAREER_PANEL", "" }, { "TUTE_HOBBY_PANE", "CAREER_PANEL", "" } },
    };
    for (const Case& c : cases) {
        // Each case gets its own game, as the whole list is compared and entries kept by one case
        // would show up in the next.
        SaveGame game;
        for (const char* id : c.m_Disabled)
            game.DisableTutorial(Symbol(id));
        game.GetGoals().ClearHUDPanelTutorials();
        vnstl::vector<Symbol> kept;
        for (const char* id : c.m_Kept)
            kept.push_back(Symbol(id));
        EXPECT_EQ(game.GetGoals().GetAllDisabledTutorials(), kept) << c.m_Name;
    }
}

TEST_F(SaveGameGoals, GoalBribeTimesAndTheLowLifestylePointsTime)
{
    SaveGame game;
    EXPECT_EQ(game.GetGoals().GetGoalBribeTime(), 0);
    EXPECT_EQ(game.GetGoals().GetGoalTriggerTime(), 0);
    // Five thousand million does not fit in 32 bits (an unsigned value ends at 4,294,967,295), so
    // a time narrowed on its way in or out would not compare equal.
    game.GetGoals().SetGoalBribeTime(5'000'000'000LL);
    game.GetGoals().SetGoalTriggerTime(77);
    EXPECT_EQ(game.GetGoals().GetGoalBribeTime(), 5'000'000'000LL);
    EXPECT_EQ(game.GetGoals().GetGoalTriggerTime(), 77);

    // The clock is pinned so that "now" is a known number. The first read is also a write: it
    // stores 1000, which is why the read at 2000 still answers 1000.
    Time::m_Time.SetFixedNowUTC(1000);
    EXPECT_EQ(game.GetGoals().GetLPBelowGoalAutocompleteCostTime(), 1000) << "a save without the time takes now";
    Time::m_Time.SetFixedNowUTC(2000);
    EXPECT_EQ(game.GetGoals().GetLPBelowGoalAutocompleteCostTime(), 1000) << "and keeps it";
    // The clock still stands at 2000, so the next read gives 2000 whether the reset stores the
    // time itself or leaves that to the read.
    game.GetGoals().ResetLPBelowGoalAutocompleteCostTime();
    EXPECT_EQ(game.GetGoals().GetLPBelowGoalAutocompleteCostTime(), 2000);

    // Falling from the autocompletion cost to below it restarts the time;
    // staying below does not.
    const int cost = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
    // The points have to reach the cost first, otherwise the step to one below it would not be a
    // fall across the limit and the time would stay at 2000.
    game.SetLifestylePoints(cost);
    Time::m_Time.SetFixedNowUTC(3000);
    game.SetLifestylePoints(cost - 1);
    EXPECT_EQ(game.GetGoals().GetLPBelowGoalAutocompleteCostTime(), 3000);
    Time::m_Time.SetFixedNowUTC(4000);
    game.SetLifestylePoints(cost - 2);
    EXPECT_EQ(game.GetGoals().GetLPBelowGoalAutocompleteCostTime(), 3000);
    // The clock is a static object that outlives the test; left pinned, it would give 4000 to
    // whatever runs later in the same process.
    Time::m_Time.ClearFixedNowUTC();

    game.GetGoals().SetGoalAssociatedZeb(Symbol("ADULT_1"));
    EXPECT_EQ(game.GetPlayerData().Get<Symbol>("goal_associated_zeb"), Symbol("ADULT_1"));
}

TEST_F(SaveGameGoals, NewGameHasThreeMainSlotsAndOneParallelSlot)
{
    SaveGame game;
    GoalList& goals = game.GetGoalList();
    int mainSlots = 0;
    // Empty slots are visited too, as the empty symbol, and only those are counted here. The
    // parallel count below takes whatever is visited.
    goals.GetMainGoalList().ForEach([&mainSlots](const Symbol& goal) { mainSlots += goal == Symbol() ? 1 : 0; });
    int parallelSlots = 0;
    goals.GetParallelGoalList().ForEach([&parallelSlots](const Symbol&) { ++parallelSlots; });
    EXPECT_EQ(mainSlots, 3);
    EXPECT_EQ(parallelSlots, 1);
    EXPECT_EQ(goals.GetMainGoalList().GetNextGoalTimer(), -1);
    // The new goal fills the first free slot, so it is found at index 0 of "goal_list". Reading it
    // through the root shows that the list writes straight into the save.
    goals.GetMainGoalList().AddActiveGoal(Symbol("GOAL_TEST_A"), 2);
    EXPECT_TRUE(goals.HasGoal(Symbol("GOAL_TEST_A")));
    EXPECT_EQ(game.GetRoot().GetObject("goal_data").GetArray("goal_list").GetObject(0).Get<Symbol>("goalid"),
              Symbol("GOAL_TEST_A"));
}

TEST_F(SaveGameGoals, SaveWithoutGoalObjectsGainsThemAndKeepsWhatIsRecorded)
{
    WriteGeneration([](SaveGame& game) {
        for (const char* name : { "goal_data", "achievement_data", "parallel_goal_data" })
            game.GetRoot().Unset(name);
    });
    std::shared_ptr<SaveGame> game = LoadOne();
    ASSERT_TRUE(game);
    GoalList& goals = game->GetGoalList();
    // A new game has three free main slots, but the objects made on loading bring none, so no goal
    // can become active. Timers, tutorial marks, achievements and the order need no such slot and
    // are still recorded.
    EXPECT_FALSE(goals.GetMainGoalList().CanAddActiveGoal());
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_A")), -1);
    goals.SetGoalTimer(Symbol("GOAL_TEST_A"), 10);
    goals.MarkTuteGoalAlreadyComplete(Symbol("GOAL_TEST_A"));
    goals.GetAchievementGoalList().StartAchievement(Symbol("GOAL_TEST_B"), 1);
    goals.GetMainGoalList().SaveGoalOrderList({ Symbol("GOAL_TEST_C") });
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_A")), 10);
    EXPECT_TRUE(goals.IsTuteGoalAlreadyCompleted(Symbol("GOAL_TEST_A")));
    EXPECT_EQ(game->GetRoot().GetObject("achievement_data").GetArray("goal_list").Size(), 1);
    EXPECT_EQ(game->GetRoot().GetObject("goal_data").GetArray("goal_order").Size(), 1);
}

// The shipped definitions, loaded in the game's order (the goal factory
// checks goals against the tables before it); they go with the test.
class ShippedGoals {
public:
    ShippedGoals() : m_Factory(*GoalFactory::GetInstance()) {}

    // The main goals flagged as tutorials, by index.
    GoalIdList MainTutorials() const
    {
        // The pointers are borrowed from the factory's map and are good only while the definitions
        // stay loaded; the ids are copied out before returning. The sort is needed because the map
        // is not relied on to run by index.
        std::vector<const Goal*> tutorials;
        for (const auto& [id, goal] : m_Factory.GetGoalMap())
            if (goal->GetBucket() == Symbol(GoalFactory::kGoalBucket) && goal->HasFlags(GoalFactory::Tutorial))
                tutorials.push_back(goal.get());
        std::sort(tutorials.begin(), tutorials.end(),
                  [](const Goal* a, const Goal* b) { return a->m_Index < b->m_Index; });
        GoalIdList ids;
        for (const Goal* goal : tutorials)
            ids.push_back(goal->GetID());
        return ids;
    }
    size_t MainGoalCount() const
    {
        return size_t(std::count_if(m_Factory.GetGoalMap().begin(), m_Factory.GetGoalMap().end(), [](const auto& entry) {
            return entry.second->GetBucket() == Symbol(GoalFactory::kGoalBucket);
        }));
    }

private:
    // Members are initialised in the order they are declared, so this must stay above m_Factory:
    // the constructor dereferences the factory instance, which the definitions have to provide
    // first.
    test::ScopedGameDefinitions m_Definitions;
    const GoalFactory& m_Factory;
};

TEST_F(SaveGameGoals, NewGameFromTheShippedTemplateOrdersTheMainGoalsTutorialsFirst)
{
    // The definitions must be loaded before the game is made, because a new game works out its
    // goal order while it opens.
    ShippedGoals goals;
    const GoalIdList tutorials = goals.MainTutorials();
    ASSERT_GE(tutorials.size(), 2u) << "the content ships several tutorial goals";
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    GoalIdList order;
    game.GetGoalList().GetMainGoalList().GetGoalOrderList(order);
    // This has to be fatal: the tutorials are a part of the main goals, so equal counts also
    // guarantee that the range taken from the front of the order below stays inside it.
    ASSERT_EQ(order.size(), goals.MainGoalCount());
    EXPECT_EQ(GoalIdList(order.begin(), order.begin() + long(tutorials.size())), tutorials);
    EXPECT_EQ(game.GetRoot().GetObject("goal_data").GetArray("goal_order").Size(), int(order.size()));
    GoalIdList parallel;
    game.GetGoalList().GetParallelGoalList().GetGoalOrderList(parallel);
    EXPECT_TRUE(parallel.empty()) << "the parallel order starts as the template holds it";

    // A tutorial goal is completed once it has left the order.
    EXPECT_FALSE(game.IsTutorialGoalCompleted(tutorials[0]));
    // A goal the factory does not know counts as completed, so asking about an id that was never
    // shipped gives true.
    EXPECT_TRUE(game.IsTutorialGoalCompleted(Symbol("GOAL_TEST_NOT_SHIPPED")));
    // Saving the order from its second entry on drops the first tutorial only: T0, T1, M becomes
    // T1, M, so T0 is completed and T1 is not.
    game.GetGoalList().GetMainGoalList().SaveGoalOrderList(GoalIdList(order.begin() + 1, order.end()));
    EXPECT_TRUE(game.IsTutorialGoalCompleted(tutorials[0]));
    EXPECT_FALSE(game.IsTutorialGoalCompleted(tutorials[1]));
}

TEST_F(SaveGameGoals, SavedGoalOrderIsReadBackByTheNextStart)
{
    // Only its lifetime matters here: the definitions have to stay loaded both while the save is
    // written and while it is opened again.
    ShippedGoals goals;
    GoalIdList order;
    WriteGeneration([&order](SaveGame& game) {
        game.GetGoalList().GetMainGoalList().GetGoalOrderList(order);
        game.GetGoalList().GetMainGoalList().AddActiveGoal(order.back(), 4);
    });
    std::shared_ptr<SaveGame> game = LoadOne();
    ASSERT_TRUE(game);
    GoalIdList loaded;
    game->GetGoalList().GetMainGoalList().GetGoalOrderList(loaded);
    EXPECT_EQ(loaded, order);
    EXPECT_EQ(game->GetGoalList().GetStateForActiveGoal(order.back()), 4);
}

} // namespace
} // namespace qf::app
