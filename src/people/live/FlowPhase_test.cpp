// Partner, loop and flow-control phases on a small lot: two people meeting
// at their sync phases, waking, waiting for a turn, support ends, injected
// and swapped actions, cleared and swapped arguments, loops on the UTC loop
// timer, the jumps of a seated conversation and the end of the action.
#include "people/live/PeopleTestLot.h"

#include "game/Time.h"
#include "savegame/DefinitionsTestSupport.h"
#include "savegame/MotiveFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The fixed clock, in seconds. Update times are in milliseconds, so the tests multiply it by 1000,
// and 1800000000000 needs the 64-bit type.
constexpr int64_t kFlowNow = 1800000000;

// A person whose loop-animation phases keep running and note who began one
// in a log the test shares: the order in which phases chained shows there.
class FlowZeb : public ZebObject {
public:
    // The log is held by reference and belongs to the fixture, so it has to outlive the person.
    FlowZeb(ISceneGame* scene, std::shared_ptr<ZebRecord> record, std::vector<std::string>& log)
        : ZebObject(scene, std::move(record)), m_Log(log)
    {
    }
    bool BeginLoopAnim(const Symbol& anim, const Phase& phase) override
    {
        (void)anim;
        (void)phase;
        // Only the id is noted, so a person that begins two loop phases in a row appears twice.
        // That is how a phase ended once too often shows up.
        m_Log.push_back(GetID().c_str());
        // True lets the phase run on. A chain of phases that end at once therefore comes to rest
        // at the next PHASE_LOOPANIM, which is why the test actions have one after the phase under
        // test.
        return true;
    }

private:
    std::vector<std::string>& m_Log;
};

// The fun need, shipped and installed while it lives, so that the share a
// loop gives shows in a person's record.
class FlowFunNeed {
public:
    FlowFunNeed()
    {
        // The fixture object is built by hand and not by the test runner, so its SetUp and
        // TearDown have to be called here and in the destructor. The table is shipped before the
        // factory is told to read it.
        m_Tables.SetUp();
        serialization::Database database;
        FillMotiveTable(database, 1.0f, {{"MOTIVE_FUN", {{"OBJECT_ADULT", 0.0f}}}});
        m_Tables.Ship("motives", database);
        m_Motives->ApplyDatabaseUpdate("/published/data/motives.sb");
    }
    ~FlowFunNeed() { m_Tables.TearDown(); }
    FlowFunNeed(const FlowFunNeed&) = delete;
    FlowFunNeed& operator=(const FlowFunNeed&) = delete;

private:
    // The published folder of the definition tables, used outside a test.
    class Tables final : public DefinitionTablesTest {
        // The test framework declares TestBody pure virtual, so without this empty body the class
        // could not be created as a member.
        void TestBody() override {}
    };
    Tables m_Tables;
    InstalledMotiveFactory m_Motives;
};

using FlowOutcome = test::PhaseOutcome;

// Outcomes are compared by name so that a failure prints words. One side of each comparison is
// made a std::string, because two plain char pointers would be compared by address.
const char* FlowOutcomeName(FlowOutcome outcome) { return test::PhaseOutcomeName(outcome); }

// A test first adds its actions and sets up their phases, then calls Load, makes its people and
// begins a phase. The scene, the clock and the log are shared by everyone in the test.
class FlowPhase : public PeopleTestLot {
protected:
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        Time::Get().SetFixedNowUTC(kFlowNow);
        ZebObject::InstallPhaseSetup(nullptr);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_FAIL", {"HiddenAction"}), "PHASE_COMPETE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_SIT_CHAIR"), "PHASE_COMPETE");
        // These are partners for the tests. BUSY stands in a loop animation from the start. STILL
        // and HELD open with another phase, so ending it moves them to index 1 and writes to the
        // log. HELD differs from STILL only by its SupportAction flag, which decides who ends
        // first.
        Add("ACTION_TEST_BUSY", {"PHASE_LOOPANIM"});
        Add("ACTION_TEST_STILL", {"PHASE_COMPETE", "PHASE_LOOPANIM"});
        Add("ACTION_TEST_HELD", {"PHASE_COMPETE", "PHASE_LOOPANIM"}, {"SupportAction"});
    }
    void TearDown() override
    {
        // The people refer to each other through their actions.
        for (const qf::Ref<FlowZeb>& person : m_Keep) {
            // An entry's first argument keeps its target alive, so two people who act on each
            // other would never be released. Emptying the queues breaks that ring before the
            // references in m_Keep go.
            person->m_ActionQueue.clear();
            person->m_SupportController = nullptr;
        }
        // The scene holds plain pointers, so they are dropped before m_Keep releases the people
        // behind them.
        m_Scene.m_People.clear();
        m_Keep.clear();
        Time::Get().ClearFixedNowUTC();
        PeopleTestLot::TearDown();
    }

    // An action of the phase kinds; each phase is returned for its settings.
    std::vector<serialization::Object> Add(const char* id, std::initializer_list<const char*> kinds,
                                           std::initializer_list<const char*> flags = {},
                                           const char* superType = nullptr)
    {
        // The entry is made first and its phases are added in the order of the kinds, so an index
        // into the returned vector is also the phase index the tests check.
        serialization::Object entry = m_Actions.Add(id, flags, superType);
        std::vector<serialization::Object> phases;
        for (const char* kind : kinds)
            phases.push_back(PeopleTestActions::AddPhase(entry, kind, -1));
        return phases;
    }
    // Installs what has been added so far. The tests call it after their last Add and after
    // setting labels and loop times.
    void Load() { m_Actions.Install(m_Factory); }

    // A person of the lot, in place of any earlier one of the same id; all
    // stay alive until the test ends, so that the scene never holds a
    // dangling person.
    qf::Ref<FlowZeb> MakeZeb(const char* id, const Tile& tile = Tile(5, 5, 0),
                             std::shared_ptr<ZebRecord> record = nullptr)
    {
        std::vector<IZebObject*>& people = m_Scene.m_People;
        people.erase(std::remove_if(people.begin(), people.end(),
                                    [id](IZebObject* other) {
                                        // The scene lists people by an interface, while the id is
                                        // read through MapObject, hence the cast. Somebody who is
                                        // not a MapObject is left in the list.
                                        const auto* object = dynamic_cast<const MapObject*>(other);
                                        return object && object->GetID() == Symbol(id);
                                    }),
                     people.end());
        qf::Ref<FlowZeb> person = new FlowZeb(&m_Scene, std::move(record), m_Log);
        person->Init(Symbol(id), Symbol("OBJECT_ADULT"));
        // The queue is emptied after Init, so that the first action a test queues is also the
        // current one.
        person->m_ActionQueue.clear();
        person->SetPos(TileToWorld(tile));
        person->SetFacing(0);
        person->m_Active = true;
        // This time is in milliseconds. The loop timer is worked out from it, so it has to agree
        // with the fixed clock.
        person->m_LastUpdateTime = kFlowNow * 1000;
        m_Scene.m_People.push_back(person.get());
        m_Keep.push_back(person);
        return person;
    }
    // A record holding the fun need at the level.
    std::shared_ptr<ZebRecord> MakeRecordWithFun(float level)
    {
        // Builds the record as a save would hold it: an adult with a motives array of one element.
        // It lives in m_Records, which the ZebRecord shares and so keeps alive.
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        serialization::Array motives =
            m_Records->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        serialization::Object fun = m_Records->CreateObject();
        fun.Set("motiveid", Symbol("MOTIVE_FUN"));
        fun.Set<float>("value", level);
        motives.Set(0, fun);
        zeb.Set("motives", motives);
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }
    // An object of the type with a record, so that it has a save id.
    qf::Ref<MapObject> MakeObject(const char* type, const Tile& tile = Tile(8, 8, 0))
    {
        qf::Ref<MapObject> object = Place(type, nullptr, tile);
        object->SetRecord(ObjectRecord(m_Records->CreateObject()));
        return object;
    }

    // Begins the phase the person's current entry stands at.
    static void BeginCurrent(ZebObject& person)
    {
        // The entry must already be queued. The ended-early flag is cleared first, since Outcome
        // reads it as a failure and a flag left by an earlier phase would give a wrong answer.
        ActionData* data = person.GetCurrentActionData();
        ASSERT_NE(data, nullptr);
        person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        person.BeginZebPhase(data->m_Action->GetPhase(data->m_PhaseIndex));
    }
    // Queues the action at the phase and begins it; the outcome as the
    // entry then stands.
    FlowOutcome Begin(ZebObject& person, const char* action, MapObject* target = nullptr, int32_t phaseIndex = 0,
                      const Symbol& arg4 = Symbol())
    {
        ActionData& entry = QueueAtPhase(person, action, target, phaseIndex);
        entry.m_Arg4 = arg4;
        entry.m_AlreadyBegun = true;
        // Beginning the phase may take the entry out of the queue. This reference keeps it in
        // memory, so that Outcome can still compare its address and read its phase index.
        const std::shared_ptr<ActionData> held = person.m_ActionQueue.back();
        BeginCurrent(person);
        return Outcome(person, *held, phaseIndex);
    }
    // Failure is tested first: another entry is current, or the phase ended early. Otherwise an
    // unchanged index means the phase runs, and a changed one means it ended. Starting at 0 and
    // standing at 2 after a jump is therefore Ends as well.
    static FlowOutcome Outcome(const ZebObject& person, const ActionData& entry, int32_t phaseIndex)
    {
        if (person.GetCurrentActionData() != &entry || person.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly))
            return FlowOutcome::Fails;
        return entry.m_PhaseIndex == phaseIndex ? FlowOutcome::Runs : FlowOutcome::Ends;
    }

    // An index past the end of the queue, or an entry without an action, gives the empty symbol,
    // so a comparison fails cleanly and does not read out of bounds.
    static Symbol ActionOf(const ZebObject& person, size_t index = 0)
    {
        const ZebObject::ActionQueue& queue = person.GetActionQueue();
        return index < queue.size() && queue[index]->m_Action ? queue[index]->m_Action->GetID() : Symbol();
    }

    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    std::vector<std::string> m_Log;
    std::vector<qf::Ref<FlowZeb>> m_Keep;
};

// ---- Pairs of people ----

TEST_F(FlowPhase, SyncMeetsOnlyAPartnerInASyncOfTheSameLabelThatPointsBack)
{
    // The label goes on phase 0, the sync itself. WAVE differs from TALK only by its label, BARE
    // has none, and SUPPORT has the TALK label on a supporting action.
    Add("ACTION_TEST_SYNC", {"PHASE_SYNC", "PHASE_LOOPANIM"})[0].Set("label", Symbol("TALK"));
    Add("ACTION_TEST_SYNC_WAVE", {"PHASE_SYNC", "PHASE_LOOPANIM"})[0].Set("label", Symbol("WAVE"));
    Add("ACTION_TEST_SYNC_BARE", {"PHASE_SYNC", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_SYNC_SUPPORT", {"PHASE_SYNC", "PHASE_LOOPANIM"}, {"SupportAction"})[0].Set("label",
                                                                                               Symbol("TALK"));
    Load();
    // How the partner's action names the person.
    enum class Names { Target, Arg4, ThirdPerson };
    struct Case {
        const char* name;
        const char* own;
        const char* partner;  // null: the person has no partner
        Names names;
        FlowOutcome outcome;
        std::vector<std::string> began;  // loop phases begun after the syncs, in order
    };
    // The partner waits in its sync before the person arrives. When they meet, the partner ends
    // first, so the log reads zeb_b, zeb_a. If the person's own action is the supporting one, the
    // order turns round. Where they do not meet, no loop phase begins and the log stays empty.
    const Case cases[] = {
        {"the same label", "ACTION_TEST_SYNC", "ACTION_TEST_SYNC", Names::Target, FlowOutcome::Ends,
         {"zeb_b", "zeb_a"}},
        {"named by id", "ACTION_TEST_SYNC", "ACTION_TEST_SYNC", Names::Arg4, FlowOutcome::Ends, {"zeb_b", "zeb_a"}},
        {"both without label", "ACTION_TEST_SYNC_BARE", "ACTION_TEST_SYNC_BARE", Names::Target, FlowOutcome::Ends,
         {"zeb_b", "zeb_a"}},
        {"the supporting side ends first", "ACTION_TEST_SYNC_SUPPORT", "ACTION_TEST_SYNC", Names::Target,
         FlowOutcome::Ends, {"zeb_a", "zeb_b"}},
        {"other labels", "ACTION_TEST_SYNC", "ACTION_TEST_SYNC_WAVE", Names::Target, FlowOutcome::Runs, {}},
        {"the partner points at a third", "ACTION_TEST_SYNC", "ACTION_TEST_SYNC", Names::ThirdPerson,
         FlowOutcome::Runs, {}},
        {"the partner is not in a sync", "ACTION_TEST_SYNC", "ACTION_TEST_STILL", Names::Target, FlowOutcome::Runs,
         {}},
        {"no partner", "ACTION_TEST_SYNC", nullptr, Names::Target, FlowOutcome::Fails, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Log.clear();
        // Each row makes the three people anew under the same ids, so no queue, state or flag
        // carries over from the row before.
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
        const qf::Ref<FlowZeb> third = MakeZeb("zeb_c", Tile(7, 5, 0));
        if (c.partner) {
            // The partner's phase begins first and finds nobody there.
            MapObject* target = c.names == Names::Target ? a.get() : c.names == Names::ThirdPerson ? third.get()
                                                                                                   : nullptr;
            const Symbol arg4 = c.names == Names::Arg4 ? Symbol("zeb_a") : Symbol();
            Begin(*b, c.partner, target, 0, arg4);
        }
        // Taken before the person begins, for the comparison after a failed meeting. Without a
        // partner action the queue of zeb_b is empty, so its current entry must not be
        // dereferenced.
        const FlowOutcome partnerBefore = c.partner ? Outcome(*b, *b->GetCurrentActionData(), 0) : FlowOutcome::Fails;

        EXPECT_EQ(FlowOutcomeName(Begin(*a, c.own, c.partner ? b.get() : nullptr)),
                  std::string(FlowOutcomeName(c.outcome)));
        EXPECT_EQ(m_Log, c.began);
        // Only a waiting person is checked further. In the row without a partner the phase fails,
        // so this branch never reads the empty queue of zeb_b.
        if (c.outcome == FlowOutcome::Runs) {
            EXPECT_EQ(a->GetCurrentState(), Symbol(ZEB_STATE_WAIT));
            // The partner stands where it stood.
            EXPECT_EQ(Outcome(*b, *b->GetCurrentActionData(), 0), partnerBefore);
        }
    }
}

// zeb_b's sync ends and its wake phase begins at once. That phase ends itself, which logs zeb_b,
// and then zeb_a's sync, which logs zeb_a. Back in zeb_a's own sync there must be nothing left to
// end.
TEST_F(FlowPhase, PartnerWhoseNextPhaseEndsThisPhaseIsNotEndedTwice)
{
    // The partner's sync ends first; its next phase wakes this person and so
    // ends this person's sync itself.
    Add("ACTION_TEST_SYNC3", {"PHASE_SYNC", "PHASE_LOOPANIM", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_SYNC_WAKE", {"PHASE_SYNC", "PHASE_WAKEZEB", "PHASE_LOOPANIM"});
    Load();
    const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
    const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
    Begin(*b, "ACTION_TEST_SYNC_WAKE", a.get());
    Begin(*a, "ACTION_TEST_SYNC3", b.get());
    // The third phase of ACTION_TEST_SYNC3 is there for this check. A second ending would leave
    // zeb_a at index 2 and put its id in the log twice.
    EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, 1);
    EXPECT_EQ(b->GetCurrentActionData()->m_PhaseIndex, 2);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"zeb_b", "zeb_a"}));
}

TEST_F(FlowPhase, WakingEndsThePartnersPhaseAndOwnSupportingSideFirst)
{
    Add("ACTION_TEST_WAKE", {"PHASE_WAKEZEB", "PHASE_LOOPANIM"});
    Load();
    struct Case {
        const char* partner;  // null: no partner
        FlowOutcome outcome;
        std::vector<std::string> began;
    };
    // With an ordinary partner the waking person's own phase ends first, giving zeb_a, zeb_b. HELD
    // is a supporting action, so there the partner goes first. Without a partner the phase fails
    // and nobody moves.
    const Case cases[] = {
        {"ACTION_TEST_STILL", FlowOutcome::Ends, {"zeb_a", "zeb_b"}},
        {"ACTION_TEST_HELD", FlowOutcome::Ends, {"zeb_b", "zeb_a"}},
        {nullptr, FlowOutcome::Fails, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner ? c.partner : "no partner");
        m_Log.clear();
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
        // The partner's entry is only queued, not begun. Waking has to work on the phase the entry
        // stands at.
        if (c.partner)
            QueueAtPhase(*b, c.partner, a.get(), 0);
        EXPECT_EQ(FlowOutcomeName(Begin(*a, "ACTION_TEST_WAKE", c.partner ? b.get() : nullptr)),
                  std::string(FlowOutcomeName(c.outcome)));
        EXPECT_EQ(m_Log, c.began);
    }
}

TEST_F(FlowPhase, WaitingForFacingWaitsWhileThePartnerTurns)
{
    Add("ACTION_TEST_FACING", {"PHASE_WAIT_FOR_FACING", "PHASE_LOOPANIM"});
    Load();
    struct Case {
        SymbolConstant partnerState;  // SYMBOL_NULL: no partner
        FlowOutcome outcome;
    };
    const Case cases[] = {
        {ZEB_STATE_FACING_ANIMATION, FlowOutcome::Runs},
        {ZEB_STATE_IDLE, FlowOutcome::Ends},
        {SYMBOL_NULL, FlowOutcome::Fails},
    };
    for (const Case& c : cases) {
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
        const bool partner = c.partnerState != SYMBOL_NULL;
        if (partner)
            b->ZebStateTransition(Symbol(c.partnerState));
        // The state's number is added to the message because this loop has no trace to tell the
        // rows apart.
        EXPECT_EQ(Begin(*a, "ACTION_TEST_FACING", partner ? b.get() : nullptr), c.outcome) << int(c.partnerState);
        if (c.outcome != FlowOutcome::Runs)
            continue;
        EXPECT_EQ(a->GetCurrentState(), Symbol(ZEB_STATE_WAIT));
        // Once the partner has turned, the wait ends.
        b->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        // One update of the waiting state is enough to look at the partner again. The person then
        // leaves phase 0 for the loop animation at 1.
        a->ZebUpdateWait(40);
        EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, 1);
    }
}

TEST_F(FlowPhase, InterruptingAndEndingSupportReachOnlyATargetPerson)
{
    Add("ACTION_TEST_INTERRUPT", {"PHASE_INTERUPT", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_END_SUPPORT", {"PHASE_ENDSUPPORTANIM", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_SUPPORTED", {"PHASE_SUPPORTANIM", "PHASE_LOOPANIM"});
    Load();
    enum class Target { SupportedPerson, BusyPerson, Object, None };
    struct Case {
        const char* action;
        Target target;
        bool abstract;
        FlowOutcome outcome;
        bool targetInterrupted;
        int32_t targetPhaseAfter;
    };
    // Interrupting sets the target's flag and leaves its phase at 0. Ending support does the
    // opposite: it moves the target from 0 to 1 and sets no flag. For an object or no target,
    // zeb_b is a bystander whose flag and phase must stay as they were.
    const Case cases[] = {
        {"ACTION_TEST_INTERRUPT", Target::BusyPerson, false, FlowOutcome::Ends, true, 0},
        {"ACTION_TEST_INTERRUPT", Target::Object, false, FlowOutcome::Ends, false, 0},
        {"ACTION_TEST_INTERRUPT", Target::None, false, FlowOutcome::Ends, false, 0},
        {"ACTION_TEST_END_SUPPORT", Target::SupportedPerson, false, FlowOutcome::Ends, false, 1},
        // Only a person held in its support state is ended.
        {"ACTION_TEST_END_SUPPORT", Target::BusyPerson, false, FlowOutcome::Ends, false, 0},
        {"ACTION_TEST_END_SUPPORT", Target::Object, false, FlowOutcome::Ends, false, 0},
        // During a catch-up the catch-up settles the own phase.
        {"ACTION_TEST_END_SUPPORT", Target::SupportedPerson, true, FlowOutcome::Runs, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(c.target)) + (c.abstract ? " abstract" : ""));
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
        const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");
        // zeb_b starts in a support phase only for the rows about a supported person. Otherwise it
        // runs a plain loop animation, which ending support must not touch.
        Begin(*b, c.target == Target::SupportedPerson ? "ACTION_TEST_SUPPORTED" : "ACTION_TEST_BUSY", a.get());
        MapObject* target = c.target == Target::Object ? lamp.get()
                            : c.target == Target::None ? nullptr
                                                       : b.get();
        // Only the acting person is put in the catch-up mode, after zeb_b has begun live. So zeb_b
        // still moves to phase 1 while the person's own phase stays at 0.
        a->SetAbstractUpdate(c.abstract);
        EXPECT_EQ(FlowOutcomeName(Begin(*a, c.action, target)), std::string(FlowOutcomeName(c.outcome)));
        EXPECT_EQ(b->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted), c.targetInterrupted);
        EXPECT_EQ(b->GetCurrentActionData()->m_PhaseIndex, c.targetPhaseAfter);
    }
}

TEST_F(FlowPhase, InjectedActionIsQueuedOnTheTargetOnlyOnce)
{
    Add("ACTION_TEST_HELP", {"PHASE_LOOPANIM"});
    // HELP as the super type makes this action a kind of it. A target already running it must not
    // get HELP as well.
    Add("ACTION_TEST_HELP_MORE", {"PHASE_LOOPANIM"}, {}, "ACTION_TEST_HELP");
    Add("ACTION_TEST_INJECT", {"PHASE_INJECTACTION", "PHASE_LOOPANIM"})[0].Set("inject_action",
                                                                             Symbol("ACTION_TEST_HELP"));
    serialization::Object copying = Add("ACTION_TEST_INJECT_COPY", {"PHASE_INJECTACTION", "PHASE_LOOPANIM"})[0];
    copying.Set("inject_action", Symbol("ACTION_TEST_HELP"));
    // The copy setting belongs in the phase's extra object, not beside inject_action in the phase
    // itself.
    PeopleTestActions::PhaseExtra(copying).Set<bool>("copy_arg4", true);
    Add("ACTION_TEST_INJECT_NONE", {"PHASE_INJECTACTION", "PHASE_LOOPANIM"});
    Load();
    struct Case {
        const char* name;
        const char* action;
        bool personTarget;
        const char* current;  // the target's queue
        const char* waiting;  // null: none
        std::vector<const char*> queueAfter;
        const char* arg4;
        int32_t arg6;
    };
    // A plain injection leaves the fourth argument empty and the sixth at -1. With copy_arg4 both
    // come from the person, here MEAL_SOUP and 7. In the rows that inject nothing the last two
    // columns are not read.
    const Case cases[] = {
        {"queued", "ACTION_TEST_INJECT", true, "ACTION_TEST_BUSY", nullptr,
         {"ACTION_TEST_BUSY", "ACTION_TEST_HELP"}, "", -1},
        {"with the person's arguments", "ACTION_TEST_INJECT_COPY", true, "ACTION_TEST_BUSY", nullptr,
         {"ACTION_TEST_BUSY", "ACTION_TEST_HELP"}, "MEAL_SOUP", 7},
        {"already running", "ACTION_TEST_INJECT", true, "ACTION_TEST_HELP", nullptr, {"ACTION_TEST_HELP"}, "", 0},
        {"already waiting", "ACTION_TEST_INJECT", true, "ACTION_TEST_BUSY", "ACTION_TEST_HELP",
         {"ACTION_TEST_BUSY", "ACTION_TEST_HELP"}, "", 0},
        {"running a kind of it", "ACTION_TEST_INJECT", true, "ACTION_TEST_HELP_MORE", nullptr,
         {"ACTION_TEST_HELP_MORE"}, "", 0},
        {"nothing to inject", "ACTION_TEST_INJECT_NONE", true, "ACTION_TEST_BUSY", nullptr, {"ACTION_TEST_BUSY"}, "",
         0},
        {"not a person", "ACTION_TEST_INJECT", false, "ACTION_TEST_BUSY", nullptr, {"ACTION_TEST_BUSY"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
        const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");
        QueueAtPhase(*b, c.current, nullptr, 0);
        if (c.waiting)
            QueueAtPhase(*b, c.waiting, nullptr, 0);
        // Kept to prove that a waiting entry is left alone. Comparing the pointer would also
        // notice if it had been replaced by a new entry of the same action.
        const std::shared_ptr<ActionData> waitingBefore = c.waiting ? b->m_ActionQueue.back() : nullptr;

        // Both arguments are filled in every row, so the rows without copying show that the values
        // are held back and not just absent.
        ActionData& own = QueueAtPhase(*a, c.action, c.personTarget ? b.get() : lamp.get(), 0);
        own.m_Arg4 = Symbol("MEAL_SOUP");
        own.m_Arg6 = 7;
        BeginCurrent(*a);
        // The injecting phase ends in every row, even when there was nothing to inject or nobody
        // to give it to.
        EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, 1);

        std::vector<std::string> queue;
        for (size_t i = 0; i < b->GetActionQueue().size(); ++i)
            queue.push_back(ActionOf(*b, i).c_str());
        EXPECT_EQ(queue, std::vector<std::string>(c.queueAfter.begin(), c.queueAfter.end()));
        // A row that began with a waiting action must still have that same entry. Among the others
        // a queue of two means an injection took place, and only then are its arguments checked.
        if (waitingBefore) {
            EXPECT_EQ(b->m_ActionQueue.back(), waitingBefore);
        } else if (queue.size() == 2) {
            const ActionData& injected = *b->m_ActionQueue.back();
            // The injected action points back at the person who injected it and names no tile.
            EXPECT_EQ(injected.m_Arg1.get(), a.get());
            EXPECT_FALSE(injected.m_ArgTile.IsSet());
            EXPECT_STREQ(injected.m_Arg4.c_str(), c.arg4);
            EXPECT_EQ(injected.m_Arg6, c.arg6);
        }
    }
}

TEST_F(FlowPhase, SwappingActionsHandsOverActionsAndLoopTimersAndEndsOnlyTheTargetsPhase)
{
    Add("ACTION_TEST_SWAP", {"PHASE_LOOPANIM", "PHASE_SWAPACTIONS", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_LONG", {"PHASE_LOOPANIM", "PHASE_LOOPANIM", "PHASE_LOOPANIM", "PHASE_LOOPANIM"});
    Load();
    const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
    const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", Tile(6, 5, 0));
    // zeb_b stands at index 2 and zeb_a will begin at index 1, so the indexes show which entry
    // each of them holds after the swap.
    QueueAtPhase(*b, "ACTION_TEST_LONG", a.get(), 2);
    // Four different values, so that a timer that was copied and not exchanged, or mixed up with a
    // last pass, would fail the checks below.
    a->m_PhaseLoopTimer = kFlowNow + 100;
    a->m_PhaseLoopLastTime = kFlowNow - 1;
    b->m_PhaseLoopTimer = kFlowNow + 200;
    b->m_PhaseLoopLastTime = kFlowNow - 2;

    Begin(*a, "ACTION_TEST_SWAP", b.get(), 1);
    // The person's own phase was neither ended nor failed: it began nothing.
    EXPECT_FALSE(a->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly));
    // zeb_a takes over LONG at index 2 and does not begin it again. zeb_b takes SWAP at index 1,
    // ends that phase and begins index 2, so the log holds zeb_b alone.
    const ActionData& own = *a->GetCurrentActionData();
    const ActionData& other = *b->GetCurrentActionData();
    EXPECT_EQ(own.m_Action->GetID(), Symbol("ACTION_TEST_LONG"));
    EXPECT_EQ(own.m_PhaseIndex, 2);
    EXPECT_EQ(own.m_CurrentPhase.GetID(), Symbol(PHASE_LOOPANIM));
    // The targets are turned round with the swap. LONG pointed at zeb_a while zeb_b ran it; now
    // that zeb_a has it, it points at zeb_b.
    EXPECT_EQ(own.m_Arg1.get(), b.get());
    // The target ended the swap phase and began the phase after it.
    EXPECT_EQ(other.m_Action->GetID(), Symbol("ACTION_TEST_SWAP"));
    EXPECT_EQ(other.m_PhaseIndex, 2);
    EXPECT_EQ(other.m_Arg1.get(), a.get());
    EXPECT_EQ(m_Log, std::vector<std::string>{"zeb_b"});
    EXPECT_EQ(a->m_PhaseLoopTimer, kFlowNow + 200);
    EXPECT_EQ(a->m_PhaseLoopLastTime, kFlowNow - 2);
    EXPECT_EQ(b->m_PhaseLoopTimer, kFlowNow + 100);
    EXPECT_EQ(b->m_PhaseLoopLastTime, kFlowNow - 1);

    // Without a target person that runs an action nothing changes.
    const qf::Ref<FlowZeb> idle = MakeZeb("zeb_idle", Tile(7, 5, 0));
    const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");
    // The casts give the list one element type; a FlowZeb pointer, a MapObject pointer and nullptr
    // would not agree by themselves. zeb_idle is a person but has an empty queue, so there is no
    // action to take from it.
    for (MapObject* target : {static_cast<MapObject*>(idle.get()), lamp.get(), static_cast<MapObject*>(nullptr)}) {
        const qf::Ref<FlowZeb> c = MakeZeb("zeb_c", Tile(8, 5, 0));
        c->m_PhaseLoopTimer = kFlowNow + 300;
        // Runs is right even though nothing was swapped, because the phase does not end its own
        // side and the entry stays at index 1.
        EXPECT_EQ(Begin(*c, "ACTION_TEST_SWAP", target, 1), FlowOutcome::Runs);
        EXPECT_EQ(ActionOf(*c), Symbol("ACTION_TEST_SWAP"));
        EXPECT_EQ(c->m_PhaseLoopTimer, kFlowNow + 300);
    }
}

// ---- Arguments ----

TEST_F(FlowPhase, ClearingArgumentsLeavesArg5AndSetsArg6ToMinusOne)
{
    Add("ACTION_TEST_CLEAR", {"PHASE_CLEARARGS", "PHASE_LOOPANIM"});
    Load();
    const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
    const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");
    // Every argument gets a value that differs from the cleared one, so an argument the phase
    // forgot would show. The entry is filled after queueing and begun with BeginCurrent, because
    // Begin would overwrite the fourth argument.
    ActionData& entry = QueueAtPhase(*a, "ACTION_TEST_CLEAR", lamp.get(), 0);
    entry.m_ArgTile = Tile(3, 4, 0);
    entry.m_Arg4 = Symbol("MEAL_SOUP");
    entry.m_Arg5 = Symbol("SEED_ROSE");
    entry.m_Arg6 = 12;
    entry.m_ArgIndex = 3;
    BeginCurrent(*a);
    EXPECT_EQ(entry.m_PhaseIndex, 1);
    EXPECT_EQ(entry.m_Arg1.get(), nullptr);
    EXPECT_FALSE(entry.m_ArgTile.IsSet());
    EXPECT_EQ(int(entry.m_Arg4), 0);
    EXPECT_EQ(entry.m_Arg5, Symbol("SEED_ROSE"));
    // The sixth argument is cleared to -1 and not to 0, while the argument index goes back to 0.
    EXPECT_EQ(entry.m_Arg6, -1);
    EXPECT_EQ(entry.m_ArgIndex, 0);
}

TEST_F(FlowPhase, SwappingArg4ExchangesTheTargetWithTheRememberedOne)
{
    Add("ACTION_TEST_SWAP_ARG", {"PHASE_SWAPARG4", "PHASE_LOOPANIM"});
    Load();
    const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
    const qf::Ref<FlowZeb> bob = MakeZeb("zeb_bob", Tile(6, 5, 0));
    const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");
    const int32_t lampId = lamp->GetRecord().GetSaveID();
    // The rows use 0 and -1 in the sixth argument for no remembered object, so the lamp's save id
    // has to be neither.
    ASSERT_GE(lampId, 1);
    // Lets the scene find the lamp by its save id. The id 999 of the last row is not entered, so
    // it leads to nothing.
    m_Scene.m_BySaveID[lampId] = lamp.get();
    enum class Is { Bob, Lamp, None };
    struct Case {
        const char* name;
        Is target;
        const char* arg4;
        int32_t arg6;  // kLamp: the lamp's save id
        Is targetAfter;
        const char* arg4After;
        int32_t arg6After;
    };
    // A placeholder for the rows, turned into the lamp's real save id by the id function below. It
    // must differ from the other numbers in the arg6 columns.
    constexpr int32_t kLamp = -1000;
    // A person is remembered by id in the fourth argument and an object by save id in the sixth,
    // with the other one emptied. In the first row the lamp becomes the target, and zeb_bob is
    // stored with a 0 beside it.
    const Case cases[] = {
        {"a person for the object", Is::Bob, "", kLamp, Is::Lamp, "zeb_bob", 0},
        {"an object for the person", Is::Lamp, "zeb_bob", 0, Is::Bob, "", kLamp},
        {"nothing remembered keeps the target", Is::Lamp, "", 0, Is::Lamp, "", kLamp},
        {"no target to remember", Is::None, "zeb_bob", -1, Is::Bob, "zeb_bob", -1},
        {"what is remembered is gone", Is::Bob, "zeb_gone", 999, Is::Bob, "zeb_bob", 0},
    };
    const auto object = [&](Is is) -> MapObject* {
        return is == Is::Bob ? static_cast<MapObject*>(bob.get()) : is == Is::Lamp ? lamp.get() : nullptr;
    };
    const auto id = [lampId](int32_t value) { return value == kLamp ? lampId : value; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same person serves every row, so the last entry is removed; otherwise it would still
        // be the current one.
        a->m_ActionQueue.clear();
        ActionData& entry = QueueAtPhase(*a, "ACTION_TEST_SWAP_ARG", object(c.target), 0);
        entry.m_Arg4 = Symbol(c.arg4);
        entry.m_Arg6 = id(c.arg6);
        BeginCurrent(*a);
        // The phase ends whether or not something was exchanged.
        EXPECT_EQ(entry.m_PhaseIndex, 1);
        EXPECT_EQ(entry.m_Arg1.get(), object(c.targetAfter));
        EXPECT_STREQ(entry.m_Arg4.c_str(), c.arg4After);
        EXPECT_EQ(entry.m_Arg6, id(c.arg6After));
    }
}

// ---- Jumps and the end of the action ----

TEST_F(FlowPhase, SeatedConversationJumpsToTheLabelAndAStandingPersonSitsDownFirst)
{
    std::vector<serialization::Object> jump =
        Add("ACTION_TEST_JUMP", {"PHASE_JUMPTO_IF_SEATED_CONVERSATION", "PHASE_LOOPANIM", "PHASE_LOOPANIM"});
    // On the jump phase the label names the destination, and on another phase it marks that place.
    // Here the destination is index 2, so a jump is told apart from simply going on to index 1.
    jump[0].Set("label", Symbol("SEATED"));
    jump[2].Set("label", Symbol("SEATED"));
    std::vector<serialization::Object> back =
        Add("ACTION_TEST_JUMP_BACK", {"PHASE_LOOPANIM", "PHASE_JUMPTO_IF_SEATED_CONVERSATION", "PHASE_LOOPANIM"});
    back[0].Set("label", Symbol("SEATED"));
    // In this action the label stands at index 0, before the jump phase at 1. If the search went
    // backwards the person would end at 0 and not at 2.
    back[1].Set("label", Symbol("SEATED"));
    Load();
    enum class Chair { None, Free, Taken };
    struct Case {
        const char* name;
        const char* action;
        int32_t start;
        bool personTarget;
        bool seated;         // the person sits on a chair
        bool targetSeated;
        bool samePoint;
        Chair chair;         // in front of the target
        FlowOutcome outcome;
        int32_t indexAfter;  // -1: the person was sent to sit down
    };
    // The jump needs two seated people at the same point. Seated apart or both standing, the
    // person goes on from 0 to 1. A standing person with a seated partner is first sent to a free
    // chair; if there is none, or it is taken, the phase just ends.
    const Case cases[] = {
        {"not a person", "ACTION_TEST_JUMP", 0, false, false, false, false, Chair::None, FlowOutcome::Fails, 0},
        {"sits down first", "ACTION_TEST_JUMP", 0, true, false, true, false, Chair::Free, FlowOutcome::Runs, -1},
        {"no chair to sit on", "ACTION_TEST_JUMP", 0, true, false, true, false, Chair::None, FlowOutcome::Ends, 1},
        {"the chair is taken", "ACTION_TEST_JUMP", 0, true, false, true, false, Chair::Taken, FlowOutcome::Ends, 1},
        {"seated conversation", "ACTION_TEST_JUMP", 0, true, true, true, true, Chair::Free, FlowOutcome::Ends, 2},
        {"seated apart", "ACTION_TEST_JUMP", 0, true, true, true, false, Chair::None, FlowOutcome::Ends, 1},
        {"both standing", "ACTION_TEST_JUMP", 0, true, false, false, true, Chair::Free, FlowOutcome::Ends, 1},
        // Only phases after this one are searched.
        {"the label lies before", "ACTION_TEST_JUMP_BACK", 1, true, true, true, true, Chair::None,
         FlowOutcome::Ends, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a", Tile(5, 5, 0));
        const qf::Ref<FlowZeb> b = MakeZeb("zeb_b", c.samePoint ? Tile(5, 5, 0) : Tile(9, 9, 0));
        // The chair stands on the tile in front of the partner. It is made in every row, but
        // enters the scene's list only if the row has a chair.
        const qf::Ref<MapObject> chair = MakeObject("OBJECT_ABSTRACT_CHAIR", b->GetWalkableTilePositionInFront(1));
        const qf::Ref<FlowZeb> sitter = MakeZeb("zeb_sitter", Tile(2, 2, 0));
        // The lock is declared after the chair and the sitter, so it is destroyed before them. It
        // lives to the end of the row, which keeps the chair taken while the phase begins.
        OccupiedLock lock;
        if (c.chair == Chair::Taken) {
            EXPECT_TRUE(chair->OccupiedCapture(0, sitter.get(), lock));
        }
        // The lot's one chair, found on its tile.
        m_Scene.m_Placed.clear();
        if (c.chair != Chair::None)
            m_Scene.m_Placed.push_back(chair.get());
        a->m_Posture = Symbol(c.seated ? POSTURE_SITTING_CHAIR : POSTURE_STANDING);
        b->m_Posture = Symbol(c.targetSeated ? POSTURE_SITTING_CHAIR : POSTURE_STANDING);
        const qf::Ref<MapObject> lamp = MakeObject("OBJECT_TEST_LAMP");

        const FlowOutcome outcome = Begin(*a, c.action, c.personTarget ? static_cast<MapObject*>(b.get()) : lamp.get(),
                                          c.start);
        // Outcome reports a failure here, as the sitting down has replaced the conversation as the
        // current entry. The row's outcome is therefore not compared, and the queue is checked
        // instead.
        if (c.indexAfter < 0) {
            ASSERT_EQ(a->GetActionQueue().size(), 2u);
            EXPECT_EQ(ActionOf(*a), Symbol(ACTION_SIT_CHAIR));
            EXPECT_EQ(a->GetCurrentActionData()->m_Arg1.get(), chair.get());
            // The conversation waits behind the sitting down, where it stood.
            EXPECT_EQ(ActionOf(*a, 1), Symbol(c.action));
            EXPECT_EQ(a->GetActionQueue()[1]->m_PhaseIndex, c.start);
            continue;
        }
        EXPECT_EQ(FlowOutcomeName(outcome), std::string(FlowOutcomeName(c.outcome)));
        if (c.outcome == FlowOutcome::Ends) {
            EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, c.indexAfter);
        }
    }
    // The objects made in the loop have gone out of scope, so the scene's list is emptied of
    // anything that still points at them.
    m_Scene.m_Placed.clear();
}

TEST_F(FlowPhase, EndActionEndsTheActionLiveAndLeavesItToTheCatchUpOtherwise)
{
    Add("ACTION_TEST_END", {"PHASE_ENDACTION", "PHASE_LOOPANIM"});
    Load();
    for (const bool abstract : {false, true}) {
        SCOPED_TRACE(abstract ? "catch-up" : "live");
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        QueueAtPhase(*a, "ACTION_TEST_END", nullptr, 0);
        // A second action waits behind the first, so that ending the action shows as a change of
        // the current entry and not just as an empty queue.
        QueueAtPhase(*a, "ACTION_TEST_BUSY", nullptr, 0);
        a->SetAbstractUpdate(abstract);
        // Queueing the two entries may have set the flag. It is reset so that the check in the
        // catch-up case speaks for the phase alone.
        a->m_QueueChanged = false;
        BeginCurrent(*a);
        if (!abstract) {
            // The waiting action began.
            EXPECT_EQ(ActionOf(*a), Symbol("ACTION_TEST_BUSY"));
            EXPECT_EQ(a->GetActionQueue().size(), 1u);
            continue;
        }
        // In a catch-up the entry stays in place at phase 0, and only the changed flag tells that
        // something happened.
        EXPECT_EQ(ActionOf(*a), Symbol("ACTION_TEST_END"));
        EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, 0);
        EXPECT_TRUE(a->m_QueueChanged);
    }
}

// ---- Loops ----

TEST_F(FlowPhase, LoopRepeatsUntilItsUtcTimerIsDue)
{
    // PHASE_DOLOOP sets the timer and ends at once, so the person rests at index 1. PHASE_ENDLOOP
    // goes back to it until the timer is due, and then on to index 3.
    std::vector<serialization::Object> loop =
        Add("ACTION_TEST_LOOP", {"PHASE_DOLOOP", "PHASE_LOOPANIM", "PHASE_ENDLOOP", "PHASE_LOOPANIM"});
    loop[0].Set<int32_t>("loop_time", 30);
    loop[0].Set("motive", Symbol("MOTIVE_FUN"));
    loop[0].Set<float>("motive_increase", 0.3f);
    Load();
    struct Case {
        int64_t endSeconds;  // after the loop began
        int32_t indexAfter;
        float fun;
    };
    // The share is 0.3 times the time since the last pass over the loop time. After 29 s that is
    // 0.3 * 29 / 30 = 0.29, which takes fun from 0.5 to 0.79. It is given at the loop head, so a
    // loop that is left at 30 s adds nothing.
    const Case cases[] = {
        {29, 1, 0.79f},  // back at the loop head, with the share of 29 s of 30
        {30, 3, 0.5f},   // due exactly at the timer's second
        {31, 3, 0.5f},
    };
    // The need has to stay installed for all rows, since the records are read through it.
    const FlowFunNeed need;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endSeconds);
        Time::Get().SetFixedNowUTC(kFlowNow);
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a", Tile(5, 5, 0), MakeRecordWithFun(0.5f));
        // The timer is whole seconds after the last update: 30.4 s later.
        a->m_LastUpdateTime = kFlowNow * 1000 + 400;
        EXPECT_EQ(Begin(*a, "ACTION_TEST_LOOP"), FlowOutcome::Ends);
        EXPECT_EQ(a->m_PhaseLoopTimer, kFlowNow + 30);
        EXPECT_EQ(a->m_PhaseLoopLastTime, kFlowNow);
        ActionData& entry = *a->GetCurrentActionData();
        ASSERT_EQ(entry.m_PhaseIndex, 1);

        // Only the clock moves on; the person gets no update. Ending the loop animation then
        // begins the loop end, which compares the timer with this new time.
        Time::Get().SetFixedNowUTC(kFlowNow + c.endSeconds);
        const int32_t completedBefore = a->m_CompletedPhaseTime;
        a->EndZebPhase();
        EXPECT_EQ(a->GetCurrentActionData(), &entry);
        EXPECT_EQ(entry.m_PhaseIndex, c.indexAfter);
        EXPECT_NEAR(a->GetZebRecord()->GetMotiveLevel(Symbol("MOTIVE_FUN")), c.fun, 1e-5f);
        if (c.indexAfter == 1) {
            // The running timer is kept; the last pass is now.
            EXPECT_EQ(a->m_PhaseLoopTimer, kFlowNow + 30);
            EXPECT_EQ(a->m_PhaseLoopLastTime, kFlowNow + c.endSeconds);
        } else {
            // Back at 0, the timer counts as not running, so the next loop sets its own.
            EXPECT_EQ(a->m_PhaseLoopTimer, 0);
            // The completed time is the loop time in milliseconds, 30 * 1000. It is the same when
            // the loop is left a second late, at 31 s.
            EXPECT_EQ(a->m_CompletedPhaseTime - completedBefore, 30000);
        }
    }
}

TEST_F(FlowPhase, LoopEndWithoutALoopBehindItEndsItsPhase)
{
    Add("ACTION_TEST_ENDLESS", {"PHASE_DOLOOP", "PHASE_LOOPANIM", "PHASE_ENDLOOP", "PHASE_LOOPANIM"});
    Add("ACTION_TEST_NO_HEAD", {"PHASE_LOOPANIM", "PHASE_ENDLOOP", "PHASE_LOOPANIM"});
    // Here the only loop head comes after the loop end, so it must not be taken for the one to go
    // back to.
    Add("ACTION_TEST_END_FIRST", {"PHASE_ENDLOOP", "PHASE_DOLOOP", "PHASE_LOOPANIM"});
    std::vector<serialization::Object> timed =
        Add("ACTION_TEST_TIMED", {"PHASE_DOLOOP", "PHASE_LOOPANIM", "PHASE_ENDLOOP", "PHASE_LOOPANIM"});
    timed[0].Set<int32_t>("loop_time", 30);
    Load();
    struct Case {
        const char* name;
        const char* action;
        int32_t start;
        int64_t timer;
        bool abstract;
        int32_t indexAfter;
        int64_t timerAfter;
    };
    // ENDLESS goes from 2 back to its head at 0, which ends at once, so it rests at 1. NO_HEAD
    // simply moves from 1 to 2. END_FIRST goes from 0 to the head at 1, which also ends, and rests
    // at 2. In a catch-up nothing moves, although the timer was due five seconds ago.
    const Case cases[] = {
        // A loop without a loop time never sets the timer and goes on.
        {"no loop time", "ACTION_TEST_ENDLESS", 2, 0, false, 1, 0},
        // Never back to an index before the action's first phase.
        {"no loop head", "ACTION_TEST_NO_HEAD", 1, 0, false, 2, 0},
        {"the end before the head", "ACTION_TEST_END_FIRST", 0, 0, false, 2, 0},
        {"during a catch-up", "ACTION_TEST_TIMED", 2, kFlowNow - 5, true, 2, kFlowNow - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a");
        // Set before the phase begins, because the loop end reads it there. 0 means that no timer
        // is running.
        a->m_PhaseLoopTimer = c.timer;
        a->SetAbstractUpdate(c.abstract);
        Begin(*a, c.action, nullptr, c.start);
        ASSERT_EQ(ActionOf(*a), Symbol(c.action));
        EXPECT_EQ(a->GetCurrentActionData()->m_PhaseIndex, c.indexAfter);
        EXPECT_EQ(a->m_PhaseLoopTimer, c.timerAfter);
    }
}

TEST_F(FlowPhase, LoopTimesFromADamagedSaveStayInRange)
{
    std::vector<serialization::Object> loop =
        Add("ACTION_TEST_LOOP", {"PHASE_DOLOOP", "PHASE_LOOPANIM", "PHASE_ENDLOOP", "PHASE_LOOPANIM"});
    loop[0].Set<int32_t>("loop_time", 30);
    loop[0].Set("motive", Symbol("MOTIVE_FUN"));
    loop[0].Set<float>("motive_increase", 0.3f);
    Load();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        int64_t lastUpdate;  // milliseconds
        int64_t timer;
        int64_t lastPass;
        int64_t timerAfter;
        float fun;
    };
    // Plain arithmetic would overflow here: 30 s added to the largest time, or the smallest value
    // subtracted from now. The elapsed time has to stay between nothing and the whole loop, so fun
    // gains either 0 or the full 0.3.
    const Case cases[] = {
        // The loop would end past the end of time: it ends at the last second.
        {"last update at the end of time", kMax, 0, 0, kMax / 1000, 0.5f},
        // A last pass before the start of time gives the whole share.
        {"last pass at the start of time", kFlowNow * 1000, kFlowNow + 30, kMin, kFlowNow + 30, 0.8f},
        // A last pass in the future gives nothing.
        {"last pass in the future", kFlowNow * 1000, kFlowNow + 30, kMax, kFlowNow + 30, 0.5f},
    };
    const FlowFunNeed need;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qf::Ref<FlowZeb> a = MakeZeb("zeb_a", Tile(5, 5, 0), MakeRecordWithFun(0.5f));
        a->m_LastUpdateTime = c.lastUpdate;
        // The first row has no timer, so the loop sets one from the last update. The other two
        // have a running timer, which has to be kept, and only their last pass is out of range.
        a->m_PhaseLoopTimer = c.timer;
        a->m_PhaseLoopLastTime = c.lastPass;
        EXPECT_EQ(Begin(*a, "ACTION_TEST_LOOP"), FlowOutcome::Ends);
        EXPECT_EQ(a->m_PhaseLoopTimer, c.timerAfter);
        // Whatever the save held, the last pass is now, so the next pass measures from a sound
        // time.
        EXPECT_EQ(a->m_PhaseLoopLastTime, kFlowNow);
        EXPECT_NEAR(a->GetZebRecord()->GetMotiveLevel(Symbol("MOTIVE_FUN")), c.fun, 1e-5f);
    }
}

} // namespace
} // namespace qf::app::test
