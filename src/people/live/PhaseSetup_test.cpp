// The set-up each kind of phase does when it begins: which kinds end at
// once, fail or keep running, what each starts (a state, an animation, a
// walk, a turn) and what it changes on its target, the scene and the action.
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "game/Random.h"
#include "people/live/PeopleTestLot.h"
#include "savegame/SaveGame.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;

// A person that records what the set-up starts of the other concerns and
// answers their questions as the test scripts them.
class SetupZeb : public ZebObject {
public:
    using ZebObject::SetAnimation;
    using ZebObject::ZebObject;

    // One recorded call. What the symbol and the number hold depends on the kind: for "loop" and
    // "random" the animation and the phase's ID as a number, for "feedback" the animation and
    // milliseconds, for "turn" no symbol and the facing. Kinds that have no number leave it at 0.
    struct Call {
        std::string m_What;
        Symbol m_Symbol;
        int m_Number = 0;
    };

    // Nothing is passed on to the base class, so no path is searched and no step is taken. A walk
    // phase that gets here therefore stays running, and the test can read where it was sent from
    // the two fields.
    void ZebWalkTo(MapObject* target, const Point3& point) override
    {
        m_WalkTarget = target;
        m_WalkPoint = point;
        Record("walk");
    }
    // Always reports that the loop started, so the loop phase under test never sees a refusal.
    bool BeginLoopAnim(const Symbol& anim, const Phase& phase) override
    {
        Record("loop", anim, int(phase.GetID()));
        return true;
    }
    void BeginRandomAnim(const Symbol& anim, const Phase& phase) override { Record("random", anim, int(phase.GetID())); }
    // The duration is kept in milliseconds, so a phase with a "loop_time" of 3 reads back as 3000,
    // and one without a duration as TimeValue::NotSet.
    void ZebFeedback(const Symbol& anim, TimeValue duration) override
    {
        Record("feedback", anim, duration.GetMilliseconds());
    }
    // Only notes the phase's ID. The person's posture stays what it was, so a test that needs the
    // posture step to have worked has to write m_Posture itself.
    void PerformPhasePosture(const Phase& phase) override { Record("posture", phase.GetID()); }
    // Stores the facing at the moment of the call, which lets a test tell that the new facing was
    // set before the turn started. The scripted answer then decides the phase: true leaves it
    // running for the turn, false lets it end at once.
    bool StartAnimatedTurn() override
    {
        Record("turn", Symbol(), GetFacing());
        return m_TurnAnimates;
    }
    // The answer is -1 until a test sets another; the set-up takes -1 as no clear direction and
    // fails the phase.
    int GetClearFacingDir(bool allowDiagonal) const override
    {
        (void)allowDiagonal;
        return m_ClearFacing;
    }
    // Gives back two values that are scripted separately, so a test can pair a long throw with no
    // direction, or a good direction with a throw that is too short.
    int GetClearFrisbeeThrowDir(int& length) const override
    {
        length = m_ThrowLength;
        return m_ThrowFacing;
    }
    // Unlike the other overrides this one runs the real code first, because the tests also look at
    // what it leaves on the person, such as the loop flag. The kind recorded tells a forced
    // request from an ordinary one.
    void SetAnimation(const Animation& request, bool force) override
    {
        ZebObject::SetAnimation(request, force);
        Record(force ? "anim-forced" : "anim", request.m_Anim);
    }
    void AddAgeFX() override { Record("age-fx"); }
    // A record holds one symbol, so one effect makes two records. They are added as a pair, which
    // keeps "fx" and "fx-locator" at matching indexes.
    void SpawnTransientEffect(const Symbol& type, const Symbol& locator) override
    {
        Record("fx", type);
        Record("fx-locator", locator);
    }
    bool IsWearingWorkClothes() const override { return m_WorkClothes; }
    // The same cost for whichever action is asked about; the money test varies it around the
    // amount saved.
    int GetZebcoanCostForAction(const Symbol& action) const override
    {
        (void)action;
        return m_Cost;
    }

    void Record(const char* what, const Symbol& symbol = Symbol(), int number = 0)
    {
        m_Calls.push_back({what, symbol, number});
    }
    // The calls of the kind, in order.
    std::vector<Call> CallsOf(const char* what) const
    {
        // The result is a copy, so a list a test has taken does not grow when the person is used
        // again.
        std::vector<Call> calls;
        for (const Call& call : m_Calls) {
            if (call.m_What == what)
                calls.push_back(call);
        }
        return calls;
    }

    // Builds up over the person's whole life, across several Begin calls. A count is therefore of
    // all calls so far, unless the test clears the list or makes a new person.
    std::vector<Call> m_Calls;
    qf::Ref<MapObject> m_WalkTarget;
    Point3 m_WalkPoint{0.0f, 0.0f, 0.0f};
    // The fields from here on are the scripted answers. Set them before Begin, since the set-up
    // asks its questions during that call.
    bool m_TurnAnimates = false;
    int m_ClearFacing = -1;
    int m_ThrowFacing = -1;
    int m_ThrowLength = 0;
    bool m_WorkClothes = false;
    int m_Cost = 0;
};

// A target that records its animation and device calls.
class SetupTarget : public MapObject {
public:
    using MapObject::MapObject;
    // Keeps the animations in order without playing them, so a test can check both which one came
    // and that no other did.
    void SetAnim3D(const Symbol& anim, bool noFade) override
    {
        (void)noFade;
        m_Anims.push_back(anim);
    }
    // Counts instead of switching, so a test can tell a device left alone (0) from one switched
    // off once (1).
    void TurnOff() override { ++m_TurnedOff; }
    bool ChairIsSittable(ZebObject* zeb, int interestPoint) const override
    {
        (void)zeb;
        (void)interestPoint;
        // The same answer for each person and interest point. It is true by default, so a walk to
        // a seat fails for this reason only where a test says so.
        return m_Sittable;
    }
    std::vector<Symbol> m_Anims;
    int m_TurnedOff = 0;
    bool m_Sittable = true;
};

// The scene as the set-up asks it, recording what it is told.
class SetupScene final : public test::PeopleLotScene {
public:
    IZebObject* GetPlayerZeb() const override { return m_Player; }

    bool IsMapMode() const override { return m_MapMode; }
    bool IsInMainGame() const override { return m_MainGame; }
    // Each call to the scene becomes one text, with its arguments after colons. A switch without
    // sound gives "switch:" and the ID alone, so an unexpected sound would show as a longer text.
    void SwitchPlayer(const Symbol& id, bool playSound) override
    {
        m_Told.push_back(std::string("switch:") + id.c_str() + (playSound ? ":sound" : ""));
    }
    void OpenShop(MapObject* object) override
    {
        m_Told.push_back(std::string("shop:") + (object ? object->GetID().c_str() : "none"));
    }
    // Uses the person without a null check, so the set-up must pass one. The context is whatever
    // symbol the phase hands over, which in these tests is the target's ID.
    void OpenMAZShop(ZebObject* zeb, const Symbol& context) override
    {
        m_Told.push_back(std::string("maz:") + zeb->GetID().c_str() + ":" + context.c_str());
    }
    // Ignores the point, so the outcome does not depend on which spot beside the object the set-up
    // looks at.
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const override
    {
        (void)point;
        (void)except;
        return m_ZebAtEveryPoint;
    }
    void NotifyAIHandler(const Symbol& event, const Symbol& actionId, ZebObject* zeb, MapObject* target) override
    {
        // The order is event, action, person, target, with "none" for a missing target.
        m_Told.push_back(std::string("ai:") + event.c_str() + ":" + actionId.c_str() + ":" + zeb->GetID().c_str() +
                         ":" + (target ? target->GetID().c_str() : "none"));
    }

    // A plain pointer that does not keep the person alive. A test that sets it has to clear it
    // before its own reference to the person goes out of scope.
    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    bool m_MainGame = true;
    bool m_ZebAtEveryPoint = false;
    // Shared by all kinds of scene call, so the order between different kinds can be compared as
    // well.
    std::vector<std::string> m_Told;
};

using SetupOutcome = test::PhaseOutcome;

// Gives outcomes as words, so that a failed row prints a name and not a number.
const char* SetupOutcomeName(SetupOutcome outcome) { return test::PhaseOutcomeName(outcome); }

// Runs one phase at a time: a test adds its actions, calls Load once, makes a person and perhaps a
// target, and then calls Begin. The scene, the save game and the last action are members, so the
// test can script them beforehand and read them afterwards.
class PhaseSetup : public test::PhaseLotOf<SetupScene> {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and only then does the engine get the save game that the
        // money check reads.
        test::PhaseLotOf<SetupScene>::SetUp();
        m_Engine.SetSaveGame(m_Save);
    }
    void TearDown() override
    {
        // The lot is taken down while the engine still has its save game; only after that is the
        // save game taken away.
        test::PhaseLotOf<SetupScene>::TearDown();
        m_Engine.SetSaveGame(nullptr);
    }

    // An action whose first phase is of the kind, followed by a phase that
    // keeps running, so that a phase that ends at once shows as the second.
    serialization::Object AddAction(const char* id, const char* kind, std::initializer_list<const char*> flags = {})
    {
        // The entry goes into the shared action data, and the caller gets back its first phase to
        // fill in. The tests write such extras before Load.
        serialization::Object entry = m_Actions.Add(id, flags);
        serialization::Object phase = PeopleTestActions::AddPhase(entry, kind);
        PeopleTestActions::AddPhase(entry, "PHASE_COMPETE");
        return phase;
    }

    // A person facing 0, so a phase that sets another facing shows. The same ID is used again for
    // successive rows of a test, where each person is released at the end of its row.
    qf::Ref<SetupZeb> MakeZeb(const char* id, const Tile& tile = Tile(4, 4, 0), const char* type = "OBJECT_ADULT")
    {
        qf::Ref<SetupZeb> zeb = new SetupZeb(&m_Scene, nullptr);
        StandPerson(*zeb, id, type, tile);
        zeb->SetFacing(0);
        return zeb;
    }
    // By default the object stands two tiles along +x from the default person, (6, 4) against (4,
    // 4), and faces 1 where the person faces 0.
    qf::Ref<SetupTarget> MakeTarget(const char* type, const char* id, const Tile& tile = Tile(6, 4, 0),
                                    int facing = 1)
    {
        qf::Ref<SetupTarget> object = new SetupTarget(Symbol(type), Symbol(id));
        object->SetPos(TileToWorld(tile));
        object->SetFacing(facing);
        return object;
    }

    // Puts the action at the front of the person's queue and begins its
    // first phase; the outcome as the action then stands.
    SetupOutcome Begin(SetupZeb& zeb, const char* action, MapObject* target = nullptr,
                       const Tile& argTile = Tile::NotSet, const Symbol& arg4 = Symbol())
    {
        // A new action for each call, held by the fixture so that a test can look at its phase
        // index or arguments afterwards. The arguments must be in place before the action begins,
        // because the set-up reads them at once.
        m_Entry = MakeEntry(action, target);
        m_Entry->m_ArgTile = argTile;
        m_Entry->m_Arg4 = arg4;
        // A failure marks the person failing, also where the phase machine
        // then ends the phase in place of the action (a wash).
        return BeginEntry(zeb, m_Entry);
    }

    // Declared before the save game, so it is destroyed after it. TearDown has already taken the
    // save game out of the engine by then.
    TestAppEngine m_Engine;
    // Backed by an empty database and made without the usual initialisation, so a test that
    // depends on a value, such as the money, has to set it.
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    // A failed walk explains itself in a message box once.
    MessageBoxTestApplication m_App{true, true};
    // The action of the latest Begin; the next call replaces it.
    std::shared_ptr<ActionData> m_Entry;
};

// The broad table of one outcome per kind. The later tests go into what a kind starts or changes;
// here only the outcome counts, and for three rows the state.
TEST_F(PhaseSetup, EachKindGroupSettlesItsPhaseAsItsRowSays)
{
    // A row says whether the phase gets a target, because some kinds depend on it: PHASE_TURNAUTO
    // ends with one and fails without.
    struct Case {
        const char* kind;
        bool withTarget;
        SetupOutcome outcome;
        SymbolConstant state;  // SYMBOL_NULL: the state is not looked at
    };
    const Case cases[] = {
        // State phases keep running in their state.
        {"PHASE_SUPPORTANIM", false, SetupOutcome::Runs, ZEB_STATE_SUPPORT},
        {"PHASE_GETOCCUPIED", false, SetupOutcome::Runs, ZEB_STATE_GETOCCUPIED},
        {"PHASE_IDLE", false, SetupOutcome::Runs, ZEB_STATE_IDLE},
        {"PHASE_COMPETE", false, SetupOutcome::Runs, SYMBOL_NULL},
        // Animations and postures leave the phase to what they start.
        {"PHASE_LOOPANIM", false, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_RANDOMANIM", false, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_SINGLEANIM", false, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_TALK", true, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_POSTURE_SITTING_CHAIR", true, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_SETANIM", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_SPAWNFX", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_SNAP_FACE_AWAY", false, SetupOutcome::Ends, SYMBOL_NULL},
        // Walks keep running until the walk ends them.
        {"PHASE_WALK_TO", false, SetupOutcome::Runs, SYMBOL_NULL},
        {"PHASE_WALK", true, SetupOutcome::Runs, SYMBOL_NULL},
        // Devices and objects.
        {"PHASE_TURNAUTO", true, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_TURNAUTO", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_CHOOSE_STATION", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_DANCEFLOOR_REGISTER", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_GARDENING_PLANT", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_TURNON", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_TURNOFF", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_RELEASEOCCUPIED", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_WASH", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_FACE_OBJECT", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_CHANGEZEB", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_SHOP", true, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_TRIGGER_AI", false, SetupOutcome::Ends, SYMBOL_NULL},
        {"PHASE_HAILCARANDWAIT", false, SetupOutcome::Fails, SYMBOL_NULL},
        // Kinds without a set-up fail.
        {"PHASE_WATCH", true, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_LISTEN", true, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_CHECKLOCK", true, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_EVENT_NORMAL", false, SetupOutcome::Fails, SYMBOL_NULL},
        // Outside PHASE_AGE to PHASE_SWAPACTIONS: a posture given as the
        // kind, an action's name, a text of no predefined symbol.
        {"POSTURE_SITTING_CHAIR", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"ACTION_IDLE", false, SetupOutcome::Fails, SYMBOL_NULL},
        {"PHASE_MADE_UP", false, SetupOutcome::Fails, SYMBOL_NULL},
    };
    int index = 0;
    // Each row needs an action of its own, since a kind may come twice. The names are made by
    // counting, and the second loop counts from 0 again in the same order to find them.
    for (const Case& c : cases)
        AddAction(("ACTION_TEST_ROW_" + std::to_string(index++)).c_str(), c.kind);
    Load();
    index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new person for each row, so neither a state nor a failure from the row before can
        // decide the outcome.
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_row");
        // Made for each row, also where it is not passed on, so the table decides the target in
        // one place.
        qf::Ref<SetupTarget> target = MakeTarget("OBJECT_ABSTRACT_CHAIR", "chair_row");
        const std::string action = "ACTION_TEST_ROW_" + std::to_string(index++);
        // The tile goes to each row, which gives PHASE_WALK_TO somewhere to go without a target.
        // The right side is a std::string so that the texts are compared and not their addresses.
        EXPECT_EQ(SetupOutcomeName(Begin(*zeb, action.c_str(), c.withTarget ? target.get() : nullptr, Tile(8, 8, 0))),
                  std::string(SetupOutcomeName(c.outcome)));
        if (c.state != SYMBOL_NULL) {
            EXPECT_EQ(zeb->GetCurrentState(), Symbol(c.state));
        }
    }
}

// The state comes from the phase's "state_change" extra, so its text may name anything. A
// predefined symbol that is no person state, such as a posture, fails just like an unknown text.
TEST_F(PhaseSetup, ChangeStateTakesOnlyAPersonState)
{
    struct Case {
        const char* state;  // null: no "state_change"
        SetupOutcome outcome;
    };
    const Case cases[] = {
        {"ZEB_STATE_WAIT", SetupOutcome::Runs},
        {"ZEB_STATE_FEEDBACK", SetupOutcome::Runs},
        {"POSTURE_SITTING_CHAIR", SetupOutcome::Fails},
        {"NOT_A_STATE", SetupOutcome::Fails},
        // Without one the phase's default: idling.
        {nullptr, SetupOutcome::Runs},
    };
    int index = 0;
    for (const Case& c : cases) {
        serialization::Object phase = AddAction(("ACTION_TEST_STATE_" + std::to_string(index++)).c_str(),
                                                "PHASE_CHANGESTATE");
        // A null row leaves the key out altogether, which is not the same as setting an empty
        // symbol.
        if (c.state)
            PeopleTestActions::PhaseExtra(phase).Set("state_change", Symbol(c.state));
    }
    Load();
    index = 0;
    for (const Case& c : cases) {
        const char* name = c.state ? c.state : "(none)";
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_state");
        const std::string action = "ACTION_TEST_STATE_" + std::to_string(index++);
        EXPECT_EQ(Begin(*zeb, action.c_str()), c.outcome) << name;
        if (c.outcome == SetupOutcome::Runs) {
            // The row without a state expects ZEB_STATE_IDLE here, the default the phase falls
            // back on.
            EXPECT_EQ(zeb->GetCurrentState(), Symbol(c.state ? c.state : "ZEB_STATE_IDLE")) << name;
        }
    }
}

// The posture decides whether an extra phase runs before the idle one. Lying in bed is judged
// together with the person's type: an infant stands up, an adult does not.
TEST_F(PhaseSetup, IdleStandsUpFirstFromAPostureItCannotIdleInAndThenIdles)
{
    AddAction("ACTION_TEST_IDLE", "PHASE_IDLE");
    Load();
    struct Case {
        SymbolConstant posture;
        const char* type;
        bool standsUp;
    };
    const Case cases[] = {
        {POSTURE_KISSING, "OBJECT_ADULT", true},
        {POSTURE_SHOWER, "OBJECT_ADULT", true},
        {POSTURE_LYING_BED, "OBJECT_INFANT", true},
        // A non-infant lying in bed idles where it lies.
        {POSTURE_LYING_BED, "OBJECT_ADULT", false},
        {POSTURE_SITTING_CHAIR, "OBJECT_ADULT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Symbol(c.posture).c_str()) + " " + c.type);
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_idle", Tile(4, 4, 0), c.type);
        zeb->m_Posture = Symbol(c.posture);
        // Starts from no state, so finding ZEB_STATE_IDLE later proves that the set-up put it
        // there.
        zeb->m_ZebState = Symbol(ZEB_STATE_NONE);
        EXPECT_EQ(Begin(*zeb, "ACTION_TEST_IDLE"), SetupOutcome::Runs);
        if (!c.standsUp) {
            EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
            // Idling where the person is must not start a posture step, which would pull a seated
            // person out of its chair.
            EXPECT_TRUE(zeb->CallsOf("posture").empty());
            continue;
        }
        // The standing-up phase runs in the idle phase's place ...
        ASSERT_EQ(zeb->CallsOf("posture").size(), 1u);
        EXPECT_EQ(zeb->CallsOf("posture")[0].m_Symbol, Symbol(PHASE_POSTURE_STANDING));
        // The person's current phase is now the standing-up one, although the action itself has no
        // such phase.
        EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(PHASE_POSTURE_STANDING));
        EXPECT_NE(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
        // ... and once it has stood the person up, the idle phase begins again.
        zeb->m_Posture = Symbol(POSTURE_STANDING);
        // Ending the inserted phase must not move the action on. Its index stays 0, so the idle
        // phase is begun a second time, now from a posture it can idle in. Moving on would leave
        // the person in the second phase without ever idling.
        zeb->EndZebPhase();
        EXPECT_EQ(m_Entry->m_PhaseIndex, 0);
        EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(PHASE_IDLE));
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
    }
}

// The phase may be begun again while ageing is under way, and a second effect or timer would then
// be one too many.
TEST_F(PhaseSetup, AgeingStartsItsEffectAndTimerOnlyOnce)
{
    AddAction("ACTION_TEST_AGE", "PHASE_AGE");
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_age");
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_AGE"), SetupOutcome::Runs);
    EXPECT_EQ(zeb->CallsOf("age-fx").size(), 1u);
    // Three things come together on a first begin: the effect, this timer and the waiting state.
    EXPECT_TRUE(zeb->HasPersistentTimerData(Symbol(EVENT_TRIGGER_AGING)));
    EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_WAIT));

    // With the timer running, the phase is left as it is.
    qf::Ref<SetupZeb> again = MakeZeb("zeb_age_again");
    // The timer running here is for another event than the one the set-up starts. Ageing already
    // counts as begun with this one, so the set-up must look for more than its own timer.
    again->StartPersistentTimer(Symbol(EVENT_END_TODDLER_AGING), TimeValue(5, Denomination::kSeconds), false);
    EXPECT_EQ(Begin(*again, "ACTION_TEST_AGE"), SetupOutcome::Runs);
    EXPECT_TRUE(again->CallsOf("age-fx").empty());
    // No trigger timer is added beside the running one, and the state is not changed either.
    EXPECT_FALSE(again->HasPersistentTimerData(Symbol(EVENT_TRIGGER_AGING)));
    EXPECT_NE(again->GetCurrentState(), Symbol(ZEB_STATE_WAIT));
}

// One person goes through the animation kinds in turn, so the counts and the resets between the
// steps depend on their order.
TEST_F(PhaseSetup, AnimationPhasesStartWhatTheirKindPlays)
{
    serialization::Object loop = AddAction("ACTION_TEST_LOOP", "PHASE_LOOPANIM");
    serialization::Object random = AddAction("ACTION_TEST_RANDOM", "PHASE_RANDOMANIM");
    serialization::Object single = AddAction("ACTION_TEST_SINGLE", "PHASE_SINGLEANIM");
    single.Set("anim", Symbol(ANIM_DANCE));
    // Given in seconds; the feedback below receives 3 * 1000 = 3000 milliseconds.
    single.Set<int32_t>("loop_time", 3);
    // The real action name is needed, because the rule about work clothes belongs to this action
    // and not to the kind of phase.
    AddAction("ACTION_GOTOWORK", "PHASE_SINGLEANIM");
    serialization::Object setAnim = AddAction("ACTION_TEST_SETANIM", "PHASE_SETANIM");
    setAnim.Set("anim", Symbol(ANIM_DANCE));
    serialization::Object fx = AddAction("ACTION_TEST_FX", "PHASE_SPAWNFX");
    PeopleTestActions::PhaseExtra(fx).Set("fx", Symbol("FX_FIRE"));
    PeopleTestActions::PhaseExtra(fx).Set("locator", Symbol("LOCATOR_HEAD"));
    AddAction("ACTION_TEST_PERSONA", "PHASE_SINGLEANIM_PERSONALITY");
    AddAction("ACTION_TEST_SPIN", "PHASE_SPINCHANGE_NAKED");
    (void)loop;
    (void)random;
    Load();

    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_anim");
    Begin(*zeb, "ACTION_TEST_LOOP");
    ASSERT_EQ(zeb->CallsOf("loop").size(), 1u);
    // The loop phase names no animation of its own, so the action's ID is what gets passed on as
    // the animation.
    EXPECT_EQ(zeb->CallsOf("loop")[0].m_Symbol, Symbol("ACTION_TEST_LOOP"));
    EXPECT_EQ(zeb->CallsOf("loop")[0].m_Number, int(Symbol(PHASE_LOOPANIM)));

    Begin(*zeb, "ACTION_TEST_RANDOM");
    ASSERT_EQ(zeb->CallsOf("random").size(), 1u);
    EXPECT_EQ(zeb->CallsOf("random")[0].m_Symbol, Symbol("ACTION_TEST_RANDOM"));

    // A feedback phase plays its animation for its loop time.
    Begin(*zeb, "ACTION_TEST_SINGLE");
    ASSERT_EQ(zeb->CallsOf("feedback").size(), 1u);
    EXPECT_EQ(zeb->CallsOf("feedback")[0].m_Symbol, Symbol(ANIM_DANCE));
    EXPECT_EQ(zeb->CallsOf("feedback")[0].m_Number, 3000);

    // Going to work in work clothes skips the feedback.
    zeb->m_WorkClothes = true;
    EXPECT_EQ(Begin(*zeb, "ACTION_GOTOWORK"), SetupOutcome::Ends);
    // Still 1, which is the call from the single animation before: going to work added none, and
    // the phase ended at once because nothing was left to wait for.
    EXPECT_EQ(zeb->CallsOf("feedback").size(), 1u);
    zeb->m_WorkClothes = false;

    // The set animation loops, forced, with the person's object state set.
    zeb->m_Calls.clear();
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SETANIM"), SetupOutcome::Ends);
    // More than one forced request is allowed; the first must be the phase's animation.
    ASSERT_FALSE(zeb->CallsOf("anim-forced").empty());
    EXPECT_EQ(zeb->CallsOf("anim-forced")[0].m_Symbol, Symbol(ANIM_DANCE));
    EXPECT_TRUE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
    // This is the state number of the person as a map object, set along with the animation.
    EXPECT_EQ(zeb->GetStateNumber(), int(Symbol(ZEB_STATE_WAIT)));

    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_FX"), SetupOutcome::Ends);
    ASSERT_EQ(zeb->CallsOf("fx").size(), 1u);
    EXPECT_EQ(zeb->CallsOf("fx")[0].m_Symbol, Symbol("FX_FIRE"));
    // The locator travels with the effect and comes from the same extras of the phase.
    EXPECT_EQ(zeb->CallsOf("fx-locator")[0].m_Symbol, Symbol("LOCATOR_HEAD"));

    // Without a persona (no trait data) the personality phase fails.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_PERSONA"), SetupOutcome::Fails);

    // A person without a model is not naked: it spins into its clothes.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SPIN"), SetupOutcome::Runs);
    // Looks at the latest feedback, as the person has been through other phases before.
    EXPECT_EQ(zeb->CallsOf("feedback").back().m_Symbol, Symbol(ANIM_SPINCHANGE));
    // No duration is given, unlike the single animation with its loop time.
    EXPECT_EQ(zeb->CallsOf("feedback").back().m_Number, TimeValue::NotSet);
}

// The animation named by "support_anim" is for the object and not for the person, so the target is
// where the result shows.
TEST_F(PhaseSetup, SupportAnimationPlaysOnTheTargetAndFailsWithoutOne)
{
    serialization::Object phase = AddAction("ACTION_TEST_SUPPORT", "PHASE_SETSUPPORTANIM");
    phase.Set("support_anim", Symbol(ANIM_DANCE));
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_support");
    qf::Ref<SetupTarget> target = MakeTarget("OBJECT_ABSTRACT_CHAIR", "chair_support");
    // Set beforehand so that its clearing can be seen: the support animation is not to loop on
    // from an earlier one.
    target->SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SUPPORT", target.get()), SetupOutcome::Ends);
    // Comparing the whole list also rules out a second animation on the target.
    EXPECT_EQ(target->m_Anims, std::vector<Symbol>{Symbol(ANIM_DANCE)});
    EXPECT_FALSE(target->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));

    // Without a target no object is touched and the phase fails.
    qf::Ref<SetupZeb> alone = MakeZeb("zeb_support_alone");
    EXPECT_EQ(Begin(*alone, "ACTION_TEST_SUPPORT"), SetupOutcome::Fails);
}

// Both kinds play a feedback animation, but they choose it differently: talking has one fixed
// animation and no duration, while washing goes by the target's type and the phase's loop time.
TEST_F(PhaseSetup, TalkAndWashPlayTheirFeedback)
{
    AddAction("ACTION_TEST_TALK", "PHASE_TALK");
    serialization::Object wash = AddAction("ACTION_TEST_WASH", "PHASE_WASH");
    wash.Set<int32_t>("loop_time", 2);
    Load();

    qf::Ref<SetupZeb> talker = MakeZeb("zeb_talk");
    qf::Ref<SetupZeb> partner = MakeZeb("zeb_partner");
    EXPECT_EQ(Begin(*talker, "ACTION_TEST_TALK", partner.get()), SetupOutcome::Runs);
    ASSERT_EQ(talker->CallsOf("feedback").size(), 1u);
    EXPECT_EQ(talker->CallsOf("feedback")[0].m_Symbol, Symbol(ANIM_CHAT));
    EXPECT_EQ(talker->CallsOf("feedback")[0].m_Number, TimeValue::NotSet);
    // Alone it only speaks: no feedback.
    qf::Ref<SetupZeb> alone = MakeZeb("zeb_talk_alone");
    // The missing partner does not fail the phase; it keeps running without an animation.
    EXPECT_EQ(Begin(*alone, "ACTION_TEST_TALK"), SetupOutcome::Runs);
    EXPECT_TRUE(alone->CallsOf("feedback").empty());

    // The side the person is on matters for some targets only. A bath has a left version of its
    // loop, and a toddler pool uses the plain loop on the left and the mirrored one otherwise.
    struct Case {
        const char* type;
        bool leftSide;
        SymbolConstant anim;  // SYMBOL_NULL: the phase fails
    };
    const Case cases[] = {
        {"OBJECT_ABSTRACT_SHOWER", false, ANIM_SHOWER_IDLE},
        {"OBJECT_ABSTRACT_BATH", false, ANIM_BATH_LOOP},
        {"OBJECT_ABSTRACT_BATH", true, ANIM_BATH_LEFT_LOOP},
        {"OBJECT_ABSTRACT_BASIN", false, ANIM_WASH_HANDS},
        {"OBJECT_ABSTRACT_TODDLER_POOL", true, ANIM_WADING_POOL_LOOP},
        {"OBJECT_ABSTRACT_TODDLER_POOL", false, ANIM_WADING_POOL_MIRROR_LOOP},
        {"OBJECT_ABSTRACT_CHAIR", false, SYMBOL_NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.leftSide ? " left" : ""));
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_wash");
        // Written in each row, also as false, so the side is never left to the default.
        zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, c.leftSide);
        qf::Ref<SetupTarget> target = MakeTarget(c.type, "wash_target");
        if (c.anim == SYMBOL_NULL) {
            EXPECT_EQ(Begin(*zeb, "ACTION_TEST_WASH", target.get()), SetupOutcome::Fails);
            continue;
        }
        EXPECT_EQ(Begin(*zeb, "ACTION_TEST_WASH", target.get()), SetupOutcome::Runs);
        ASSERT_EQ(zeb->CallsOf("feedback").size(), 1u);
        EXPECT_EQ(zeb->CallsOf("feedback")[0].m_Symbol, Symbol(c.anim));
        // The "loop_time" of 2 seconds as milliseconds.
        EXPECT_EQ(zeb->CallsOf("feedback")[0].m_Number, 2000);
    }
}

// The facing is set first and the turn started after it. The posture decides only the first part,
// the answer of the turn only whether the phase ends.
TEST_F(PhaseSetup, FacingAPointTurnsOnlyAStandingPerson)
{
    AddAction("ACTION_TEST_FACE", "PHASE_FACE");
    AddAction("ACTION_TEST_FACE_AWAY", "PHASE_FACE_AWAY");
    AddAction("ACTION_TEST_FACE_PLAYER", "PHASE_FACE_PLAYER");
    Load();
    // The facing towards a neighbour along +x, as the grid names it.
    qf::Ref<SetupZeb> probe = MakeZeb("zeb_probe");
    // Takes the number for +x from the grid's own conversion, so the test does not depend on how
    // facings are numbered.
    probe->SetFacingDir(32, 0);
    const int east = probe->GetFacing();
    // Where each person faces before the phase.
    const int start = Facing::ReverseFacing(east) == 1 ? 2 : 1;
    ASSERT_NE(east, start);
    ASSERT_NE(Facing::ReverseFacing(east), start);

    struct Case {
        const char* action;
        SymbolConstant posture;
        bool withTarget;
        bool turnAnimates;
        int facing;
        SetupOutcome outcome;
    };
    const Case cases[] = {
        {"ACTION_TEST_FACE", POSTURE_STANDING, true, false, east, SetupOutcome::Ends},
        {"ACTION_TEST_FACE", POSTURE_STANDING, true, true, east, SetupOutcome::Runs},
        // Towards the tile when there is no target.
        {"ACTION_TEST_FACE", POSTURE_STANDING, false, false, east, SetupOutcome::Ends},
        {"ACTION_TEST_FACE_AWAY", POSTURE_STANDING, true, false, Facing::ReverseFacing(east), SetupOutcome::Ends},
        // A seated person keeps its facing; the turn still starts.
        {"ACTION_TEST_FACE", POSTURE_SITTING_CHAIR, true, false, start, SetupOutcome::Ends},
        // The player's own person facing the player: no distance, no change.
        {"ACTION_TEST_FACE_PLAYER", POSTURE_STANDING, false, false, start, SetupOutcome::Ends},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + Symbol(c.posture).c_str());
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_face", Tile(4, 4, 0));
        // The person is its own player here, so facing the player means facing its own position.
        m_Scene.m_Player = zeb.get();
        zeb->SetFacing(start);
        zeb->m_Posture = Symbol(c.posture);
        zeb->m_TurnAnimates = c.turnAnimates;
        // Target and tile are the same spot, three tiles along +x from the person. With or without
        // a target the facing to expect is therefore the same.
        qf::Ref<SetupTarget> target = MakeTarget("OBJECT_ABSTRACT_CHAIR", "face_target", Tile(7, 4, 0));
        EXPECT_EQ(Begin(*zeb, c.action, c.withTarget ? target.get() : nullptr, Tile(7, 4, 0)), c.outcome);
        EXPECT_EQ(zeb->GetFacing(), c.facing);
        EXPECT_EQ(zeb->CallsOf("turn").size(), 1u);
        // The facing recorded when the turn began equals the final one, so it was settled before
        // the turn and not changed by it.
        EXPECT_EQ(zeb->CallsOf("turn").back().m_Number, c.facing);
        // The scene forgets the player before the person goes.
        m_Scene.m_Player = nullptr;
    }
}

// These kinds do not work out a direction to a point. They take a facing that is already a number:
// the object's own, or the answer of a search.
TEST_F(PhaseSetup, FacingAnObjectAClearDirectionOrAThrowDirection)
{
    AddAction("ACTION_TEST_FACE_OBJECT", "PHASE_FACE_OBJECT");
    AddAction("ACTION_TEST_FACE_AWAY_OBJECT", "PHASE_FACE_AWAY_OBJECT");
    AddAction("ACTION_TEST_FACE_CLEAR", "PHASE_FACE_CLEAR");
    AddAction("ACTION_TEST_THROW", "PHASE_FACEFORTHROWFRISBEE");
    Load();

    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_face_object");
    qf::Ref<SetupTarget> target = MakeTarget("OBJECT_ABSTRACT_CHAIR", "face_object", Tile(6, 4, 0), 2);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_FACE_OBJECT", target.get()), SetupOutcome::Ends);
    // The person takes over the object's own facing, 2, whatever direction the object lies in.
    EXPECT_EQ(zeb->GetFacing(), 2);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_FACE_AWAY_OBJECT", target.get()), SetupOutcome::Ends);
    EXPECT_EQ(zeb->GetFacing(), Facing::ReverseFacing(2));

    zeb->m_ClearFacing = -1;
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_FACE_CLEAR"), SetupOutcome::Fails);
    zeb->m_ClearFacing = 3;
    // With an animated turn the phase has to stay open, so this case runs where an instant turn
    // would end it.
    zeb->m_TurnAnimates = true;
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_FACE_CLEAR"), SetupOutcome::Runs);
    EXPECT_EQ(zeb->GetFacing(), 3);
    zeb->m_TurnAnimates = false;

    struct Case {
        int facing;
        int length;
        SetupOutcome outcome;
    };
    // A clear throw needs 2 tiles.
    for (const Case& c : {Case{1, 2, SetupOutcome::Ends}, Case{1, 7, SetupOutcome::Ends},
                          Case{1, 1, SetupOutcome::Fails}, Case{-1, 5, SetupOutcome::Fails}}) {
        // A new thrower for each case, so a facing or a length from a good throw cannot carry over
        // into a failing one.
        qf::Ref<SetupZeb> thrower = MakeZeb("zeb_throw");
        thrower->m_ThrowFacing = c.facing;
        thrower->m_ThrowLength = c.length;
        EXPECT_EQ(Begin(*thrower, "ACTION_TEST_THROW"), c.outcome) << c.facing << " " << c.length;
        if (c.outcome == SetupOutcome::Ends) {
            EXPECT_EQ(thrower->GetFacing(), c.facing);
            // The length found is left in the action's index argument, which is how it outlives
            // this phase. For the case of 7 tiles the argument reads 7.
            EXPECT_EQ(m_Entry->m_ArgIndex, c.length);
        }
    }
}

// The same phase kind follows a different rule for each action, so the action names here are part
// of what is tested. Up high, the posture decides instead.
TEST_F(PhaseSetup, CustomFacingIsChosenByTheAction)
{
    AddAction("ACTION_CLUB_DANCE", "PHASE_FACE_CUSTOM");
    AddAction("ACTION_GIVE_TODDLER_BATH", "PHASE_FACE_CUSTOM");
    AddAction("ACTION_POOL_CLEAN", "PHASE_FACE_CUSTOM");
    AddAction("ACTION_TEST_CUSTOM", "PHASE_FACE_CUSTOM");
    Load();

    // The club dance draws 0 to 6: facing 7 never comes.
    Random::Seed(7);
    // One counter for each facing from 0 to 7.
    std::vector<int> seen(8, 0);
    // With seven facings each comes about 57 times in 400 draws (400 / 7). If 7 were drawn too it
    // would come about 50 times, so a count of 0 is no accident.
    for (int i = 0; i < 400; ++i) {
        qf::Ref<SetupZeb> dancer = MakeZeb("zeb_dancer");
        EXPECT_EQ(Begin(*dancer, "ACTION_CLUB_DANCE"), SetupOutcome::Ends);
        ++seen[dancer->GetFacing()];
    }
    EXPECT_EQ(seen[7], 0);
    for (int facing = 0; facing < 7; ++facing)
        EXPECT_GT(seen[facing], 0) << facing;

    // The bather takes the toddler's facing; anyone else as target fails.
    qf::Ref<SetupZeb> toddler = MakeZeb("zeb_toddler", Tile(5, 4, 0), "OBJECT_TODDLER");
    toddler->SetFacing(5);
    // On the same tile as the toddler, so the kind of person alone makes the difference.
    qf::Ref<SetupZeb> adult = MakeZeb("zeb_other_adult", Tile(5, 4, 0));
    qf::Ref<SetupZeb> bather = MakeZeb("zeb_bather");
    EXPECT_EQ(Begin(*bather, "ACTION_GIVE_TODDLER_BATH", toddler.get()), SetupOutcome::Ends);
    EXPECT_EQ(bather->GetFacing(), 5);
    EXPECT_EQ(Begin(*bather, "ACTION_GIVE_TODDLER_BATH", adult.get()), SetupOutcome::Fails);

    // The pool cleaner faces the first neighbouring pool tile.
    qf::Ref<SetupZeb> cleaner = MakeZeb("zeb_cleaner", Tile(4, 4, 0));
    // No tile around the cleaner is marked yet, so there is nothing to face.
    EXPECT_EQ(Begin(*cleaner, "ACTION_POOL_CLEAN"), SetupOutcome::Fails);
    // The neighbour that lies one step in facing 2, worked out from the grid's offsets, so the
    // expected facing is 2 by construction.
    const Tile pool(4 + Facing::GetOffsetX(2), 4 + Facing::GetOffsetZ(2), 0);
    // The first number is the complement of the second, so just this one bit of the tile is meant
    // to change.
    m_World.SetAttribute(pool, ~0x1000000, 0x1000000);
    EXPECT_EQ(Begin(*cleaner, "ACTION_POOL_CLEAN"), SetupOutcome::Ends);
    EXPECT_EQ(cleaner->GetFacing(), 2);

    // Up high the person faces from its seat's interest point, turned about
    // unless the seat is a bed; without a seat the phase fails.
    for (const bool bed : {false, true}) {
        qf::Ref<SetupZeb> high = MakeZeb("zeb_up_high");
        high->m_Posture = Symbol(POSTURE_UP_HIGH);
        // Checked before the lock is filled in, on the same person, so the seat is the only thing
        // that changes between failing and ending.
        EXPECT_EQ(Begin(*high, "ACTION_TEST_CUSTOM"), SetupOutcome::Fails);
        qf::Ref<SetupTarget> seat =
            MakeTarget(bed ? "OBJECT_ABSTRACT_BED" : "OBJECT_ABSTRACT_CHAIR", "high_seat", Tile(4, 4, 0), 3);
        // The lock is filled in by hand in place of a real climb onto the seat: who holds it, what
        // is held, and that it counts.
        high->m_PostureLock.m_Holder = high.get();
        high->m_PostureLock.m_Object = seat.get();
        high->m_PostureLock.m_Valid = true;
        EXPECT_EQ(Begin(*high, "ACTION_TEST_CUSTOM"), SetupOutcome::Ends) << bed;
        // The seat faces 3. On the bed the person faces 3 as well; on the chair it faces the
        // reverse of 3.
        EXPECT_EQ(high->GetFacing(), bed ? 3 : Facing::ReverseFacing(3)) << bed;
        // The lock names both the person and the seat, so it is emptied before either goes out of
        // scope at the end of the round.
        high->m_PostureLock = OccupiedLock();
    }

    // Any other action keeps running as it faces.
    qf::Ref<SetupZeb> other = MakeZeb("zeb_custom_other");
    EXPECT_EQ(Begin(*other, "ACTION_TEST_CUSTOM"), SetupOutcome::Runs);
    // Still the 0 from MakeZeb: with no rule for the action the facing is left alone.
    EXPECT_EQ(other->GetFacing(), 0);
}

// A snap changes the facing in one go, so the phase has nothing to wait for and ends at once.
TEST_F(PhaseSetup, SnapFaceAwayReversesWithoutATurn)
{
    AddAction("ACTION_TEST_SNAP", "PHASE_SNAP_FACE_AWAY");
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_snap");
    zeb->SetFacing(1);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SNAP"), SetupOutcome::Ends);
    EXPECT_EQ(zeb->GetFacing(), Facing::ReverseFacing(1));
    EXPECT_TRUE(zeb->CallsOf("turn").empty());
    // One ordinary request and not a forced one, which would have been recorded under the other
    // name.
    ASSERT_EQ(zeb->CallsOf("anim").size(), 1u);
    EXPECT_EQ(zeb->CallsOf("anim")[0].m_Symbol, Symbol(ANIM_IDLE));
}

// Three questions are settled here: whether a walk is needed at all, where it goes, and whether
// the target is highlighted meanwhile.
TEST_F(PhaseSetup, WalksGoToTheTargetOrTheTileUnlessThereIsNoNeed)
{
    AddAction("ACTION_TEST_WALK_TO", "PHASE_WALK_TO");
    AddAction("ACTION_TEST_WALK", "PHASE_WALK");
    serialization::Object quiet = AddAction("ACTION_TEST_WALK_QUIET", "PHASE_WALK");
    PeopleTestActions::PhaseExtra(quiet).Set("show_highlight", false);
    AddAction("ACTION_TEST_WALK_IDLE", "PHASE_WALK", {"Idle"});
    // A real action name, because the test for a free seat applies to sitting down and not to
    // walks in general.
    AddAction("ACTION_SIT_CHAIR", "PHASE_WALK");
    Load();
    // Not the tile of the target, which stands at (6, 4). A walk that has a target still has to
    // aim at this tile, and the difference would show if it used the target's position.
    const Tile tile(9, 3, 0);

    qf::Ref<SetupZeb> walker = MakeZeb("zeb_walk_to");
    EXPECT_EQ(Begin(*walker, "ACTION_TEST_WALK_TO", nullptr, tile), SetupOutcome::Runs);
    ASSERT_EQ(walker->CallsOf("walk").size(), 1u);
    EXPECT_EQ(walker->m_WalkTarget.get(), nullptr);
    // Compared as tiles, so the exact spot inside the tile does not matter.
    EXPECT_TRUE(WorldToTile(walker->m_WalkPoint) == tile);

    // "walks" and "highlighted" are separate because a walk can go ahead without a highlight: when
    // the phase turns it off, when the action is an idle one, or when the target is of the type
    // OBJECT_ABSTRACT_ZEB.
    struct Case {
        const char* action;
        const char* targetType;
        bool sittable;
        bool mapMode;
        bool seatedOnTarget;
        SetupOutcome outcome;
        bool walks;
        bool highlighted;
    };
    const Case cases[] = {
        {"ACTION_TEST_WALK", "OBJECT_ABSTRACT_CHAIR", true, false, false, SetupOutcome::Runs, true, true},
        {"ACTION_TEST_WALK_QUIET", "OBJECT_ABSTRACT_CHAIR", true, false, false, SetupOutcome::Runs, true, false},
        {"ACTION_TEST_WALK_IDLE", "OBJECT_ABSTRACT_CHAIR", true, false, false, SetupOutcome::Runs, true, false},
        {"ACTION_TEST_WALK", "OBJECT_ABSTRACT_ZEB", true, false, false, SetupOutcome::Runs, true, false},
        // Already there.
        {"ACTION_TEST_WALK", "OBJECT_ABSTRACT_CHAIR", true, false, true, SetupOutcome::Ends, false, false},
        {"ACTION_SIT_CHAIR", "OBJECT_ABSTRACT_CHAIR", false, false, false, SetupOutcome::Fails, false, false},
        {"ACTION_SIT_CHAIR", "OBJECT_ABSTRACT_CHAIR", true, false, false, SetupOutcome::Runs, true, true},
        // The town map shows: no walk.
        {"ACTION_TEST_WALK", "OBJECT_ABSTRACT_CHAIR", true, true, false, SetupOutcome::Ends, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.targetType + (c.mapMode ? " map" : "") +
                     (c.seatedOnTarget ? " seated" : ""));
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_walk");
        qf::Ref<SetupTarget> target = MakeTarget(c.targetType, "walk_target");
        target->m_Sittable = c.sittable;
        // A valid posture lock on the target is what makes the person count as already there. The
        // phase then ends with no walk.
        if (c.seatedOnTarget) {
            zeb->m_PostureLock.m_Object = target.get();
            zeb->m_PostureLock.m_Valid = true;
        }
        m_Scene.m_MapMode = c.mapMode;
        EXPECT_EQ(Begin(*zeb, c.action, target.get(), tile), c.outcome);
        // Zero calls matter as much as the outcome: a phase that ended or failed must not have
        // sent the person off first.
        EXPECT_EQ(zeb->CallsOf("walk").size(), c.walks ? 1u : 0u);
        if (c.walks) {
            EXPECT_EQ(zeb->m_WalkTarget.get(), target.get());
            EXPECT_TRUE(WorldToTile(zeb->m_WalkPoint) == tile);
        }
        EXPECT_EQ(target->GetRuntimeFlag(ZebObject::kRuntimeFlagTargetHighlight), c.highlighted);
        // Drops the lock before the target and the person of this row are released.
        zeb->m_PostureLock = OccupiedLock();
    }
    m_Scene.m_MapMode = false;
}

// Whatever posture the phase is for, the set-up passes the phase itself on and leaves it running.
// The posture step then has the say over when it ends.
TEST_F(PhaseSetup, PosturePhasesHandTheirPhaseToThePostureStep)
{
    const char* const kinds[] = {"PHASE_POSTURE_SITTING_CHAIR", "PHASE_POSTURE_STANDING", "PHASE_POSTURE_CHANGE",
                                 "PHASE_POSTURE_LYING", "PHASE_POSTURE_BATH"};
    int index = 0;
    for (const char* kind : kinds)
        AddAction(("ACTION_TEST_POSTURE_" + std::to_string(index++)).c_str(), kind);
    Load();
    index = 0;
    for (const char* kind : kinds) {
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_posture");
        const std::string action = "ACTION_TEST_POSTURE_" + std::to_string(index++);
        EXPECT_EQ(Begin(*zeb, action.c_str()), SetupOutcome::Runs) << kind;
        ASSERT_EQ(zeb->CallsOf("posture").size(), 1u) << kind;
        EXPECT_EQ(zeb->CallsOf("posture")[0].m_Symbol, Symbol(kind));
    }
}

// The phases all end at once and leave their result on the object, so the target is checked after
// each one.
TEST_F(PhaseSetup, DevicesAndObjectsAreSwitchedOnTheTarget)
{
    serialization::Object station = AddAction("ACTION_TEST_STATION", "PHASE_CHOOSE_STATION");
    // The phase carries two stations under separate keys.
    PeopleTestActions::PhaseExtra(station).Set("station_2d", Symbol("STATION_POP"));
    PeopleTestActions::PhaseExtra(station).Set("station_3d", Symbol("STATION_ROCK"));
    AddAction("ACTION_TEST_AUTO", "PHASE_TURNAUTO");
    AddAction("ACTION_TEST_REGISTER", "PHASE_DANCEFLOOR_REGISTER");
    AddAction("ACTION_TEST_UNREGISTER", "PHASE_DANCEFLOOR_UNREGISTER");
    AddAction("ACTION_TEST_PLANT", "PHASE_GARDENING_PLANT");
    AddAction("ACTION_TEST_TURNON", "PHASE_TURNON");
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_devices");

    qf::Ref<SetupTarget> stereo = MakeTarget("OBJECT_ABSTRACT_STEREO", "stereo");
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_STATION", stereo.get()), SetupOutcome::Ends);

    qf::Ref<SetupTarget> lamp = MakeTarget("OBJECT_ABSTRACT_LAMP", "lamp");
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_AUTO", lamp.get()), SetupOutcome::Ends);
    EXPECT_TRUE(lamp->IsAutoLight());

    qf::Ref<SetupTarget> floor = MakeTarget("OBJECT_ABSTRACT_DANCEFLOOR", "dancefloor");
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_REGISTER", floor.get()), SetupOutcome::Ends);
    // The dance floor keeps its dancers by ID.
    EXPECT_TRUE(floor->DancefloorContainsZeb(Symbol("zeb_devices")));
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_UNREGISTER", floor.get()), SetupOutcome::Ends);

    qf::Ref<SetupTarget> planter = MakeTarget("OBJECT_ABSTRACT_PLANTER", "planter");
    // The seed travels as the action's fourth argument and not in the phase, so one action can
    // serve for different seeds.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_PLANT", planter.get(), Tile::NotSet, Symbol("SEED_TOMATO")),
              SetupOutcome::Ends);

    // A device the person holds comes before the target.
    qf::Ref<SetupTarget> held = MakeTarget("OBJECT_ABSTRACT_COMPUTER", "computer");
    held->SetObjectFlags(ObjectType::TurnsOn);
    qf::Ref<SetupTarget> other = MakeTarget("OBJECT_ABSTRACT_COMPUTER", "other_computer");
    OccupiedLock lock;
    lock.m_Holder = zeb.get();
    lock.m_Object = held.get();
    lock.m_Valid = true;
    // Put in the list directly, in place of really occupying the object. The person now holds one
    // computer while the action aims at another.
    zeb->m_OccupiedObjects.push_back(lock);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_TURNON", other.get()), SetupOutcome::Ends);
    EXPECT_TRUE(held->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_FALSE(other->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
}

// Turning off does two things: the person gives up its own use of the device, and the device goes
// off only if no one else is left using it.
TEST_F(PhaseSetup, TurningOffLeavesADeviceOnWhileAnotherPersonUsesIt)
{
    AddAction("ACTION_TEST_TURNOFF", "PHASE_TURNOFF");
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_turnoff", Tile(5, 4, 0));
    qf::Ref<SetupZeb> viewer = MakeZeb("zeb_viewer", Tile(5, 5, 0));
    qf::Ref<SetupTarget> tv = MakeTarget("OBJECT_ABSTRACT_TV", "tv");
    // Any number may watch.
    tv->SetObjectFlags(MapObject::OccupiedNever);
    ASSERT_TRUE(zeb->SetOccupied(tv.get(), -1, false));
    ASSERT_TRUE(viewer->SetOccupied(tv.get(), -1, false));
    // Without two occupants the first turn-off would also be the last, and the test would prove
    // nothing.
    ASSERT_EQ(tv->GetOccupants().size(), 2u);

    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_TURNOFF", tv.get()), SetupOutcome::Ends);
    // The first person has let go although the set stayed on, so the viewer is now the only user
    // and its own turn-off reaches the device.
    EXPECT_TRUE(zeb->GetOccupiedObjects().empty());
    EXPECT_EQ(tv->m_TurnedOff, 0);
    EXPECT_EQ(Begin(*viewer, "ACTION_TEST_TURNOFF", tv.get()), SetupOutcome::Ends);
    EXPECT_EQ(tv->m_TurnedOff, 1);
}

// For the two actions that look, the space by the bin has to be free in two ways: the tile not
// blocked and no person on it.
TEST_F(PhaseSetup, ABinIsCheckedOnlyForKickingOverAndCleaningUp)
{
    AddAction("ACTION_KICKOVER", "PHASE_BINCHECK");
    AddAction("ACTION_CLEANUP", "PHASE_BINCHECK");
    AddAction("ACTION_TEST_BIN", "PHASE_BINCHECK");
    Load();
    struct Case {
        const char* action;
        bool blocked;
        bool personThere;
        SetupOutcome outcome;
    };
    const Case cases[] = {
        {"ACTION_KICKOVER", false, false, SetupOutcome::Ends},
        {"ACTION_CLEANUP", false, false, SetupOutcome::Ends},
        {"ACTION_KICKOVER", true, false, SetupOutcome::Fails},
        {"ACTION_CLEANUP", true, false, SetupOutcome::Fails},
        {"ACTION_KICKOVER", false, true, SetupOutcome::Fails},
        // Other actions do not look.
        {"ACTION_TEST_BIN", true, true, SetupOutcome::Ends},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.blocked ? " blocked" : "") + (c.personThere ? " taken" : ""));
        const uint32_t blocked = c.blocked ? ZebWorld::kAttributeBlocked : 0;
        // Covers three tiles on each side of the bin at (6, 4), so the spot checked is included
        // whichever way the bin faces. The bit is written in each row, as set or as clear, because
        // the world keeps the marks of the row before.
        for (int x = 3; x <= 9; ++x) {
            for (int z = 1; z <= 7; ++z)
                m_World.SetAttribute(Tile(x, z, 0), int(~ZebWorld::kAttributeBlocked), int(blocked));
        }
        m_Scene.m_ZebAtEveryPoint = c.personThere;
        // Stands at (2, 2), outside the area that gets blocked.
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_bin", Tile(2, 2, 0));
        qf::Ref<SetupTarget> bin = MakeTarget("OBJECT_ABSTRACT_TRASHCAN", "bin", Tile(6, 4, 0), 2);
        EXPECT_EQ(Begin(*zeb, c.action, bin.get()), c.outcome);
    }
    m_Scene.m_ZebAtEveryPoint = false;
}

// The costs lie just below, at and just above the 100 saved, since the boundary is where a wrong
// comparison would show.
TEST_F(PhaseSetup, MoneyIsEnoughWhenItEqualsTheCost)
{
    AddAction("ACTION_TEST_MONEY", "PHASE_CHECKMONEY");
    Load();
    m_Save->SetMoney(100);
    struct Case {
        int cost;
        SetupOutcome outcome;
    };
    for (const Case& c : {Case{99, SetupOutcome::Ends}, Case{100, SetupOutcome::Ends}, Case{101, SetupOutcome::Fails}}) {
        qf::Ref<SetupZeb> zeb = MakeZeb("zeb_money");
        // The cost comes from the person's own answer, so no price has to be in the action data.
        zeb->m_Cost = c.cost;
        EXPECT_EQ(Begin(*zeb, "ACTION_TEST_MONEY"), c.outcome) << c.cost;
    }
}

// The scene's list is checked once at the end, so the steps have to stay in this order.
TEST_F(PhaseSetup, SceneRowsTellTheSceneWhatThePhaseAsks)
{
    AddAction("ACTION_TEST_CHANGEZEB", "PHASE_CHANGEZEB");
    AddAction("ACTION_TEST_SHOP", "PHASE_SHOP");
    AddAction("ACTION_TEST_MAZ", "PHASE_OPENMAZSHOP");
    serialization::Object ai = AddAction("ACTION_TEST_AI", "PHASE_TRIGGER_AI");
    ai.Set("event", Symbol("EVENT_TEST_AI"));
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_scene");
    qf::Ref<SetupZeb> other = MakeZeb("zeb_scene_other");
    qf::Ref<SetupTarget> shop = MakeTarget("OBJECT_ABSTRACT_SHOP", "shop");

    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_CHANGEZEB", other.get()), SetupOutcome::Ends);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SHOP", shop.get()), SetupOutcome::Ends);
    // While actions run without animation no shop opens.
    zeb->SetAbstractUpdate(true);
    // The phase ends as before, so the action goes on; the missing second "shop:shop" in the list
    // below is what shows that no shop opened.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_SHOP", shop.get()), SetupOutcome::Ends);
    zeb->SetAbstractUpdate(false);
    // Keeps running after the request, unlike the plain shop phase, which ends at once.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_MAZ", shop.get()), SetupOutcome::Runs);
    m_Scene.m_MainGame = false;
    // Outside the main game the phase fails, and the list below shows no second "maz:" text.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_MAZ", shop.get()), SetupOutcome::Fails);
    m_Scene.m_MainGame = true;
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_AI", shop.get()), SetupOutcome::Ends);
    // Six phases were begun but four texts are expected: the shop without animation and the one
    // outside the main game told the scene nothing.
    EXPECT_EQ(m_Scene.m_Told, (std::vector<std::string>{"switch:zeb_scene_other", "shop:shop",
                                                        "maz:zeb_scene:shop",
                                                        "ai:EVENT_TEST_AI:ACTION_TEST_AI:zeb_scene:shop"}));
}

// Here the set-up is called directly and not through Begin, so the queue is empty and there are no
// arguments or target to read.
TEST_F(PhaseSetup, WithoutAnActionTheSetUpReadsNothingAndWritesNothing)
{
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_empty");
    ASSERT_TRUE(zeb->GetActionQueue().empty());
    zeb->m_ThrowFacing = 2;
    zeb->m_ThrowLength = 4;
    // The throw of 4 tiles has no action to leave its length in, but the facing is still taken.
    zeb->BeginZebPhaseSpecificActions(Phase(Symbol(PHASE_FACEFORTHROWFRISBEE)));
    EXPECT_EQ(zeb->GetFacing(), 2);
    EXPECT_TRUE(zeb->GetActionQueue().empty());
    // No target: the face phase faces the (unset) tile, so keeps its facing.
    zeb->BeginZebPhaseSpecificActions(Phase(Symbol(PHASE_FACE)));
    EXPECT_EQ(zeb->GetFacing(), 2);
    // With neither a target nor an action to fail, the call must simply return.
    zeb->BeginZebPhaseSpecificActions(Phase(Symbol(PHASE_SETSUPPORTANIM)));
    zeb->BeginZebPhaseSpecificActions(Phase(Symbol(PHASE_IDLE)));
    EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
    // None of the calls may have queued an action to make up for the missing one.
    EXPECT_TRUE(zeb->GetActionQueue().empty());
}

// The replacement is installed on the class and not on one person, so it has to be taken out again
// before the test ends.
TEST_F(PhaseSetup, AnInstalledSetUpReplacesTheKindsOwn)
{
    AddAction("ACTION_TEST_INSTALLED", "PHASE_WATCH");
    Load();
    qf::Ref<SetupZeb> zeb = MakeZeb("zeb_installed");
    // The installed function refers to this list, so it must not stay installed after the list is
    // gone.
    std::vector<Symbol> begun;
    ZebObject::InstallPhaseSetup([&begun](ZebObject& person, const Phase& phase) {
        (void)person;
        begun.push_back(phase.GetID());
    });
    // PHASE_WATCH fails by itself, so running here means that its own handling was skipped. The
    // function neither ends nor fails the phase, and nothing else does it in its place.
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_INSTALLED"), SetupOutcome::Runs);
    EXPECT_EQ(begun, std::vector<Symbol>{Symbol(PHASE_WATCH)});
    // An empty function brings back the kind's own handling, which the failure below confirms.
    ZebObject::InstallPhaseSetup(nullptr);
    EXPECT_EQ(Begin(*zeb, "ACTION_TEST_INSTALLED"), SetupOutcome::Fails);
}

} // namespace
} // namespace qf::app
