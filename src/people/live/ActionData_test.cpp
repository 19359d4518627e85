// One queued action for the person that runs it: whether it can run, where
// it begins or resumes, the experience it earns, and the set-up and clean-up
// that particular actions perform.
#include "people/live/ActionQueueTestSupport.h"

#include "TestAppEngine.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf::app {
namespace {

using test::QueueZeb;

// Tests how a queued action is validated, begun, resumed and ended for one person. The fixture
// builds an action table in memory, loads it into its own factory and makes that factory the
// global one, so the queue resolves ids against this table. A test then makes a person, puts
// entries in its queue and calls BeginZebAction, often sets an outcome flag, and calls
// EndZebAction. Results are read from the person and from the recording scene, whose call lists
// keep the order of calls. The phase hook and the factory pointer are static state, so SetUp and
// TearDown must stay paired.
class ActionDataTest : public ::testing::Test {
protected:
    // The rows are finished before ApplyDatabase reads them, and the factory is loaded before it
    // becomes the global instance. An action needed by a new test therefore belongs above the
    // ApplyDatabase call.
    void SetUp() override
    {
        // These actions have no flags and, through the default argument of Add, a single
        // PHASE_ANIM phase. Tests that use them depend on the id or the target, not on table data.
        for (const char* id : {"ACTION_LONG", "ACTION_WALKTO", "ACTION_REPAIR", "ACTION_FAIL", "ACTION_GOFORDRIVE",
                               "ACTION_ABSTRACT_CELEBRATE", "ACTION_LISTEN", "ACTION_GHOST_ESCAPE",
                               "ACTION_FISH_WAIT", "ACTION_BEAFISH_ESCAPE", "ACTION_ABSTRACT_SLEEP",
                               "ACTION_USETOILET", "ACTION_GOTOMAP", "ACTION_GOTOWORK", "ACTION_CONVERSATION_LISTEN",
                               "ACTION_MAKE_SPEECH", "ACTION_WATCH_SPEECH", "ACTION_COOK"})
            m_Actions.Add(id, {});
        m_Actions.Add("ACTION_IDLE", {"Idle"});
        m_Actions.Add("ACTION_BUILDONLY", {"DisabledInBuildMode"});
        // The super type is set on a differently named action, so the pool cases exercise the
        // check through superType and not through the action's own id.
        m_Actions.Add("ACTION_PARTY", {}).Set("superType", "ACTION_ABSTRACT_CELEBRATE");
        m_Actions.Add("ACTION_NAP", {}).Set("superType", "ACTION_ABSTRACT_SLEEP");
        // Each row differs from ACTION_EARN by one flag or one super type. When a row earns
        // nothing, that single difference is the reason.
        const struct {
            const char* id;
            std::initializer_list<const char*> flags;
            const char* superType;
        } earners[] = {
            {"ACTION_EARN", {}, nullptr},
            {"ACTION_EARN_IDLE", {"Idle"}, nullptr},
            {"ACTION_EARN_SUPPORT", {"SupportAction"}, nullptr},
            {"ACTION_EARN_EXTRINSIC", {"Extrinsic"}, nullptr},
            {"ACTION_EARN_FISHING", {}, "ACTION_FISH_WAIT"},
            {"ACTION_EARN_ESCAPING", {}, "ACTION_BEAFISH_ESCAPE"},
        };
        for (const auto& earner : earners) {
            serialization::Object entry = m_Actions.Add(earner.id, earner.flags);
            // A null superType leaves the field out of the entry altogether instead of storing an
            // empty value.
            if (earner.superType)
                entry.Set("superType", earner.superType);
        }
        // The actions expected to earn nothing get the same 25 as ACTION_EARN. Without it, an
        // empty result could come from a missing reward and would prove nothing about the rule.
        for (const char* id : {"ACTION_EARN", "ACTION_EARN_IDLE", "ACTION_EARN_SUPPORT", "ACTION_EARN_EXTRINSIC",
                               "ACTION_EARN_FISHING", "ACTION_EARN_ESCAPING", "ACTION_LISTEN", "ACTION_GHOST_ESCAPE"})
            Find(id).Set<int32_t>("xp", 25);
        // Three phases give the valid indexes 0 to 2, which the resume test checks on both sides.
        // The first and last share an id, so an id alone does not tell them apart.
        m_Actions.Add("ACTION_RESUMED", {}, {"PHASE_ANIM", "PHASE_WAIT", "PHASE_ANIM"});
        serialization::Object conditional = m_Actions.Add("ACTION_CONDITIONAL", {}, {"PHASE_ANIM", "PHASE_WAIT"});
        // Only phase 0 carries the condition. Phase 1 stays free, so a new entry has somewhere to
        // start after one skip.
        test::QueueActions::Phase(conditional, 0).GetOrCreateObject("phase_extra").Set("conditional", "COND_NEVER");
        m_Actions.Add("ACTION_STROLL", {}, {"PHASE_WALK", "PHASE_ANIM"});
        // A fatal failure here leaves SetUp at once, and GoogleTest then does not run the test
        // body, so no test works on a half-loaded table.
        ASSERT_TRUE(m_Factory.ApplyDatabase(m_Actions.Get()));
        // The earlier instance is kept because the pointer is shared by the whole process and
        // TearDown has to put it back.
        m_Previous = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Factory;
        // The scene is reached in two ways. Its constructor already registered it as the current
        // placed-object scene; this call supplies its other face, the scene game, through the
        // engine.
        m_Engine.SetSceneGame(&m_Scene);
        // The queue's own behaviour: every phase keeps running until a test
        // ends it, whatever its kind's set-up would do.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    // Both statics would outlive the fixture: the instance would point at a destroyed m_Factory,
    // and a hook installed by a test could still refer to that test's local variables.
    void TearDown() override
    {
        ActionFactory::m_Instance = m_Previous;
        ZebObject::InstallPhaseSetup(nullptr);
    }

    // Searches the entries in order and returns the first match. The result refers to the stored
    // entry, which is why SetUp can call Set on it to change the table. An unknown id gives a
    // default-constructed object.
    serialization::Object Find(const char* id)
    {
        serialization::Array entries = m_Actions.Get()->GetRoot().GetArray("actions");
        for (int index = 0; index < entries.Size(); ++index)
            if (entries.GetObject(index).Get<Symbol>("actionid", Symbol()) == Symbol(id))
                return entries.GetObject(index);
        return serialization::Object();
    }

    // Init already starts the person's idle action, so a new person has a non-empty queue and has
    // left calls in the scene's records. Tests that need an empty start clear both.
    qf::Ref<QueueZeb> MakeZeb(const char* id, const char* type = "OBJECT_ADULT",
                              std::shared_ptr<ZebRecord> record = nullptr)
    {
        qf::Ref<QueueZeb> zeb = new QueueZeb(&m_Scene, std::move(record));
        zeb->Init(Symbol(id), Symbol(type));
        return zeb;
    }
    // A placed object with a record, so that it keeps persistent values.
    qf::Ref<MapObject> MakeObject(const char* type)
    {
        // The type symbol serves as the object's id too, so two objects made with the same type
        // also share their id.
        qf::Ref<MapObject> object = new MapObject(Symbol(type), Symbol(type));
        object->SetRecord(ObjectRecord(m_Records->CreateObject()));
        return object;
    }
    // Builds the stored form first and wraps it afterwards. The record is given m_Records as well,
    // the database that holds its data.
    std::shared_ptr<ZebRecord> MakeRecord(const char* id, const char* home)
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("home", Symbol(home));
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }
    // The entry is made but not queued, so a test can still change its fields, such as
    // m_AlreadyBegun or m_PhaseIndex, before it begins. A null target means an action without an
    // object.
    std::shared_ptr<ActionData> Entry(const char* id, MapObject* target = nullptr)
    {
        auto entry = std::make_shared<ActionData>(m_Factory.GetAction(Symbol(id)));
        entry->m_Arg1 = target;
        return entry;
    }
    // Begins the action as the only entry of the person's queue.
    static void Run(QueueZeb& zeb, std::shared_ptr<ActionData> entry)
    {
        // Removes the idle action a new person already has. Otherwise the given entry would stand
        // second and BeginZebAction would act on the idle one.
        zeb.ClearActionQueue();
        zeb.m_ActionQueue.push_back(std::move(entry));
        zeb.BeginZebAction();
    }

    test::QueueActions m_Actions;
    ActionFactory m_Factory;
    ActionFactory* m_Previous = nullptr;
    TestAppEngine m_Engine;
    test::QueueTestScene m_Scene;
    // Shared by the objects and the person records of a test. It is a shared pointer because
    // ZebRecord takes one.
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
};

// Calls ActionNotValid directly on an entry that is in no queue, so a row tests the verdict alone
// without any beginning or ending.
TEST_F(ActionDataTest, AnActionIsNotValidForEachConditionOfItsPart)
{
    // Broken has both the GetsBroken type flag and the stored "broken" value, while
    // BrokenUnflagged has only the value. The HeldByBuildMode variants add the runtime flag that
    // marks an object held by build mode.
    enum Target { None, Plain, Broken, BrokenUnflagged, HeldByBuildMode, BrokenHeldByBuildMode };
    struct Case {
        const char* name;
        const char* action;
        Target target;
        const char* personType;
        int sceneState;
        // An empty reason means the person may leave; any other symbol is the reason why not, as
        // returned by CanLeaveScene.
        const char* leaveReason;
        bool inPool;
        bool notValid;
    };
    // Rows come in near pairs that change one input. Repairing a Broken target is valid, for
    // example, and adding the build mode hold to the same target makes it invalid, so the hold
    // alone decides.
    const Case cases[] = {
        {"a plain action", "ACTION_LONG", Plain, "OBJECT_ADULT", 0, "", false, false},
        {"a broken target", "ACTION_LONG", Broken, "OBJECT_ADULT", 0, "", false, true},
        {"broken, but the type never breaks", "ACTION_LONG", BrokenUnflagged, "OBJECT_ADULT", 0, "", false, false},
        {"a walk to a broken target", "ACTION_WALKTO", Broken, "OBJECT_ADULT", 0, "", false, false},
        {"repairing a broken target", "ACTION_REPAIR", Broken, "OBJECT_ADULT", 0, "", false, false},
        {"repairing what is not broken", "ACTION_REPAIR", Plain, "OBJECT_ADULT", 0, "", false, true},
        {"repairing what build mode holds", "ACTION_REPAIR", BrokenHeldByBuildMode, "OBJECT_ADULT", 0, "", false,
         true},
        {"a target build mode holds", "ACTION_LONG", HeldByBuildMode, "OBJECT_ADULT", 0, "", false, true},
        {"an autonomous actor's failure", "ACTION_FAIL", None, "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", 0, "", false,
         true},
        {"a person's failure", "ACTION_FAIL", None, "OBJECT_ADULT", 0, "", false, false},
        {"disabled in build mode, in build mode", "ACTION_BUILDONLY", None, "OBJECT_ADULT", 7, "", false, true},
        {"disabled in build mode, outside it", "ACTION_BUILDONLY", None, "OBJECT_ADULT", 0, "", false, false},
        {"a drive for one who may not leave", "ACTION_GOFORDRIVE", None, "OBJECT_ADULT", 0, "STRING_TEST_REASON",
         false, true},
        {"a drive for one who may leave", "ACTION_GOFORDRIVE", None, "OBJECT_ADULT", 0, "", false, false},
        {"a celebration in a pool", "ACTION_PARTY", None, "OBJECT_ADULT", 0, "", true, true},
        {"a celebration on dry land", "ACTION_PARTY", None, "OBJECT_ADULT", 0, "", false, false},
        {"another action in a pool", "ACTION_LONG", None, "OBJECT_ADULT", 0, "", true, false},
    };
    // Person and target are new in each pass, so flags cannot carry over. The scene is shared,
    // which is why its state is written every time: the row after state 7 has to set it back to 0.
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_valid", c.personType);
        zeb->m_LeaveReason = Symbol(c.leaveReason);
        zeb->m_InPool = c.inPool;
        m_Scene.m_State = c.sceneState;
        qf::Ref<MapObject> target = MakeObject("OBJECT_THING");
        if (c.target == Broken || c.target == BrokenHeldByBuildMode)
            target->SetObjectFlags(ObjectType::GetsBroken);
        // BrokenHeldByBuildMode passes all three of these tests and ends up with the type flag,
        // the stored value and the hold.
        if (c.target == Broken || c.target == BrokenUnflagged || c.target == BrokenHeldByBuildMode)
            target->SetPersistentValue("broken", true);
        if (c.target == HeldByBuildMode || c.target == BrokenHeldByBuildMode)
            target->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeHeld, true);
        ActionData entry(m_Factory.GetAction(Symbol(c.action)));
        entry.m_Arg1 = c.target == None ? nullptr : target.get();
        EXPECT_EQ(entry.ActionNotValid(zeb.get()), c.notValid) << c.name;
    }
}

TEST_F(ActionDataTest, AnActionThatCannotRunEndsAtOnceAndTheNextBegins)
{
    // The person type matters: the validity table expects ACTION_FAIL to be invalid for an
    // autonomous actor but valid for an adult, for whom the action would simply run.
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_cannot", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR");
    // The queue is filled by hand because Run would leave a single entry, and this test needs one
    // waiting behind the failing one.
    zeb->ClearActionQueue();
    zeb->m_ActionQueue.push_back(Entry("ACTION_FAIL"));
    zeb->m_ActionQueue.push_back(Entry("ACTION_LONG"));
    zeb->BeginZebAction();
    // The text is written by the person's GetActionCompleteCelebration override, which adds "
    // early" when the action counts as cancelled. One element means ACTION_LONG has not ended as
    // well.
    EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{"ACTION_FAIL early"}));
    ASSERT_EQ(zeb->GetActionQueue().size(), 1u);
    EXPECT_EQ(zeb->GetZebActionID(), Symbol("ACTION_LONG"));
    EXPECT_TRUE(zeb->GetActionQueue().front()->m_AlreadyBegun);
}

TEST_F(ActionDataTest, ExperienceIsEarnedOnlyBySuccessfulActionsOfTheirOwn)
{
    struct Case {
        const char* action;
        const char* personType;
        bool endedEarly;
        std::vector<int> xp;
    };
    // The first three rows run the same action and change only the outcome or the person type. The
    // others keep a successful adult and change the action.
    const Case cases[] = {
        {"ACTION_EARN", "OBJECT_ADULT", false, {25}},
        {"ACTION_EARN", "OBJECT_ADULT", true, {}},
        {"ACTION_EARN", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", false, {}},
        {"ACTION_LISTEN", "OBJECT_ADULT", false, {}},
        {"ACTION_GHOST_ESCAPE", "OBJECT_ADULT", false, {}},
        {"ACTION_EARN_IDLE", "OBJECT_ADULT", false, {}},
        {"ACTION_EARN_SUPPORT", "OBJECT_ADULT", false, {}},
        {"ACTION_EARN_EXTRINSIC", "OBJECT_ADULT", false, {}},
        {"ACTION_EARN_FISHING", "OBJECT_ADULT", false, {}},
        {"ACTION_EARN_ESCAPING", "OBJECT_ADULT", false, {}},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_xp", c.personType);
        Run(*zeb, Entry(c.action));
        // Set between beginning and ending, so the action starts normally and only its outcome
        // differs.
        zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, c.endedEarly);
        zeb->EndZebAction();
        // Compares the list of AdjustXP calls. {25} demands exactly one award, and {} demands no
        // call at all, so even an award of 0 would fail.
        EXPECT_EQ(zeb->m_XP, c.xp) << c.action << " " << c.personType << " " << c.endedEarly;
        // With nothing left in the queue, ending has to fall back to the idle action.
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE));
    }
}

TEST_F(ActionDataTest, BeginningAndEndingTellTheSceneIconsAndGoalsByOutcome)
{
    struct Case {
        bool fails;
        std::vector<std::string> scene;
        std::vector<std::string> icons;
        std::vector<std::string> goals;
    };
    // Each list covers one begin, one end and the idle action that follows. "begun ACTION_IDLE "
    // ends in a space because the idle action has no target and its object type is empty. A
    // failure drops "complete EVENT_NAP" and the "ended" goal check.
    const Case cases[] = {
        {false,
         {"wakeup alarm", "cancel alarm", "complete EVENT_NAP"},
         {"hide ACTION_NAP", "busy", "remove", "hide ACTION_IDLE"},
         {"begun ACTION_NAP OBJECT_BED", "ended ACTION_NAP", "begun ACTION_IDLE "}},
        {true,
         {"wakeup alarm", "cancel alarm"},
         // Only the failed action's prompts come back; others hidden stay so.
         {"hide ACTION_NAP", "busy", "show ACTION_NAP", "hide ACTION_IDLE"},
         {"begun ACTION_NAP OBJECT_BED", "begun ACTION_IDLE "}},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_nap");
        qf::Ref<MapObject> bed = MakeObject("OBJECT_BED");
        // Must come after MakeZeb, whose idle start has already been recorded, and before Run,
        // whose calls are expected in the lists.
        m_Scene.ClearRecords();
        Run(*zeb, Entry("ACTION_NAP", bed.get()));
        // Failure is signalled here by the interrupted flag, where other tests use the ended-early
        // flag.
        zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted, c.fails);
        zeb->EndZebAction();
        EXPECT_EQ(m_Scene.m_Calls, c.scene) << c.fails;
        EXPECT_EQ(m_Scene.m_Icons.m_Calls, c.icons) << c.fails;
        EXPECT_EQ(m_Scene.m_Goals.m_Checks, c.goals) << c.fails;
    }
}

TEST_F(ActionDataTest, ParticularActionsCleanUpByOutcome)
{
    struct Case {
        const char* action;
        bool player;
        bool fails;
        std::vector<std::string> scene;
        Symbol stateAfter;
        int homeClothes;
    };
    // For ACTION_GOTOMAP with the player, "follow" and "make player" are expected whatever the
    // outcome, while "goto map" and "follow none" need success. The same action by someone who is
    // not the player leaves the camera alone.
    const Case cases[] = {
        {"ACTION_USETOILET", false, false,
         {"cancel alarm", "complete GOAL_TUTE_USE_TOILET", "complete EVENT_USELOO"}, Symbol(), 0},
        {"ACTION_GOTOMAP", true, false, {"follow", "make player", "cancel alarm", "goto map", "follow none"}, Symbol(),
         0},
        {"ACTION_GOTOMAP", false, false, {"cancel alarm", "goto map"}, Symbol(), 0},
        {"ACTION_GOTOMAP", true, true, {"follow", "make player", "cancel alarm"}, Symbol(), 0},
        // Entering the idle state lets the scene hand the player role on.
        {"ACTION_CONVERSATION_LISTEN", false, false, {"cancel alarm", "make player"}, Symbol(ZEB_STATE_IDLE), 0},
        {"ACTION_GOTOWORK", false, true, {"cancel alarm"}, Symbol(), 1},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_cleanup");
        m_Scene.ClearRecords();
        // Set after the records are cleared and before Run, because the expected calls depend on
        // who is the player while the action runs.
        m_Scene.m_Player = c.player ? zeb.get() : nullptr;
        Run(*zeb, Entry(c.action));
        // Beginning may have set a state, so it is emptied here. Whatever stateAfter finds was
        // then put there by the ending.
        zeb->m_ZebState = Symbol();
        zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, c.fails);
        zeb->EndZebAction();
        EXPECT_EQ(m_Scene.m_Calls, c.scene) << c.action << " " << c.player << " " << c.fails;
        EXPECT_EQ(zeb->GetCurrentState(), c.stateAfter) << c.action;
        EXPECT_EQ(zeb->m_HomeClothes, c.homeClothes) << c.action;
        // The scene holds plain pointers to a person this pass is about to release, so both are
        // cleared before the next one.
        m_Scene.m_Player = nullptr;
        m_Scene.m_CameraTarget = nullptr;
    }
}

TEST_F(ActionDataTest, CookingFailsBeforeItsFirstPhaseBegins)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_cook");
    std::vector<std::string> begun;
    // Replaces the fixture's empty hook with one that notes whose phase is being set up. It is
    // installed after MakeZeb, so the person's first idle phase is not in the list.
    ZebObject::InstallPhaseSetup(
        [&begun](ZebObject& person, const Phase&) { begun.push_back(person.GetZebActionID().c_str()); });
    Run(*zeb, Entry("ACTION_COOK"));
    EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{"ACTION_COOK early"}));
    EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE));
    // Only the idle action that follows reached phase set-up; an "ACTION_COOK" here would mean the
    // failure came too late.
    EXPECT_EQ(begun, (std::vector<std::string>{"ACTION_IDLE"}));
}

TEST_F(ActionDataTest, EndingLetsGoOfOnlyTheStairsAfterASuccessThereAndOfEveryLockOtherwise)
{
    struct Case {
        const char* target;
        bool fails;
        bool otherHeld;
    };
    // The stairs row that succeeds is the one case where the rug stays held. Failing on the
    // stairs, or succeeding at a lamp, must free the rug too.
    const Case cases[] = {
        {"OBJECT_ABSTRACT_STAIRS", false, true},
        {"OBJECT_ABSTRACT_STAIRS", true, false},
        {"OBJECT_LAMP", false, false},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_locks");
        qf::Ref<MapObject> target = MakeObject(c.target);
        qf::Ref<MapObject> other = MakeObject("OBJECT_RUG");
        Run(*zeb, Entry("ACTION_LONG", target.get()));
        // Both locks are taken after the action has begun, so they are held when it ends. The
        // assertions make sure there is something to release.
        ASSERT_TRUE(zeb->SetOccupied(target.get(), 0, false));
        ASSERT_TRUE(zeb->SetOccupied(other.get(), 0, false));
        zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly, c.fails);
        zeb->EndZebAction();
        EXPECT_EQ(target->GetOccupantCount(), 0) << c.target << " " << c.fails;
        // The object's count and the person's own lock are checked separately, since releasing one
        // side alone would leave the two in disagreement.
        EXPECT_EQ(other->GetOccupantCount(), c.otherHeld ? 1 : 0) << c.target << " " << c.fails;
        EXPECT_EQ(zeb->HasOccupied(other.get()), c.otherHeld) << c.target << " " << c.fails;
        zeb->ClearActionQueue();
    }
}

TEST_F(ActionDataTest, ARestoredEntryResumesWhereItStoodOrEndsOutsideTheAction)
{
    struct Case {
        int phaseIndex;
        bool resumes;
    };
    // With three phases, 0 to 2 resume. The values -2, 3 and 1000 lie outside and end the action.
    // The index -1 is left out; the next test shows it in use for standing up before phase 0.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {-2, false}, {3, false}, {1000, false}};
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_restored");
        std::shared_ptr<ActionData> entry = Entry("ACTION_RESUMED");
        // Marks the entry as one that was under way, so m_PhaseIndex is taken as its place and not
        // chosen afresh.
        entry->m_AlreadyBegun = true;
        entry->m_PhaseIndex = c.phaseIndex;
        // The entry is passed as a copy of the shared pointer, so the test can still inspect it
        // after the queue has taken its own.
        Run(*zeb, entry);
        EXPECT_EQ(zeb->GetZebActionID() == Symbol("ACTION_RESUMED"), c.resumes) << c.phaseIndex;
        EXPECT_EQ(zeb->m_Ended.size(), c.resumes ? 0u : 1u) << c.phaseIndex;
        if (c.resumes) {
            EXPECT_EQ(entry->m_PhaseIndex, c.phaseIndex);
            // Phases 0 and 2 are both PHASE_ANIM, so this check cannot separate them; the index
            // check above does.
            EXPECT_EQ(entry->m_CurrentPhase.GetID(), entry->m_Action->GetPhase(c.phaseIndex).GetID());
        }
    }
}

TEST_F(ActionDataTest, ANewEntryStartsPastUnmetConditionsAndStandsUpBeforeAWalk)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_start");
    std::shared_ptr<ActionData> conditional = Entry("ACTION_CONDITIONAL");
    Run(*zeb, conditional);
    // Phase 0 has an unmet condition and is passed over, so the entry starts at 1 with PHASE_WAIT.
    EXPECT_EQ(conditional->m_PhaseIndex, 1);
    EXPECT_EQ(conditional->m_CurrentPhase.GetID(), Symbol("PHASE_WAIT"));

    // Seated on a chair, a walk somewhere else begins by standing up.
    qf::Ref<MapObject> chair = MakeObject("OBJECT_CHAIR");
    struct Case {
        const char* posture;
        MapObject* target;
        Symbol phase;
        int index;
    };
    // Standing up is not one of the action's own phases, hence index -1, just before phase 0. It
    // is expected when the person sits and the target is not the chair it sits on. With the chair
    // as target, or when already standing, the walk starts directly at 0.
    const Case cases[] = {
        {"POSTURE_SITTING", nullptr, Symbol(PHASE_POSTURE_STANDING), -1},
        {"POSTURE_SITTING", chair.get(), Symbol(PHASE_WALK), 0},
        {"POSTURE_STANDING", nullptr, Symbol(PHASE_WALK), 0},
    };
    for (const Case& c : cases) {
        zeb->ClearActionQueue();
        zeb->m_Posture = Symbol(c.posture);
        // The lock ties the posture to the chair, which lets the start tell a walk to that same
        // chair from a walk elsewhere.
        zeb->m_PostureLock.m_Valid = true;
        zeb->m_PostureLock.m_Object = chair.get();
        std::shared_ptr<ActionData> stroll = Entry("ACTION_STROLL", c.target);
        zeb->m_ActionQueue.push_back(stroll);
        zeb->BeginZebAction();
        EXPECT_EQ(stroll->m_CurrentPhase.GetID(), c.phase) << c.posture;
        EXPECT_EQ(stroll->m_PhaseIndex, c.index) << c.posture;
        // The lock was written by hand without occupying the chair, so it is reset by hand before
        // the queue is cleared in the next pass.
        zeb->m_PostureLock = OccupiedLock();
    }
}

TEST_F(ActionDataTest, ASpeechGathersTheNearestFreeListenerAndTheOneBeforeIt)
{
    qf::Ref<MapObject> podium = MakeObject("OBJECT_PODIUM");
    qf::Ref<QueueZeb> speaker = MakeZeb("zeb_speaker");
    // The distance becomes the person's x coordinate, while speaker and podium keep their initial
    // position. The busy person and the player are the closest at 1, so leaving them out cannot be
    // due to distance.
    struct Candidate {
        const char* id;
        float distance;
        const char* action;
        bool player;
        bool listens;
    };
    // The walk keeps a nearest and a second: a nearer one pushes the nearest
    // to second; a farther one is second only while there is none, so the
    // later one at 30 stays out though it is nearer than the first.
    const Candidate candidates[] = {
        {"zeb_first", 50.0f, "ACTION_IDLE", false, true},
        {"zeb_busy", 1.0f, "ACTION_LONG", false, false},
        {"zeb_nearest", 20.0f, "ACTION_IDLE", false, true},
        {"zeb_player", 1.0f, "ACTION_IDLE", true, false},
        {"zeb_later", 30.0f, "ACTION_IDLE", false, false},
    };
    std::vector<qf::Ref<QueueZeb>> people;
    // The speaker is in the active list as well, ahead of the candidates, so the walk over the
    // list also meets the one who is speaking.
    m_Scene.m_Active = {speaker.get()};
    for (const Candidate& candidate : candidates) {
        qf::Ref<QueueZeb> person = MakeZeb(candidate.id);
        person->SetPos(MapObject::Point3(candidate.distance, 0.0f, 0.0f));
        Run(*person, Entry(candidate.action));
        // Added behind the running action after it has begun. A listener's queue must later hold
        // one entry, which shows that this one was dropped.
        person->m_ActionQueue.push_back(Entry("ACTION_LONG"));
        if (candidate.player)
            m_Scene.m_Player = person.get();
        // The order of the list matters, since a candidate's fate depends on who was met before
        // it. It therefore follows the table.
        m_Scene.m_Active.push_back(person.get());
        // Keeps the people alive through the speech, as the scene's list holds only plain
        // pointers.
        people.push_back(person);
    }
    Run(*speaker, Entry("ACTION_MAKE_SPEECH", podium.get()));
    for (size_t index = 0; index < people.size(); ++index) {
        const Candidate& candidate = candidates[index];
        const ZebObject& person = *people[index];
        EXPECT_EQ(person.GetZebActionID() == Symbol(ACTION_WATCH_SPEECH), candidate.listens) << candidate.id;
        if (candidate.listens) {
            EXPECT_EQ(person.GetActionQueue().size(), 1u) << candidate.id << ": its waiting action is dropped";
            EXPECT_EQ(person.GetZebActionArg1(), podium.get());
        }
    }
    // The scene outlives the people of this test, so its pointers to them are dropped here.
    m_Scene.m_Player = nullptr;
    m_Scene.m_Active.clear();
}

TEST_F(ActionDataTest, MovingInMakesTheHomeOfTheOneWhoLivesInTheHouseTheOthersHome)
{
    struct Case {
        const char* house;
        const char* homeAfterA;
        const char* homeAfterB;
    };
    // HOUSE_A is the first person's home, so the second moves there; HOUSE_B works the other way
    // round. Neither lives in HOUSE_C, so both keep their homes.
    const Case cases[] = {
        {"HOUSE_A", "HOUSE_A", "HOUSE_A"},
        {"HOUSE_B", "HOUSE_B", "HOUSE_B"},
        {"HOUSE_C", "HOUSE_A", "HOUSE_B"},
    };
    for (const Case& c : cases) {
        // Both records are made anew for each row because a move rewrites a home, and the next row
        // has to start from HOUSE_A and HOUSE_B again.
        qf::Ref<QueueZeb> a = MakeZeb("zeb_a", "OBJECT_ADULT", MakeRecord("zeb_a", "HOUSE_A"));
        qf::Ref<QueueZeb> b = MakeZeb("zeb_b", "OBJECT_ADULT", MakeRecord("zeb_b", "HOUSE_B"));
        ActionData::MoveInZebs(a.get(), b.get(), Symbol(c.house));
        EXPECT_EQ(a->GetZebRecord()->GetHome(), Symbol(c.homeAfterA)) << c.house;
        EXPECT_EQ(b->GetZebRecord()->GetHome(), Symbol(c.homeAfterB)) << c.house;
    }
}

} // namespace
} // namespace qf::app
