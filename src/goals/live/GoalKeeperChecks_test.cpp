// The goal keeper's completion checks over a real save and goals of the
// test's own: the order in which goals are visited, one table per entry
// point, goals completed through their watcher, the focus-time window and
// the counts over the town's Zebs.
#include "goals/live/GoalChecksTestSupport.h"

#include "maz/MAZDescription.h"
#include "savegame/ZebRecord.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Texts = std::vector<std::string>;
using serialization::Object;

// Minutes since the start of day 0 at which each of these days begins: 1440 is 24 * 60, so Sunday,
// day 6, starts at 8640. The tests add a minute of the day to them, as in kMonday + 12 * 60 for
// noon.
constexpr int32_t kMonday = 0;
constexpr int32_t kTuesday = 1440;
constexpr int32_t kSunday = 6 * 1440;

// Definitions have to be loaded and slots made before Activate or RunTable is used, because both
// put a goal into an existing main slot by its ID alone. The tests that call the keeper with a
// goal or an object directly skip that set-up.
class GoalKeeperChecksTest : public GoalChecksTest {
public:
    // Puts the goal alone into main slot 0 and forgets the events so far.
    void Activate(const char* goal)
    {
        // Emptying the list first keeps the goal of the row before from completing on this row's
        // event too.
        Lists().GetMainGoalList().ClearActiveGoalList();
        Lists().GetMainGoalList().AddActiveGoal(Symbol(goal), 0);
        m_Scene.m_CompletedEvents.clear();
    }

    // For each row: the goal alone in a slot, the event, and whether it was
    // completed.
    template <class Row>
    void RunTable(const std::vector<Row>& rows, const std::function<void(const Row&)>& event)
    {
        // Only the slot and the recorded events are reset between rows. The clock, the keeper and
        // the loaded definitions carry over, so a test that needs another time sets it before the
        // call.
        for (const Row& row : rows) {
            Activate(row.goal);
            event(row);
            // The whole list is compared, so a row also fails when its goal completes twice or
            // some other goal completes with it.
            EXPECT_EQ(Completed(), row.completes ? Texts { row.goal } : Texts {}) << row.name;
        }
    }
};

// Every goal here has the type ChangeRoom, so a single event reaches them all and the order of the
// recorded completions is the order in which the keeper visited them.
TEST_F(GoalKeeperChecksTest, GoalsAreVisitedMainParallelAchievementsThenTheWaitingTutorialsAtTheFront)
{
    GoalChecksDatabaseBuilder goals;
    for (const char* id : { "GOAL_T_MAIN", "GOAL_T_PARALLEL", "GOAL_T_WAIT_PLAIN", "GOAL_T_WAIT_TUTE_3" })
        goals.AddGoal(id, "ChangeRoom");
    for (const char* id : { "GOAL_T_WAIT_TUTE_1", "GOAL_T_WAIT_TUTE_2", "GOAL_T_WAIT_TUTE_3" })
        goals.SetFlags(goals.AddGoal(id, "ChangeRoom"), { "Tutorial" });
    // This one is a tutorial as well, but the second flag is enough to stop the walk over the
    // waiting goals.
    goals.SetFlags(goals.AddGoal("GOAL_T_WAIT_TUTE_REPEAT", "ChangeRoom"), { "Tutorial", "Repeatable" });
    LoadGoals(goals);
    // Achievements are built and loaded apart from the other goals, with the second argument of
    // LoadGoals set.
    GoalChecksDatabaseBuilder achievements;
    achievements.AddGoal("GOAL_T_ACHIEVEMENT", "ChangeRoom");
    LoadGoals(achievements, true);

    // These three goals are set up once. Completing a goal here only records an event and leaves
    // it in its list, which is why each case below can expect all three again.
    MakeSlots(2, 1);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_MAIN"), 0);
    Lists().GetParallelGoalList().AddActiveGoal(Symbol("GOAL_T_PARALLEL"), 0);
    Lists().GetAchievementGoalList().StartAchievement(Symbol("GOAL_T_ACHIEVEMENT"), 0);
    struct Case {
        const char* name;
        GoalIdList waiting;
        Texts completed;
    };
    // The order matters: main, parallel, achievement, and only then what a case adds from the
    // waiting list.
    const Texts active { "GOAL_T_MAIN", "GOAL_T_PARALLEL", "GOAL_T_ACHIEVEMENT" };
    // Works on a copy, so the tail of one case does not end up in the expected list of the next.
    auto with = [&](Texts tail) {
        Texts all = active;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // In the first case the walk takes TUTE_1 and TUTE_2, meets the plain goal and stops, so
    // TUTE_3 behind it is not completed although it is a tutorial. An ID without a definition does
    // not stop the walk: in the last case TUTE_2 is still reached behind GOAL_T_REMOVED.
    const Case cases[] = {
        { "tutorials up to a plain goal",
          { Symbol("GOAL_T_WAIT_TUTE_1"), Symbol("GOAL_T_WAIT_TUTE_2"), Symbol("GOAL_T_WAIT_PLAIN"),
            Symbol("GOAL_T_WAIT_TUTE_3") },
          with({ "GOAL_T_WAIT_TUTE_1", "GOAL_T_WAIT_TUTE_2" }) },
        { "a repeatable tutorial ends the walk",
          { Symbol("GOAL_T_WAIT_TUTE_1"), Symbol("GOAL_T_WAIT_TUTE_REPEAT"), Symbol("GOAL_T_WAIT_TUTE_2") },
          with({ "GOAL_T_WAIT_TUTE_1" }) },
        { "a plain goal in front hides every tutorial",
          { Symbol("GOAL_T_WAIT_PLAIN"), Symbol("GOAL_T_WAIT_TUTE_1") },
          active },
        { "ids without a definition are passed over",
          { Symbol("GOAL_T_REMOVED"), Symbol("GOAL_T_WAIT_TUTE_2") },
          with({ "GOAL_T_WAIT_TUTE_2" }) },
    };
    for (const Case& c : cases) {
        // The order is saved before the new keeper is made from the save, so each case starts with
        // its own waiting list and with no state left in the keeper by the case before.
        Lists().GetMainGoalList().SaveGoalOrderList(c.waiting);
        m_Keeper = std::make_unique<GoalKeeper>(m_Save);
        m_Scene.m_CompletedEvents.clear();
        m_Keeper->CheckGoalTypeAutoComplete(ChangeRoom);
        EXPECT_EQ(Completed(), c.completed) << c.name;
    }
}

// The rows rely on a chain of types: the armchair lies below the chair and the chair below the
// seat, while the lamp is outside the chain.
TEST_F(GoalKeeperChecksTest, ObjectChecksMatchTheFocusObjectOrATypeBelowIt)
{
    GoalChecksDatabaseBuilder goals;
    goals.AddGoal("GOAL_T_BUY_SEAT", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_SEAT"));
    goals.AddGoal("GOAL_T_BUY_CHAIR", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    goals.AddGoal("GOAL_T_PLACE_CHAIR", "PlaceObject").Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    // Has the right goal type but no focus object. A missing focus must match nothing, or any
    // purchase would complete the goal.
    goals.AddGoal("GOAL_T_BUY_NOTHING", "BuyObject");
    LoadGoals(goals);
    MakeSlots(1, 0);
    struct Row {
        const char* name;
        const char* goal;
        const char* bought;
        bool completes;
    };
    // The match runs one way, from the bought type up towards the focus. An armchair completes
    // both the seat goal and the chair goal, but a seat does not complete the chair goal, since it
    // need not be a chair. The place goal has a fitting object and fails on its goal type alone.
    const std::vector<Row> rows = {
        { "abstract focus, type below it", "GOAL_T_BUY_SEAT", "OBJECT_T_ARMCHAIR", true },
        { "the focus itself", "GOAL_T_BUY_CHAIR", "OBJECT_T_CHAIR", true },
        { "a type below the focus", "GOAL_T_BUY_CHAIR", "OBJECT_T_ARMCHAIR", true },
        { "a type above the focus", "GOAL_T_BUY_CHAIR", "OBJECT_T_SEAT", false },
        { "another type", "GOAL_T_BUY_CHAIR", "OBJECT_T_LAMP", false },
        { "no type", "GOAL_T_BUY_CHAIR", nullptr, false },
        { "another goal type", "GOAL_T_PLACE_CHAIR", "OBJECT_T_CHAIR", false },
        { "no focus object", "GOAL_T_BUY_NOTHING", "OBJECT_T_CHAIR", false },
    };
    RunTable<Row>(rows, [&](const Row& row) {
        // The row without a name hands the keeper a null type instead of looking up a null name.
        m_Keeper->CheckGoalComplete(row.bought ? Type(row.bought) : nullptr, BuyObject);
    });
}

// The symbol passed in may match either of two places: focus_symbol in the goal's extra data or
// focus_action_req on the goal itself.
TEST_F(GoalKeeperChecksTest, SymbolChecksMatchTheFocusSymbolActionOrObjectWithinTheFocusTime)
{
    GoalChecksDatabaseBuilder goals;
    Object job = goals.AddGoal("GOAL_T_JOB", "GetJob");
    GoalChecksDatabaseBuilder::Extra(job).Set("focus_symbol", Symbol("CAREER_T_CHEF"));
    goals.AddGoal("GOAL_T_ACTION", "GetJob").Set("focus_action_req", Symbol("ACTION_T_PAINT"));
    // Has neither extra data nor a focus, so the check has to cope with absent extra data and
    // still refuse the symbol.
    goals.AddGoal("GOAL_T_BARE", "GetJob");
    Object evening = goals.AddGoal("GOAL_T_EVENING", "GetJob");
    GoalChecksDatabaseBuilder::Extra(evening).Set("focus_symbol", Symbol("CAREER_T_CHEF"));
    // The window runs from minute 1080 to minute 1200 of the day.
    GoalChecksDatabaseBuilder::Extra(evening).Set<int32_t>("focus_time_start", 18 * 60);
    GoalChecksDatabaseBuilder::Extra(evening).Set<int32_t>("focus_time_end", 20 * 60);
    LoadGoals(goals);
    MakeSlots(1, 0);
    // Noon is minute 720, outside the evening goal's window. The other goals have no window, so
    // the hour does not hold them back.
    m_Scene.SetTime(kMonday + 12 * 60);
    struct Row {
        const char* name;
        const char* goal;
        const char* symbol;
        GoalType type;
        bool completes;
    };
    const std::vector<Row> rows = {
        { "the focus symbol", "GOAL_T_JOB", "CAREER_T_CHEF", GetJob, true },
        { "another symbol", "GOAL_T_JOB", "CAREER_T_PAINTER", GetJob, false },
        { "another goal type", "GOAL_T_JOB", "CAREER_T_CHEF", MaxMotive, false },
        { "an empty symbol", "GOAL_T_JOB", "", GetJob, false },
        { "the focus action", "GOAL_T_ACTION", "ACTION_T_PAINT", GetJob, true },
        { "no extra, no focus", "GOAL_T_BARE", "CAREER_T_CHEF", GetJob, false },
        { "outside the focus time", "GOAL_T_EVENING", "CAREER_T_CHEF", GetJob, false },
    };
    RunTable<Row>(rows, [&](const Row& row) { m_Keeper->CheckGoalComplete(Symbol(row.symbol), row.type); });
    // The goal, symbol and type are those of the last row above. Only the clock has moved, to
    // minute 1140, so the window alone accounts for the different result.
    m_Scene.SetTime(kMonday + 19 * 60);
    RunTable<Row>({ { "inside the focus time", "GOAL_T_EVENING", "CAREER_T_CHEF", GetJob, true } },
                  [&](const Row& row) { m_Keeper->CheckGoalComplete(Symbol(row.symbol), row.type); });
}

TEST_F(GoalKeeperChecksTest, RelationshipAndAmountChecksNeedBothValues)
{
    GoalChecksDatabaseBuilder goals;
    // Both requirements are set on this goal, and the check needs the relationship state and the
    // focus object to match together.
    Object npc = goals.AddGoal("GOAL_T_NPC", "RelationshipWithSpecificNPC");
    npc.Set("focus_relationship_req", Symbol("RELATIONSHIP_T_FRIEND"));
    npc.Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    Object first = goals.AddGoal("GOAL_T_FIRST_X", "FirstXCollectibles");
    GoalChecksDatabaseBuilder::Extra(first).Set("focus_symbol", Symbol("COLLECTION_T_SHELLS"));
    GoalChecksDatabaseBuilder::Extra(first).Set<int32_t>("amount_int", 3);
    LoadGoals(goals);
    MakeSlots(1, 0);
    struct PairRow {
        const char* name;
        const char* goal;
        const char* state;
        const char* other;
        bool completes;
    };
    // The state is passed first and the focus second. A matching state alone is not enough, as the
    // last row shows.
    const std::vector<PairRow> pairs = {
        { "state and focus", "GOAL_T_NPC", "RELATIONSHIP_T_FRIEND", "OBJECT_T_CHAIR", true },
        { "another state", "GOAL_T_NPC", "RELATIONSHIP_T_ENEMY", "OBJECT_T_CHAIR", false },
        { "no second value", "GOAL_T_NPC", "RELATIONSHIP_T_FRIEND", "", false },
    };
    RunTable<PairRow>(pairs, [&](const PairRow& row) {
        m_Keeper->CheckGoalComplete(Symbol(row.state), Symbol(row.other), RelationshipWithSpecificNPC);
    });
    struct AmountRow {
        const char* name;
        const char* goal;
        const char* collection;
        int amount;
        bool completes;
    };
    // The limit is inclusive: 3 of 3 completes and 2 does not. The last row passes 9, well over
    // the amount, to show that the collection still has to match.
    const std::vector<AmountRow> amounts = {
        { "the amount reached", "GOAL_T_FIRST_X", "COLLECTION_T_SHELLS", 3, true },
        { "below the amount", "GOAL_T_FIRST_X", "COLLECTION_T_SHELLS", 2, false },
        { "another collection", "GOAL_T_FIRST_X", "COLLECTION_T_STAMPS", 9, false },
    };
    RunTable<AmountRow>(amounts, [&](const AmountRow& row) {
        m_Keeper->CheckGoalCompleteWithAmount(Symbol(row.collection), FirstXCollectibles, row.amount);
    });
}

TEST_F(GoalKeeperChecksTest, ActionChecksTellTimedGoalsAtTheStartFromOthersAtTheEnd)
{
    GoalChecksDatabaseBuilder goals;
    // The focus is the parent action ACTION_T_USE, while the rows run ACTION_T_SIT below it. The
    // timed goal accepts a child of its focus action.
    Object timed = goals.AddGoal("GOAL_T_TIMED_SIT", "DoAction");
    timed.Set("focus_action_req", Symbol("ACTION_T_USE"));
    // Minute 480, or 08:00. Having a focus time is what lets the check at the start of an action
    // complete this goal.
    GoalChecksDatabaseBuilder::Extra(timed).Set<int32_t>("focus_time", 8 * 60);
    goals.AddGoal("GOAL_T_SIT", "DoAction").Set("focus_action_req", Symbol("ACTION_T_SIT"));
    Object chair = goals.AddGoal("GOAL_T_USE_CHAIR", "UseObject");
    chair.Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    Object neighbours = goals.AddGoal("GOAL_T_NEIGHBOURS", "DoActionNeighbours");
    neighbours.Set("focus_action_req", Symbol("ACTION_T_SIT"));
    Object seed = goals.AddGoal("GOAL_T_SEED", "GrowSeed");
    GoalChecksDatabaseBuilder::Extra(seed).Set("focus_symbol", Symbol("OBJECT_T_LAMP"));
    LoadGoals(goals);
    MakeSlots(1, 0);
    // 08:10 is ten minutes after the focus time and so inside the 30 minutes allowed on either
    // side of it.
    m_Scene.SetTime(kMonday + 8 * 60 + 10);

    struct Row {
        const char* name;
        const char* goal;
        bool atStart;
        const char* action;
        bool completes;
    };
    // The same action gives different results at its start and its end: the untimed goal completes
    // only at the end, the timed one at both. The chair goal looks at the target and ignores the
    // action, so painting completes it. The seed goal needs both the planting action and the
    // matching product, so the same product from cooking does nothing.
    const std::vector<Row> rows = {
        { "timed goal, action begins in the window", "GOAL_T_TIMED_SIT", true, "ACTION_T_SIT", true },
        { "timed goal, action ends in the window", "GOAL_T_TIMED_SIT", false, "ACTION_T_SIT", true },
        { "untimed goal, action begins", "GOAL_T_SIT", true, "ACTION_T_SIT", false },
        { "untimed goal, action ends", "GOAL_T_SIT", false, "ACTION_T_SIT", true },
        { "untimed goal, a parent action ends", "GOAL_T_SIT", false, "ACTION_T_USE", false },
        { "use the focus object", "GOAL_T_USE_CHAIR", false, "ACTION_T_PAINT", true },
        { "a neighbour's lot (no world here)", "GOAL_T_NEIGHBOURS", false, "ACTION_T_SIT", true },
        { "planting grows the seed named", "GOAL_T_SEED", false, "ACTION_PLANT", true },
        { "cooking grows no seed", "GOAL_T_SEED", false, "ACTION_MAKEMEAL", false },
    };
    FakeZebObject zeb(Symbol("ZEB_T_ACTOR"));
    // The smallest map object the check can use. Its type is an armchair, so the chair goal is met
    // through the type above it and not by an exact match.
    struct Target final : IMapObject {
        Symbol GetID() const override { return Symbol("CHAIR_1"); }
        const IObjectType* GetObjectType() const override { return m_Type; }
        const IObjectType* m_Type = nullptr;
    } target;
    target.m_Type = Type("OBJECT_T_ARMCHAIR");
    // The two entry points take different data: the start check gets the symbol of the object's
    // type, the end check gets the Zeb, the object itself and the symbol of what the action
    // produced.
    RunTable<Row>(rows, [&](const Row& row) {
        if (row.atStart)
            m_Keeper->CheckTimedActionGoalComplete(FindAction(row.action), Symbol("OBJECT_T_ARMCHAIR"));
        else
            m_Keeper->CheckGoalCompleteOnActionEnd(FindAction(row.action), &zeb, &target, Symbol("OBJECT_T_LAMP"));
    });
    // Noon is 240 minutes from the focus time. The goal names no focus object, so the clock
    // decides this row.
    m_Scene.SetTime(kMonday + 12 * 60);
    RunTable<Row>({ { "timed goal, outside the window", "GOAL_T_TIMED_SIT", true, "ACTION_T_SIT", false } },
                  [&](const Row& row) {
                      m_Keeper->CheckTimedActionGoalComplete(FindAction(row.action), Symbol("OBJECT_T_CHAIR"));
                  });
}

// House qualities and career levels name definitions of their own (house
// templates, careers) that the goal factory checks; these rows test goals
// made here directly.
TEST_F(GoalKeeperChecksTest, HouseQualityAndSpecialChecksReadTheirExtraData)
{
    // Creates the extra data that the goals below refer to. Declared before them, it is also
    // destroyed after them.
    serialization::Database database;
    // With extra false, m_Extra stays as a new Goal has it, without an object, and the checks must
    // accept that and return false.
    auto make = [&](GoalType type, bool extra) {
        Goal goal;
        goal.m_ID = Symbol("GOAL_T_DIRECT");
        goal.m_GoalType = type;
        if (extra)
            goal.m_Extra = database.CreateObject();
        return goal;
    };
    Goal house = make(BuyHouseQuality, true);
    GoalChecksDatabaseBuilder::SetSymbols(house.m_Extra, "focus_array", { "HOUSE_T_SMALL", "HOUSE_T_LARGE" });
    Goal level0 = make(CareerOrHobbyLevel, true);
    level0.m_Extra.Set("focus_symbol", Symbol("CAREER_T_CHEF"));
    level0.m_Extra.Set<int32_t>("focus_int", 0);
    Goal level3 = make(CareerOrHobbyLevel, true);
    level3.m_Extra.Set("focus_symbol", Symbol("CAREER_T_CHEF"));
    level3.m_Extra.Set<int32_t>("focus_int", 3);
    const Goal houseBare = make(BuyHouseQuality, false);
    const Goal levelBare = make(CareerOrHobbyLevel, false);
    // Has extra data but the wrong type, so its row fails for the type and not for missing data.
    const Goal houseOther = make(BuyObject, true);
    GoalKeeper& keeper = *m_Keeper;
    // Binds the quality to the check, so that both kinds of check fit the one function type a row
    // holds. The name is captured by value because the parameter is gone by the time the check
    // runs.
    auto quality = [&keeper](const char* q) {
        return std::function<bool(const Goal&)>(
            [&keeper, q](const Goal& goal) { return keeper.CheckGoalCompleteHouseQuality(goal, Symbol(q)); });
    };
    auto special = [&keeper](GoalType type) {
        return std::function<bool(const Goal&)>(
            [&keeper, type](const Goal& goal) { return keeper.CheckGoalCompleteSpecialType(goal, type); });
    };
    struct Row {
        const char* name;
        const Goal* goal;
        std::function<bool(const Goal&)> check;
        bool passes;
    };
    // Level 0 passes though no Zeb has the career, while level 3 needs someone who has it. The
    // last row uses that same level 0 goal, which would pass, and fails only because the type
    // asked for differs from the goal's own.
    const Row rows[] = {
        { "a listed quality", &house, quality("HOUSE_T_LARGE"), true },
        { "an unlisted quality", &house, quality("HOUSE_T_MEDIUM"), false },
        { "no extra data", &houseBare, quality("HOUSE_T_LARGE"), false },
        { "another goal type", &houseOther, quality("HOUSE_T_LARGE"), false },
        { "level 0 is always had", &level0, special(CareerOrHobbyLevel), true },
        { "nobody has the career", &level3, special(CareerOrHobbyLevel), false },
        { "special type, no extra data", &levelBare, special(CareerOrHobbyLevel), false },
        { "special type, another type passed", &level0, special(ZebWithRelationships), false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.check(*row.goal), row.passes) << row.name;
}

TEST_F(GoalKeeperChecksTest, AMultiCompleteGoalCountsOnItsWatcherInsteadOfCompleting)
{
    GoalChecksDatabaseBuilder goals;
    Object multi = goals.AddGoal("GOAL_T_MULTI", "ChangeRoom");
    // The last argument is the count to reach, so two events are needed.
    GoalChecksDatabaseBuilder::SetWatcher(multi, "GOAL_T_MULTI", "WATCHERTYPE_MULTICOMPLETE", "GOAL_T_MULTI", 2);
    LoadGoals(goals);
    MakeSlots(1, 0);
    Activate("GOAL_T_MULTI");

    // Without its watcher the goal completes at once.
    m_Keeper->CheckGoalTypeAutoComplete(ChangeRoom);
    EXPECT_EQ(Completed(), Texts { "GOAL_T_MULTI" });

    m_Scene.m_CompletedEvents.clear();
    // A copy of the definition's watcher goes into the list with its count at zero, so counting
    // leaves the definition as it was.
    Watcher watcher = Definition("GOAL_T_MULTI")->m_Watcher;
    watcher.m_CurrentCount = 0;
    Lists().GetWatcherList().AddWatcher(watcher);
    // The first event takes the count from 0 to 1 of 2, and the second meets the condition. The
    // events were cleared before both, so the empty list at the end covers them together: even the
    // event that meets the condition records no completion here.
    m_Keeper->CheckGoalTypeAutoComplete(ChangeRoom);
    EXPECT_EQ(Lists().GetWatcherList().GetCount(Symbol("GOAL_T_MULTI")), 1);
    EXPECT_FALSE(Lists().GetWatcherList().CheckConditionMet(Symbol("GOAL_T_MULTI")));
    m_Keeper->CheckGoalTypeAutoComplete(ChangeRoom);
    EXPECT_TRUE(Lists().GetWatcherList().CheckConditionMet(Symbol("GOAL_T_MULTI")));
    EXPECT_EQ(Completed(), Texts {}) << "the tick completes it through its watcher";
}

// No goal is loaded or activated in this test. The tutorial event comes from the building's type
// and the goal type passed, not from a goal in a slot.
TEST_F(GoalKeeperChecksTest, AFinishedWorkplaceCompletesTheWorkTutorialEvent)
{
    m_Keeper->CheckGoalComplete(Type("OBJECT_T_OFFICE"), BuildBuilding);
    EXPECT_EQ(Completed(), Texts { "GOAL_TUTE_BUILD_WORK" });
    m_Scene.m_CompletedEvents.clear();
    // Each of these calls changes one thing against the call that completed: the goal type, the
    // object type, then no object at all. The events are not cleared in between, so one empty list
    // answers for all three.
    m_Keeper->CheckGoalComplete(Type("OBJECT_T_OFFICE"), BuyObject);
    m_Keeper->CheckGoalComplete(Type("OBJECT_T_CHAIR"), BuildBuilding);
    m_Keeper->CheckGoalComplete(nullptr, BuildBuilding);
    EXPECT_EQ(Completed(), Texts {});
}

// The window's rows: the goal's focus values, the absolute game minute (day 0
// is a Monday), and whether the clock is within.
TEST_F(GoalKeeperChecksTest, FocusTimeWindowWrapsPastMidnightAndCreditsItToTheDayBefore)
{
    // A value of -1 means the key is left out of the goal. Zero could not serve for that, as it is
    // midnight.
    struct Row {
        const char* name;
        const char* day;
        int32_t time;
        int32_t start;
        int32_t end;
        int32_t now;
        bool within;
    };
    // A focus time of 23:50 is minute 1430 and reaches 30 minutes either way, from 23:20 to 00:20
    // the next day, so 00:15 is within and 00:25 is not. A start later than its end wraps: for
    // 1320 to 120, minutes 1380, 60 and 120 are within and 720 is not. With a focus day, the part
    // after midnight belongs to the day the window began: Tuesday 00:15 counts for Monday, but
    // Monday 00:15 does not.
    const Row rows[] = {
        { "no window", "", -1, -1, -1, kMonday + 700, true },
        { "23:50 +- 30 at 00:15", "", 23 * 60 + 50, -1, -1, kTuesday + 15, true },
        { "23:50 +- 30 at 00:25", "", 23 * 60 + 50, -1, -1, kTuesday + 25, false },
        { "23:50 +- 30 at 23:20", "", 23 * 60 + 50, -1, -1, kMonday + 23 * 60 + 20, true },
        { "22:00-02:00 at 23:00", "", -1, 22 * 60, 2 * 60, kMonday + 23 * 60, true },
        { "22:00-02:00 at 01:00", "", -1, 22 * 60, 2 * 60, kMonday + 60, true },
        { "22:00-02:00 at 02:00", "", -1, 22 * 60, 2 * 60, kMonday + 120, true },
        { "22:00-02:00 at 12:00", "", -1, 22 * 60, 2 * 60, kMonday + 720, false },
        { "a start without an end is never within", "", -1, 22 * 60, -1, kMonday + 23 * 60, false },
        { "focus day alone, today", "DAY_MON", -1, -1, -1, kMonday + 700, true },
        { "focus day alone, another day", "DAY_TUE", -1, -1, -1, kMonday + 700, false },
        { "Monday 23:50 on Monday 23:40", "DAY_MON", 23 * 60 + 50, -1, -1, kMonday + 23 * 60 + 40, true },
        { "Monday 23:50 on Tuesday 00:15", "DAY_MON", 23 * 60 + 50, -1, -1, kTuesday + 15, true },
        { "Monday 23:50 on Sunday 23:40", "DAY_MON", 23 * 60 + 50, -1, -1, kSunday + 23 * 60 + 40, false },
        { "Monday 23:50 on Tuesday 23:40", "DAY_MON", 23 * 60 + 50, -1, -1, kTuesday + 23 * 60 + 40, false },
        { "Monday 23:50 on Monday 00:15", "DAY_MON", 23 * 60 + 50, -1, -1, kMonday + 15, false },
        { "Monday 08:00 on Monday 08:20", "DAY_MON", 8 * 60, -1, -1, kMonday + 8 * 60 + 20, true },
    };
    serialization::Database database;
    for (const Row& row : rows) {
        Goal goal;
        goal.m_ID = Symbol("GOAL_T_WINDOW");
        // A goal without any of the values gets no extra data at all, which is the case the first
        // row tests: not timed, and within at any hour.
        if (*row.day || row.time >= 0 || row.start >= 0 || row.end >= 0) {
            goal.m_Extra = database.CreateObject();
            if (*row.day)
                goal.m_Extra.Set("focus_day", Symbol(row.day));
            for (const auto& [key, value] : { std::pair<const char*, int32_t>("focus_time", row.time),
                                              std::pair<const char*, int32_t>("focus_time_start", row.start),
                                              std::pair<const char*, int32_t>("focus_time_end", row.end) })
                if (value >= 0)
                    goal.m_Extra.Set<int32_t>(key, value);
        }
        m_Scene.SetTime(row.now);
        // Extra data exists here exactly when a day or a time was set, so it serves as the
        // expected answer. A goal counts as timed even when the clock is outside its window.
        EXPECT_EQ(m_Keeper->IsTimedComplete(goal), goal.m_Extra.IsValid()) << row.name;
        EXPECT_EQ(m_Keeper->IsWithinFocusTime(goal), row.within) << row.name;
    }
}

TEST_F(GoalKeeperChecksTest, TownCountsSeeEachRelationshipFromBothSidesOnce)
{
    SaveGame& game = Game();
    // Removes the Zebs the save came with and builds the records again, so the counts below rest
    // on the four added here alone.
    game.GetRoot().GetArray("zebs").Resize(0);
    game.CreateZebRecords(false);
    const Symbol adult = MAZDescription::AgeAdult;
    std::vector<std::shared_ptr<ZebRecord>> zebs;
    // Owns the objects, because the scene's map holds plain pointers to them. The vector stores
    // unique_ptr, so growing it does not move an object the map already points to.
    std::vector<std::unique_ptr<FakeZebObject>> present;
    for (const char* id : { "ZEB_T_A", "ZEB_T_B", "ZEB_T_C", "ZEB_T_D" }) {
        zebs.push_back(AddZeb(game, id, "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult));
        present.push_back(std::make_unique<FakeZebObject>(Symbol(id), zebs.back().get()));
        m_Scene.m_Zebs[Symbol(id)] = present.back().get();
    }
    // Stops the test here if the four are not all controllable, since the counts that follow would
    // then mean nothing.
    ASSERT_EQ(game.GetControllableZebIds().size(), 4u);
    const Symbol friends("RELATIONSHIP_T_FRIEND");
    // Only A's record names B at this point, and one side is enough for the pair to count.
    zebs[0]->ChangeRelationshipState(Symbol("ZEB_T_B"), friends);
    EXPECT_EQ(m_Keeper->GetZebCountRelationships(friends), 1) << "one relationship seen from one side";
    // B now names A as well, which adds nothing to the pair's count. C and D name each other, so
    // four entries in the records make two relationships.
    zebs[1]->ChangeRelationshipState(Symbol("ZEB_T_A"), friends);
    zebs[2]->ChangeRelationshipState(Symbol("ZEB_T_D"), friends);
    zebs[3]->ChangeRelationshipState(Symbol("ZEB_T_C"), friends);
    EXPECT_EQ(m_Keeper->GetZebCountRelationships(friends), 2) << "two relationships seen from both sides";
    // C's record still names D, but D is no longer in the scene, so that pair drops out and only A
    // and B remain.
    m_Scene.m_Zebs.erase(Symbol("ZEB_T_D"));
    EXPECT_EQ(m_Keeper->GetZebCountRelationships(friends), 1) << "only the Zebs present count";

    serialization::Database database;
    serialization::Array states =
        database.CreateArray(serialization::FieldType(serialization::TYPE_SYMBOL, 0), 1);
    states.Set(0, friends);
    // Each Zeb still present has at most one relationship in this state with another one present.
    // A required count of 1 is therefore met and 2 is not, while 0 is met without needing any.
    EXPECT_TRUE(m_Keeper->HasZebWithRelationships(1, states));
    EXPECT_FALSE(m_Keeper->HasZebWithRelationships(2, states));
    EXPECT_TRUE(m_Keeper->HasZebWithRelationships(0, states));

    // None of the four was given a career, so level 0 is the only level that holds.
    EXPECT_FALSE(m_Keeper->ZebHasJob());
    EXPECT_TRUE(m_Keeper->ZebIsUnemployed());
    EXPECT_TRUE(m_Keeper->HasCareerOrHobbyLevel(Symbol("CAREER_T_CHEF"), 0));
    EXPECT_FALSE(m_Keeper->HasCareerOrHobbyLevel(Symbol("CAREER_T_CHEF"), 1));
}

} // namespace
} // namespace qf::app::test
