// A person's needs over game ticks: whole half-second steps with the rest
// carried, decay only while free, the increases of the phase or action over
// the tick, the support rule, trait modifiers, the hold while decay is off,
// the loop share, the prediction for a person who is not ticking, housebound,
// asleep and the deferred refill.
#include "people/live/ZebObject.h"

#include "TestAppEngine.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ZebNeeds.h"
#include "savegame/MotiveFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// In seconds. MakePerson multiplies it by 1000 for m_LastUpdateTime, which counts milliseconds, so
// the 64-bit type matters: the product, 1.8e12, doesn't fit in 32 bits.
constexpr int64_t kNeedsNow = 1800000000;
constexpr const char* kNeedsType = "OBJECT_ABSTRACT_ZEB";

// The goal checks of needs that reach the top.
class NeedsGoals final : public IGoalKeeper {
public:
    // Checks of other goal types are dropped, so a test can compare the list with exactly the
    // needs that reached the top.
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override
    {
        if (type == MaxMotive)
            m_MaxMotiveChecks.push_back(symbol);
    }
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }

    std::vector<Symbol> m_MaxMotiveChecks;
};

// The scene: its goal keeper and the town population it counted at its
// start.
class NeedsScene final : public test::PeopleSceneBase {
public:
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    int32_t GetTownmapZebCount() const override { return m_Population; }

    NeedsGoals m_Goals;
    // Set by a test before it updates or predicts. At 0 the town lies outside a band that starts
    // at 10, which leaves the decay at its full rate.
    int32_t m_Population = 0;
};

class Needs : public test::DefinitionTablesTest {
protected:
    // Prepares the clock, the scene, the need rates and the action table, but doesn't install the
    // actions. A test first finishes its own phase settings and then calls InstallActions or
    // installs into a factory of its own.
    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        Time::Get().SetFixedNowUTC(kNeedsNow);
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_Engine.SetSceneGame(&m_Scene);
        // The limit is a global tweak, so the old value is kept for TearDown. The housebound
        // test's cases are built around 0.2.
        m_HouseboundBefore = Tweaks::MOOD_HOUSEBOUND;
        Tweaks::MOOD_HOUSEBOUND = 0.2f;
        // No drain bands, so the town's size has no effect here: a free person loses 0.01 of each
        // need per second. Tests that need other numbers ship their own table over this one.
        ShipMotives(-0.01f, {});
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        m_Actions.Add("ACTION_WALKTO");
        m_Actions.Add("ACTION_NAP");
        m_Actions.Add("ACTION_TODDLER_SLEEP");
        m_Actions.Add("ACTION_BED_SLEEP", {}, "ACTION_ABSTRACT_SLEEP");
        m_Actions.Add("ACTION_EAT");
        m_Actions.Add("ACTION_RECEIVE", {"SupportAction"});
        // The phase settings each test needs go on "ACTION_WORK"'s phase.
        m_WorkPhase = test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_WORK"), "PHASE_WORK", 10);
        // A meal gives 0.3 hunger over the action's length. Its two child actions below test how
        // that setting is inherited.
        serialization::Object meal = test::PeopleTestActions::Extra(m_Actions.Add("ACTION_MEAL"));
        meal.Set("motive", Symbol("MOTIVE_HUNGER"));
        meal.Set<float>("motive_increase", 0.3f);
        // The snack has extra settings of its own, but neither of the meal's two. A lookup that
        // stopped at the first action having any extras would miss the inherited hunger.
        test::PeopleTestActions::Extra(m_Actions.Add("ACTION_SNACK", {}, "ACTION_MEAL"))
            .Set<float>("unrelated", 1.0f);
        // The drink replaces the meal's motive and keeps its increase, so a person who drinks must
        // gain no hunger.
        test::PeopleTestActions::Extra(m_Actions.Add("ACTION_DRINK", {}, "ACTION_MEAL"))
            .Set("motive", Symbol("MOTIVE_FUN"));
    }
    void TearDown() override
    {
        // The people go first, while the scene they were created with is still the current one and
        // the base fixture's tables still stand.
        m_People.clear();
        Tweaks::MOOD_HOUSEBOUND = m_HouseboundBefore;
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        Time::Get().ClearFixedNowUTC();
        test::DefinitionTablesTest::TearDown();
    }

    // Three needs that drain at `rate` per second for people of kNeedsType,
    // with the drain bands (start, end, percent) given.
    void ShipMotives(float rate, std::initializer_list<std::tuple<int32_t, int32_t, int32_t>> bands)
    {
        serialization::Database database;
        test::FillMotiveTable(database, 1.0f,
                              {{"MOTIVE_HUNGER", {{kNeedsType, rate}}},
                               {"MOTIVE_FUN", {{kNeedsType, rate}}},
                               {"MOTIVE_HYGIENE", {{kNeedsType, rate}}}});
        // An empty band list gives an array of size 0, the case in which no population changes the
        // rate.
        serialization::Array array = test::MakeRecords(database.GetRoot(), "drain_adjustment", int(bands.size()));
        int index = 0;
        for (const auto& [start, end, percent] : bands) {
            serialization::Object band = array.GetOrCreateObject(index++);
            band.Set<int32_t>("start", start);
            band.Set<int32_t>("end", end);
            band.Set<int32_t>("percent", percent);
        }
        Ship("motives", database);
        // The factory already exists when a table is shipped, so it is told to take the update.
        // Tests that call ShipMotives a second time depend on this: the prediction test needs its
        // rate of 0.001 to replace the 0.01 from SetUp.
        m_Motives->ApplyDatabaseUpdate("/published/data/motives.sb");
    }

    // A person holding the three needs at `level` (none when negative).
    ZebObject& MakePerson(const char* id, float level = 0.5f, bool active = true)
    {
        // The person is built from a save record in a database of its own. The record gets a
        // shared pointer to that database, so the data doesn't depend on this function's local.
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol(kNeedsType));
        const char* const names[] = {"MOTIVE_HUNGER", "MOTIVE_FUN", "MOTIVE_HYGIENE"};
        // A negative level still writes a motives array, but an empty one: the person has a valid
        // record with no needs in it.
        const int count = level < 0.0f ? 0 : 3;
        serialization::Array motives =
            database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
        for (int i = 0; i < count; ++i) {
            serialization::Object element = database->CreateObject();
            element.Set("motiveid", Symbol(names[i]));
            element.Set<float>("value", level);
            motives.Set(i, element);
        }
        zeb.Set("motives", motives);
        // Read while the record is being built, so a test must set m_Traits before it calls
        // MakePerson. The id has to match the one in the shipped trait table.
        if (m_Traits) {
            serialization::Array traits = database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
            serialization::Object trait = database->CreateObject();
            trait.Set("traitid", Symbol("TRAIT_HUNGRY"));
            traits.Set(0, trait);
            zeb.Set("traits", traits);
        }
        auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, record);
        person->Init(Symbol(id), Symbol(kNeedsType));
        // Whatever Init may have queued is dropped. With no action the person counts as free,
        // which the decay tests rely on until Run gives it something to do.
        person->m_ActionQueue.clear();
        person->m_Active = active;
        // Equal to the fixed clock, so a new person has been away for no time. Tests of the
        // prediction move this value back themselves.
        person->m_LastUpdateTime = kNeedsNow * 1000;
        // Trait modifiers find the person as a loaded model registers it.
        IZebObject::Register(Symbol(id), person.get());
        // The list owns the person, and the returned reference stays valid while the list grows,
        // because only the Refs move. It ends with m_People.clear(), so a test must not use it
        // after that.
        m_People.push_back(person);
        return *person;
    }

    // The person runs the action's first phase.
    static void Run(ZebObject& person, const char* action, MapObject* target = nullptr)
    {
        // The lookup goes through the installed factory, so the actions must be installed first. A
        // failed ASSERT here leaves Run but not the calling test, which goes on with the person's
        // queue as it was.
        const Action* definition = ActionFactory::GetInstance()->GetAction(Symbol(action));
        ASSERT_NE(definition, nullptr) << action;
        person.m_ActionQueue.clear();
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        // The target matters to the support rule, which finds the supported person through it.
        // Other callers leave it null.
        person.m_ActionQueue.back()->m_Arg1 = target;
        // Actions added without a phase, such as ACTION_NAP and ACTION_EAT, keep the entry's
        // default phase. Phase and action lengths are not set here; tests that depend on them
        // write them after Run.
        if (definition->GetPhaseCount() > 0)
            person.m_ActionQueue.back()->m_CurrentPhase = definition->GetPhase(0);
    }

    // Call this once a test's last change to the action table is made. The loop test, for one,
    // edits the work phase and adds two actions before it installs.
    void InstallActions() { m_Actions.Install(m_ActionFactory); }

    static float Level(const ZebObject& person, const char* motive)
    {
        return person.GetZebRecord()->GetMotiveLevel(Symbol(motive));
    }

    test::InstalledMotiveFactory m_Motives;
    TestAppEngine m_Engine;
    NeedsScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    float m_HouseboundBefore = 0.0f;
    test::PeopleTestActions m_Actions;
    ActionFactory m_ActionFactory;
    // A handle into the action table, kept so that a test can write motive settings on the phase
    // of ACTION_WORK before installing.
    serialization::Object m_WorkPhase;
    bool m_Traits = false;
    // Declared last and so destroyed first: no person outlives the scene, the engine or the
    // factories above, even if the list isn't empty by then.
    std::vector<qf::Ref<ZebObject>> m_People;
};

// Steps are taken once the accumulator is past 500 ms, not when it reaches it: 500 stays whole
// with no decay, while 500 and then 1 gives one step and leaves 1. From 1499, two steps (1 second)
// are taken and 499 is carried.
TEST_F(Needs, WholeHalfSecondStepsCarryTheRest)
{
    InstallActions();
    struct Case {
        std::vector<int> ticks;
        int32_t accumulator;
        // Seconds of decay applied.
        float seconds;
    };
    // A negative tick can't leave a debt. In {300, -500, 400} the sum falls to -200 and is brought
    // back to 0, so the last tick leaves 400 and no step is taken. Without that floor the rest
    // would be 200.
    const Case cases[] = {
        {{1000}, 0, 1.0f},
        {{500}, 500, 0.0f},
        {{500, 1}, 1, 0.5f},
        {{300, 300}, 100, 0.5f},
        {{1499}, 499, 1.0f},
        {{-200}, 0, 0.0f},
        {{300, -500, 400}, 400, 0.0f},
        {{10000}, 0, 10.0f},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_steps");
        for (const int tick : c.ticks)
            person.UpdateMotives(tick);
        EXPECT_EQ(person.GetNeeds().GetTickAccumulator(), c.accumulator) << c.ticks.size() << " " << c.ticks.front();
        // The drain is 0.01 per second of whole steps, so the 10000 ms case ends at 0.4. Time
        // still in the accumulator must not show in the level yet.
        EXPECT_NEAR(Level(person, "MOTIVE_HUNGER"), 0.5f - 0.01f * c.seconds, 1e-6f) << c.ticks.front();
    }
}

// Two seconds drain 0.02 at the full rate. A town of 3 falls in the 100 percent band and 12 in the
// 50 percent band, which gives 0.49. A town of 40 is past the last band and drains in full, so a
// gap in the bands means no adjustment.
TEST_F(Needs, DecayFollowsThePopulationTheSceneCounted)
{
    ShipMotives(-0.01f, {{0, 10, 100}, {10, 25, 50}});
    InstallActions();
    const std::pair<int32_t, float> cases[] = {{3, 1.0f}, {12, 0.5f}, {40, 1.0f}};
    for (const auto& [population, factor] : cases) {
        m_Scene.m_Population = population;
        ZebObject& person = MakePerson("zeb_town");
        person.UpdateMotives(2000);
        EXPECT_NEAR(Level(person, "MOTIVE_FUN"), 0.5f - 0.02f * factor, 1e-6f) << population;
    }
}

// Doing nothing, idling and walking leave a person free, and three ticks of a second take 0.03 off
// each need. Napping and working stop the drain; the work phase names no motive here, so the level
// must stay at exactly where it began.
TEST_F(Needs, OnlyFreePeopleDecay)
{
    InstallActions();
    struct Case {
        const char* action;
        SymbolConstant posture;
        bool drains;
    };
    const Case cases[] = {
        {nullptr, POSTURE_STANDING, true},
        {"ACTION_IDLE", POSTURE_STANDING, true},
        {"ACTION_WALKTO", POSTURE_STANDING, true},
        {"ACTION_NAP", POSTURE_LYING_BED, false},
        {"ACTION_WORK", POSTURE_STANDING, false},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_free");
        if (c.action)
            Run(person, c.action);
        person.m_Posture = Symbol(c.posture);
        // Ten seconds, longer than the three that are ticked, so the phase doesn't run past its
        // length during the test.
        person.m_PhaseLength = 10000;
        for (int tick = 0; tick < 3; ++tick)
            person.UpdateMotives(1000);
        for (const char* motive : {"MOTIVE_HUNGER", "MOTIVE_FUN", "MOTIVE_HYGIENE"})
            EXPECT_NEAR(Level(person, motive), c.drains ? 0.47f : 0.5f, 1e-6f) << (c.action ? c.action : "-");
    }
}

// None of these actions leaves the person free, so the expected levels hold no decay. A phase
// gives its increase times tick over length: 0.4 * 1000 / 10000 is 0.04 per tick, and two ticks
// lift 0.5 to 0.58. The meal gives 0.3 * 2000 / 6000 = 0.1. With length 0 the two differ: a phase
// gives its whole amount on each tick, an action gives nothing.
TEST_F(Needs, PhaseAndActionIncreasesSpreadOverTheTick)
{
    struct Case {
        const char* phaseMotive;
        float phaseIncrease;
        const char* otherMotive;
        float otherIncrease;
        const char* action;
        int32_t phaseLength;
        int32_t actionLength;
        // Hunger after two ticks of a second.
        float hunger;
    };
    const Case cases[] = {
        // The phase's total spreads over its length.
        {"MOTIVE_HUNGER", 0.4f, "", 0.0f, "ACTION_WORK", 10000, 0, 0.58f},
        {"MOTIVE_FUN", 0.4f, "MOTIVE_HUNGER", 0.2f, "ACTION_WORK", 10000, 0, 0.54f},
        // A phase without a length gives its whole amount on every tick.
        {"MOTIVE_HUNGER", 0.1f, "", 0.0f, "ACTION_WORK", 0, 0, 0.7f},
        {"MOTIVE_FUN", 0.4f, "", 0.0f, "ACTION_WORK", 10000, 0, 0.5f},
        // The action's own, found along its super types.
        {"", 0.0f, "", 0.0f, "ACTION_MEAL", 0, 6000, 0.6f},
        {"", 0.0f, "", 0.0f, "ACTION_SNACK", 0, 6000, 0.6f},
        {"", 0.0f, "", 0.0f, "ACTION_SNACK", 0, 0, 0.5f},
        {"", 0.0f, "", 0.0f, "ACTION_DRINK", 0, 6000, 0.5f},
    };
    for (const Case& c : cases) {
        // The phase object is shared by the cases, so each one writes both pairs of settings, or
        // values from the case before would remain. The first pair sits on the phase itself, the
        // second in its extra settings.
        m_WorkPhase.Set("motive", Symbol(c.phaseMotive));
        m_WorkPhase.Set<float>("motive_increase", c.phaseIncrease);
        serialization::Object extra = test::PeopleTestActions::PhaseExtra(m_WorkPhase);
        extra.Set("other_motive", Symbol(c.otherMotive));
        extra.Set<float>("other_motive_increase", c.otherIncrease);
        // The settings change from case to case, so each case installs them into a new factory
        // instead of the fixture's.
        ActionFactory factory;
        m_Actions.Install(factory);
        ZebObject& person = MakePerson("zeb_fills");
        Run(person, c.action);
        // Written by hand, in milliseconds, because Run starts the phase without working out its
        // lengths.
        person.m_PhaseLength = c.phaseLength;
        person.m_ActionLength = c.actionLength;
        person.UpdateMotives(1000);
        person.UpdateMotives(1000);
        EXPECT_NEAR(Level(person, "MOTIVE_HUNGER"), c.hunger, 1e-5f) << c.action << " " << c.phaseMotive;
        // The factory ends with this iteration. The people's queue entries were made from its
        // Action pointers, so they go first, and the static instance is then cleared so that
        // nothing looks actions up in a factory that is gone.
        m_People.clear();
        ActionFactory::m_Instance = nullptr;
    }
}

// The giver's phase offers 0.4 over 10 seconds, so two ticks of a second bring 0.08 and the
// taker's fun ends at 0.58. That needs three things together: the motive named by the giver's
// phase, a target flagged as a person, and a target whose own action carries the SupportAction
// tag. The last two cases each take one of them away.
TEST_F(Needs, SupportFillsTheSupportedPersonsNamedMotive)
{
    struct Case {
        const char* supportMotive;
        bool flagged;
        const char* supportedAction;
        float fun;
    };
    const Case cases[] = {
        {"MOTIVE_FUN", true, "ACTION_RECEIVE", 0.58f},
        // The supporter's phase names another motive: the changes are 0.
        {"MOTIVE_BLADDER", true, "ACTION_RECEIVE", 0.5f},
        {"MOTIVE_FUN", false, "ACTION_RECEIVE", 0.5f},
        {"MOTIVE_FUN", true, "ACTION_EAT", 0.5f},
    };
    for (const Case& c : cases) {
        serialization::Object extra = test::PeopleTestActions::PhaseExtra(m_WorkPhase);
        extra.Set("support_motive", Symbol(c.supportMotive));
        extra.Set<float>("support_motive_increase", 0.4f);
        ActionFactory factory;
        m_Actions.Install(factory);
        ZebObject& giver = MakePerson("zeb_giver");
        ZebObject& taker = MakePerson("zeb_taker");
        // Replaces the flags outright. With 0 the target is not treated as a person, though the
        // object is a ZebObject in both cases.
        taker.SetObjectFlags(c.flagged ? uint32_t(MapObject::ObjectZeb) : 0u);
        Run(giver, "ACTION_WORK", &taker);
        Run(taker, c.supportedAction);
        giver.m_PhaseLength = 10000;
        // The taker is not ticked. What it gains comes from the giver's update, and no decay of
        // its own mixes into the numbers.
        giver.UpdateMotives(1000);
        giver.UpdateMotives(1000);
        EXPECT_NEAR(Level(taker, "MOTIVE_FUN"), c.fun, 1e-5f) << c.supportMotive << " " << c.supportedAction;
        // The support must not spill over to the taker's other needs.
        EXPECT_FLOAT_EQ(Level(taker, "MOTIVE_HUNGER"), 0.5f) << c.supportMotive;
        m_People.clear();
        ActionFactory::m_Instance = nullptr;
    }
}

TEST_F(Needs, AdjustingAppliesTraitModifiersAndStaysInRange)
{
    InstallActions();
    serialization::Database traits;
    // The modifier below stores its event as a position in this list. Counting from 0, position 3
    // is MotiveIncrease, so changing the order here would tie the trait to another event.
    test::AddStoredEnum(traits, "EventType", {"Price", "MotiveDecrease", "Arbitrary", "MotiveIncrease"});
    serialization::Array array = test::MakeRecords(traits.GetRoot(), "traits", 1);
    serialization::Object trait = array.GetOrCreateObject(0);
    trait.Set("traitid", Symbol("TRAIT_HUNGRY"));
    serialization::Object modifier = test::MakeRecords(trait, "modifiers", 1).GetOrCreateObject(0);
    modifier.Set<int32_t>("event", 3);
    modifier.Set("modifier", Symbol("MOTIVE_HUNGER"));
    modifier.Set<float>("value", 2.0f);
    Ship("traits", traits);
    TraitData data;
    // The table read by the modifiers is swapped for a local one, and the old pointer goes back at
    // the end of the test, before `data` leaves scope.
    TraitData* const before = TraitData::m_Instance;
    TraitData::m_Instance = &data;
    data.AddDatabase("/published/data/traits.sb");
    m_Traits = true;

    struct Case {
        const char* motive;
        float change;
        float level;
    };
    // The trait doubles increases of hunger: 0.5 + 0.1 * 2 = 0.7, while -0.1 is applied as it
    // stands and fun is untouched. Changes of 7 in either direction show that the result is held
    // between 0 and 1.
    const Case cases[] = {
        {"MOTIVE_HUNGER", 0.1f, 0.7f}, // doubled
        {"MOTIVE_HUNGER", -0.1f, 0.4f}, // a decrease is not
        {"MOTIVE_FUN", 0.1f, 0.6f},
        {"MOTIVE_HUNGER", 0.0f, 0.5f},
        {"MOTIVE_FUN", 7.0f, 1.0f},
        {"MOTIVE_FUN", -7.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_trait");
        person.AdjustMotiveLevel(Symbol(c.motive), c.change);
        EXPECT_NEAR(Level(person, c.motive), c.level, 1e-6f) << c.motive << " " << c.change;
        m_People.clear();
    }
    // Nothing changes while the person's needs are off.
    ZebObject& off = MakePerson("zeb_off");
    // Turning the needs off blocks the adjustment itself, so the level stays as saved instead of
    // being reset.
    off.SetMotivesEnabled(false);
    off.AdjustMotiveLevel(Symbol("MOTIVE_FUN"), 0.3f);
    EXPECT_FLOAT_EQ(Level(off, "MOTIVE_FUN"), 0.5f);
    TraitData::m_Instance = before;
}

// The first change takes 0.9 past 1, is held at 1 and triggers the check. The second change and
// the direct set find the need already full and must not check again; otherwise the list would
// hold more than one entry.
TEST_F(Needs, ReachingTheTopChecksItsGoalsOnce)
{
    InstallActions();
    ZebObject& person = MakePerson("zeb_top", 0.9f);
    person.AdjustMotiveLevel(Symbol("MOTIVE_FUN"), 0.3f);
    person.AdjustMotiveLevel(Symbol("MOTIVE_FUN"), 0.3f);
    person.SetMotiveLevel(Symbol("MOTIVE_FUN"), 1.0f);
    EXPECT_EQ(m_Scene.m_Goals.m_MaxMotiveChecks, std::vector<Symbol>{Symbol("MOTIVE_FUN")});
    EXPECT_FLOAT_EQ(Level(person, "MOTIVE_FUN"), 1.0f);
}

// With decay, two seconds take 0.9 to 0.88. Without it the update doesn't just freeze the need, it
// moves it to 0.5.
TEST_F(Needs, DecayOffHoldsEveryNeedAtHalf)
{
    InstallActions();
    for (const bool decay : {true, false}) {
        m_Engine.SetMotiveDecayEnabled(decay);
        ZebObject& person = MakePerson("zeb_hold", 0.9f);
        person.UpdateMotives(2000);
        EXPECT_NEAR(Level(person, "MOTIVE_HYGIENE"), decay ? 0.88f : 0.5f, 1e-6f) << decay;
    }
    m_Engine.SetMotiveDecayEnabled(true);
}

// The level rises by 0.4 times elapsed over loop length, with the share held between 0 and 1: 5 of
// 10 seconds give 0.2, 25 give the whole 0.4 and -3 gives nothing.
TEST_F(Needs, LoopShareIsTheElapsedPartOfTheLoop)
{
    m_WorkPhase.Set("motive", Symbol("MOTIVE_FUN"));
    m_WorkPhase.Set<float>("motive_increase", 0.4f);
    // A loop length of 0 tests the division: 4 / 0 is beyond any whole and counts as 1, while 0 /
    // 0 is not a number and must not reach the saved level.
    serialization::Object idle = test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_SIT"), "PHASE_LOOP", 0);
    idle.Set("motive", Symbol("MOTIVE_FUN"));
    idle.Set<float>("motive_increase", 0.4f);
    test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_PLAIN"), "PHASE_LOOP", 10)
        .Set<float>("motive_increase", 0.4f);
    InstallActions();
    struct Case {
        const char* action;
        int elapsedSeconds;
        float fun;
    };
    const Case cases[] = {
        {"ACTION_WORK", 5, 0.7f},     // half of a 10 s loop
        {"ACTION_WORK", 25, 0.9f},    // never more than the whole
        {"ACTION_WORK", -3, 0.5f},    // a negative share gives nothing
        {"ACTION_SIT", 4, 0.9f},      // past a loop of no length: the whole
        {"ACTION_SIT", 0, 0.5f},      // 0 / 0 gives nothing
        {"ACTION_PLAIN", 5, 0.5f},    // a phase naming no motive
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_loop");
        const Phase phase = ActionFactory::GetInstance()->GetAction(Symbol(c.action))->GetPhase(0);
        // The phase is passed in directly, so no action has to be queued, and no tick runs that
        // could add decay to the result.
        person.UpdateMotivesForPhaseDoLoop(phase, TimeValue(c.elapsedSeconds, Denomination::kSeconds));
        EXPECT_NEAR(Level(person, "MOTIVE_FUN"), c.fun, 1e-6f) << c.action << " " << c.elapsedSeconds;
        m_People.clear();
    }
}

// Ten seconds at 0.001 take 0.01 off, so the prediction is 0.49. A town of 12 falls in the 50
// percent band and halves that to 0.495. A pending refill outweighs the time away and predicts
// full needs.
TEST_F(Needs, PredictionDrainsAsTickingWould)
{
    ShipMotives(-0.001f, {{10, 25, 50}});
    InstallActions();
    struct Case {
        int64_t secondsAway;
        int32_t population;
        bool inspire;
        float predicted;
    };
    const Case cases[] = {
        {10, 0, false, 0.49f},
        {10, 12, false, 0.495f},
        {0, 0, false, 0.5f},
        {-30, 0, false, 0.5f}, // a clock moved back predicts no change
        {10, 0, true, 1.0f},
    };
    for (const Case& c : cases) {
        m_Scene.m_Population = c.population;
        // Created inactive, since the prediction from elapsed time is meant for people who aren't
        // ticking.
        ZebObject& away = MakePerson("zeb_away", 0.5f, false);
        away.GetZebRecord()->SetInspireOnLoadFlag(c.inspire);
        // A negative case puts the last update after the fixed clock, which must count as no time
        // away and must not raise the needs.
        away.m_LastUpdateTime = (kNeedsNow - c.secondsAway) * 1000;
        EXPECT_NEAR(away.GetPredictedMotiveAverage(), c.predicted, 1e-6f) << c.secondsAway << " " << c.population;
        m_People.clear();
    }
    // Ticking the same ten seconds drains as much.
    m_Scene.m_Population = 0;
    ZebObject& ticking = MakePerson("zeb_ticking");
    // This ties the two paths together: ten real ticks with no population effect must land on the
    // same 0.49 as the first predicted case. A change to the decay in one path alone breaks the
    // match.
    for (int second = 0; second < 10; ++second)
        ticking.UpdateMotives(1000);
    EXPECT_NEAR(ticking.GetZebRecord()->GetMotiveAverage(), 0.49f, 1e-6f);
}

// With no needs to divide by, the average is defined as 0, both from the record and from the
// prediction.
TEST_F(Needs, PersonWithoutNeedsAveragesZeroActiveOrNot)
{
    InstallActions();
    ZebObject& away = MakePerson("zeb_empty", -1.0f, false);
    away.m_LastUpdateTime = (kNeedsNow - 60) * 1000;
    EXPECT_EQ(away.GetPredictedMotiveAverage(), 0.0f);
    // The test doesn't fix which answer is given. It asks that becoming active doesn't change it,
    // although the mood then comes from the record instead of the prediction.
    const bool inactiveAnswer = away.IsHousebound();
    away.m_Active = true;
    EXPECT_EQ(away.GetZebRecord()->GetMotiveAverage(), 0.0f);
    EXPECT_EQ(away.IsHousebound(), inactiveAnswer);
    // Neither ticking nor an adjustment creates a need that the record lacks, so the average stays
    // 0.
    away.UpdateMotives(5000);
    away.AdjustMotiveLevel(Symbol("MOTIVE_FUN"), 0.2f);
    EXPECT_EQ(away.GetZebRecord()->GetMotiveAverage(), 0.0f);
}

// The limit belongs to the low side: 0.2 is housebound, 0.25 is not. A dog isn't, even at 0.1.
TEST_F(Needs, HouseboundOnlyPeopleAtLowMood)
{
    InstallActions();
    struct Case {
        const char* type;
        float level;
        bool active;
        bool housebound;
    };
    const Case cases[] = {
        {kNeedsType, 0.2f, true, true},   // not above the limit
        {kNeedsType, 0.25f, true, false},
        {kNeedsType, 0.25f, false, false},
        {"OBJECT_DOG", 0.1f, true, false},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_mood", c.level, c.active);
        // The type changes after the person is made, so the needs are still created from
        // kNeedsType's rates and the type checked by IsHousebound is what varies.
        person.SetType(Symbol(c.type));
        EXPECT_EQ(person.IsHousebound(), c.housebound) << c.type << " " << c.level << " " << c.active;
        m_People.clear();
    }
    // An inactive person long away is predicted down to the limit.
    ZebObject& away = MakePerson("zeb_long_away", 0.25f, false);
    // 600 seconds at 0.01 would drain 6.0, far more than the 0.25 the person has, so the predicted
    // mood ends under the limit although the saved one is above it.
    away.m_LastUpdateTime = (kNeedsNow - 600) * 1000;
    EXPECT_TRUE(away.IsHousebound());
}

// Both halves are needed. Napping while standing is not sleep, and neither is eating in bed or
// lying there with no action. A couch serves as well as a bed, and ACTION_BED_SLEEP was added with
// ACTION_ABSTRACT_SLEEP as its parent.
TEST_F(Needs, AsleepOnlyLyingInASleepAction)
{
    InstallActions();
    struct Case {
        const char* action;
        SymbolConstant posture;
        bool asleep;
    };
    const Case cases[] = {
        {"ACTION_NAP", POSTURE_LYING_BED, true},
        {"ACTION_NAP", POSTURE_STANDING, false},
        {"ACTION_BED_SLEEP", POSTURE_LYING_COUCH, true},
        {"ACTION_TODDLER_SLEEP", POSTURE_LYING_BED, true},
        {"ACTION_EAT", POSTURE_LYING_BED, false},
        {nullptr, POSTURE_LYING_BED, false},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson("zeb_sleep");
        if (c.action)
            Run(person, c.action);
        person.m_Posture = Symbol(c.posture);
        EXPECT_EQ(person.IsSleeping(), c.asleep) << (c.action ? c.action : "-");
        m_People.clear();
    }
}

TEST_F(Needs, InspireOnLoadFillsEveryNeedOnce)
{
    InstallActions();
    ZebObject& person = MakePerson("zeb_inspired", 0.3f);
    person.MaybeInspireOnLoad();
    // Without the flag the call must leave the needs alone, so it can be made for a person with
    // nothing pending.
    EXPECT_FLOAT_EQ(Level(person, "MOTIVE_FUN"), 0.3f);
    person.GetZebRecord()->SetInspireOnLoadFlag(true);
    person.MaybeInspireOnLoad();
    for (const char* motive : {"MOTIVE_HUNGER", "MOTIVE_FUN", "MOTIVE_HYGIENE"})
        EXPECT_FLOAT_EQ(Level(person, motive), 1.0f) << motive;
    // The flag is used up by the refill. If it stayed set, a later call would fill the needs
    // again.
    EXPECT_FALSE(person.GetZebRecord()->GetInspireOnLoadFlag());
}

} // namespace
} // namespace qf::app
