// The phase machine of a person: phases begin, end, fail (with the failure
// reaction, icons and message boxes), jump to labels, are injected, loop and
// wait; actions run without animation only record what happened; phases that
// end at once and bad phase indices stop cleanly.
#include "people/live/ZebObject.h"
#include "people/live/ZebLoopAnimations.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebPhaseMachine.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/HUDLayer.h"
#include "worldgrid/Facing.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;

// A person on the real action queue that counts the actions it ends and
// records the animations it starts and its walk-to marker.
class TestZeb : public ZebObject {
public:
    using ZebObject::SetAnimation;
    using ZebObject::ZebObject;

    // Each action that ends is counted, the idle action included, so queueing over an idling
    // person costs one: an action that takes over from it and then fails leaves the count at 2.
    // The count goes up before the base call, which may begin the next action and end that one too
    // before it returns.
    void EndZebAction() override
    {
        ++m_EndedActions;
        ZebObject::EndZebAction();
    }
    // The base is not called, so walking leaves only this flag for the tests to read.
    void SetWalkToMarkerVisible(bool show) override { m_WalkMarker = show; }
    // The base runs first and the requested name is noted afterwards. The list therefore holds
    // what was asked for, while m_CurrentAnim may hold a variation chosen from it. The listening
    // test reads the list for that reason.
    void SetAnimation(const Animation& request, bool force) override
    {
        ZebObject::SetAnimation(request, force);
        m_Anims.push_back(request.m_Anim);
    }

    int m_EndedActions = 0;
    bool m_WalkMarker = false;
    std::vector<Symbol> m_Anims;
    // The phases whose set-up ran, in order.
    std::vector<Symbol> m_Begun;
};

// A scene that looks persons up and writes down what it is told, but acts on none of it. Its
// pointers own nobody: the test's own references keep the persons alive, and it sets m_Player
// itself when it needs one.
class PhaseScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override
    {
        (void)newTownValue;
        (void)reward;
    }
    void Save() override {}
    // Nothing is created here, so whoever asks for an object gets null.
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint) override
    {
        (void)type;
        (void)tile;
        (void)facing;
        (void)id;
        (void)record;
        (void)applyFootprint;
        return nullptr;
    }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    // A linear search in the order of registration. With two persons of the same id the first one
    // wins, and an unknown id gives null. Partners named by id in m_Arg4 are resolved through this
    // lookup.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (ZebObject* zeb : m_Zebs) {
            if (zeb->GetID() == id)
                return zeb;
        }
        return nullptr;
    }
    // The person is only noted, not taken out of m_Zebs, so a test can count the requests and go
    // on using the person.
    void FlagZebForRemoval(ZebObject* zeb) override { m_Removed.push_back(zeb); }
    void MakeActiveZebPlayer() override { ++m_MakePlayerCalls; }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        (void)zeb;
        m_Events.push_back(event);
    }

    ZebObject* m_Player = nullptr;
    std::vector<ZebObject*> m_Zebs;
    std::vector<ZebObject*> m_Removed;
    int m_MakePlayerCalls = 0;
    std::vector<Symbol> m_Events;
};

// All calls go into one log, with a prefix for the kind of call, so a test can compare the order
// across kinds, such as a pet icon that is added and later removed. Seconds and delays are dropped
// and cannot be checked.
class RecordingIcons final : public IconLayer {
public:
    void AddSpeech(const Symbol& icon, const ZebObject* zeb, float seconds, float delay) override
    {
        (void)zeb;
        (void)seconds;
        (void)delay;
        m_Log.push_back(std::string("speech:") + icon.c_str());
    }
    // The other overload logs "speech:", this one "speech-action:", so a bubble made from an
    // action's own icons can be told from one made from a single icon.
    void AddSpeech(const Action& action, const ZebObject* zeb, float seconds) override
    {
        (void)zeb;
        (void)seconds;
        m_Log.push_back(std::string("speech-action:") + action.GetID().c_str());
    }
    void AddPetActionIcon(ZebObject* zeb, const Symbol& action) override
    {
        (void)zeb;
        m_Log.push_back(std::string("pet:") + action.c_str());
    }
    void RemovePetActionIcon(ZebObject* zeb) override
    {
        (void)zeb;
        m_Log.push_back("pet-removed");
    }
    std::vector<std::string> m_Log;
};

// Keeps the tutorial ids in the order they were asked for. The person they were shown for is not
// kept.
class RecordingHud final : public HUDLayer {
public:
    void DoInfoPanelTutorial(const Symbol& tutorial, IZebObject* zeb) override
    {
        (void)zeb;
        m_Tutorials.push_back(tutorial);
    }
    std::vector<Symbol> m_Tutorials;
};

// What each phase's set-up does in these tests: most keep running; these
// end or fail at once, and a loop's end goes back to its head.
struct SetupScript {
    // If an id stands in both lists, this one decides, since it is searched first and a match
    // returns.
    std::vector<Symbol> m_EndAtOnce;
    std::vector<Symbol> m_FailAtOnce;

    // Runs as the set-up of each phase that begins. It may end or fail the phase from within,
    // which begins the next phase and enters this function again before the outer call returns.
    // Hence every branch that moves the person on returns at once and does not touch the phase any
    // more.
    void operator()(ZebObject& person, const Phase& phase) const
    {
        // The phase is noted before anything can end it. Were it noted afterwards, a chain of
        // phases would be listed backwards, as the inner calls finish first. The cast requires
        // every person in these tests to be a TestZeb.
        static_cast<TestZeb&>(person).m_Begun.push_back(phase.GetID());
        // The end of a loop is handled before the lists are searched, so naming PHASE_ENDLOOP in
        // either list has no effect.
        if (phase.GetID() == Symbol(PHASE_ENDLOOP)) {
            person.ContinueNextPhaseDoLoop(false);
            return;
        }
        for (const Symbol& id : m_EndAtOnce) {
            if (id == phase.GetID()) {
                person.EndZebPhase();
                return;
            }
        }
        for (const Symbol& id : m_FailAtOnce) {
            if (id == phase.GetID()) {
                // The failure is a loud one (quiet is false), so a person that meets the other
                // conditions shows the failure reaction.
                person.FailZebPhase(false);
                return;
            }
        }
    }
};

// The fixture for all tests below. A test adds its actions to m_Data and then calls Load, which
// turns them into definitions; fields set on an entry later do not reach those. MakeZeb then gives
// a person and Start puts it into a chosen phase. From there the test ends, fails or updates the
// phase by hand and reads the queue, the phase index and m_Begun.
class PhaseMachine : public ::testing::Test {
protected:
    // The raw pointers to the icon layer and the HUD are taken before the move, because the game
    // layer owns both afterwards. The empty script at the end makes every phase except a loop's
    // end simply keep running until the test ends it.
    void SetUp() override
    {
        m_Engine.SetSaveGame(m_Save);
        auto icons = std::make_unique<RecordingIcons>();
        m_Icons = icons.get();
        m_GameLayer.SetIconLayer(std::move(icons));
        auto hud = std::make_unique<RecordingHud>();
        m_Hud = hud.get();
        m_GameLayer.SetHUDLayer(std::move(hud));
        Script({});
    }
    // The phase set-up, the factory instance and the engine's save are reached from outside the
    // fixture. They are taken back here, before the fixture's members are destroyed, so that none
    // of them points at a factory or save of a finished test.
    void TearDown() override
    {
        ZebObject::InstallPhaseSetup(nullptr);
        ActionFactory::m_Instance = nullptr;
        m_Engine.SetSaveGame(nullptr);
    }

    // Replaces the whole script, so ids from an earlier call are gone. It must be called before
    // the phases in question begin, as a phase's set-up runs only when it begins.
    void Script(std::vector<Symbol> endAtOnce, std::vector<Symbol> failAtOnce = {})
    {
        ZebObject::InstallPhaseSetup(SetupScript{std::move(endAtOnce), std::move(failAtOnce)});
    }

    // An action with the phases; returns its entry for further fields.
    serialization::Object AddAction(const char* id, std::initializer_list<const char*> phases)
    {
        // Phases are appended in the order given, so their place in the list is the index that
        // Start, PhaseOf and m_PhaseIndex use, counted from 0.
        serialization::Object entry = m_Data.Add(id);
        for (const char* phase : phases)
            ActionDatabaseBuilder::AddPhase(entry, phase);
        return entry;
    }
    static serialization::Object PhaseOf(serialization::Object entry, int index)
    {
        return test::ObjectArray(entry, "phases").GetOrCreateObject(index);
    }
    // Every test has the idle action a person falls back to and the failure
    // reaction.
    void Load()
    {
        // The single phases of these two actions serve as marks in m_Begun: PHASE_IDLE shows that
        // the person fell back to idling, PHASE_SINGLEANIM that the failure reaction began.
        m_Data.SetActionFlags(AddAction("ACTION_IDLE", {"PHASE_IDLE"}), {"Idle"});
        m_Data.SetActionFlags(AddAction("ACTION_FAIL", {"PHASE_SINGLEANIM"}), {"HiddenAction"});
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(m_Data.Get()));
        // A plain pointer into m_Actions, set only once the database has been accepted. TearDown
        // resets it before m_Actions goes away.
        ActionFactory::m_Instance = m_Actions.get();
    }

    qf::Ref<TestZeb> MakeZeb(const char* id, const char* type = "OBJECT_ADULT")
    {
        // The person has no record. It is entered in the scene so that others can find it by id.
        // The scene keeps a plain pointer, so the returned reference must be held for as long as
        // the person is needed.
        qf::Ref<TestZeb> zeb = new TestZeb(&m_Scene, nullptr);
        zeb->Init(Symbol(id), Symbol(type));
        m_Scene.m_Zebs.push_back(zeb.get());
        return zeb;
    }
    // Puts the action at the front of the queue, in place of the idle action
    // a new person runs, and begins its phase at the index. The entry
    // outlives its place in the queue.
    ActionData& Start(TestZeb& zeb, const char* action, int index, MapObject* arg1 = nullptr,
                      const Symbol& arg4 = Symbol())
    {
        // The definition comes from m_Actions, so Load must have run before.
        const Action* definition = m_Actions->GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        auto data = std::make_shared<ActionData>(definition);
        data->m_Arg1 = arg1;
        data->m_Arg4 = arg4;
        data->m_PhaseIndex = index;
        // The phase is begun directly below instead of by the queue, so the entry is marked as
        // begun already.
        data->m_AlreadyBegun = true;
        // Keeps the entry alive after the action has left the queue. Without it the returned
        // reference would dangle as soon as the action ends, which can happen before this method
        // returns.
        m_Started.push_back(data);
        // The idle action is erased, not ended, so m_EndedActions stays at 0 and does not blur the
        // count the test is after. Actions queued with Wait beforehand move up behind the new one:
        // idle, next becomes started, next.
        if (zeb.GetZebActionID() == Symbol(ACTION_IDLE))
            zeb.m_ActionQueue.erase(zeb.m_ActionQueue.begin());
        zeb.m_ActionQueue.insert(zeb.m_ActionQueue.begin(), data);
        // Drops the idle phase noted when the person was made. The list then starts with the phase
        // begun on the next line.
        zeb.m_Begun.clear();
        // With a script that ends or fails phases, or with an interrupted person, this call can
        // run through the whole action. The queue may then already hold something else when Start
        // returns.
        zeb.BeginZebPhase(definition->GetPhase(index));
        return *data;
    }
    // Queues the action behind the current one, not begun.
    void Wait(TestZeb& zeb, const char* action)
    {
        // Goes straight into the queue's list and past the queueing logic, so the current action
        // neither gives way nor is told. An idle action keeps running in front of the new entry.
        zeb.m_ActionQueue.push_back(std::make_shared<ActionData>(m_Actions->GetAction(Symbol(action))));
    }

    TestAppEngine m_Engine;
    // Each test has its own save, so a tutorial disabled by one test is enabled again in the next.
    // The walk failure message, which is shown once per save, depends on this.
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    // Texts show their marked string ids.
    MessageBoxTestApplication m_App{true, true};
    GameLayer m_GameLayer;
    // Owned by m_GameLayer and valid as long as it is; the same holds for m_Hud.
    RecordingIcons* m_Icons = nullptr;
    RecordingHud* m_Hud = nullptr;
    PhaseScene m_Scene;
    ActionDatabaseBuilder m_Data;
    std::unique_ptr<ActionFactory> m_Actions;
    // Declared after m_Actions and so destroyed before it: the entries point at definitions taken
    // from that factory.
    std::vector<std::shared_ptr<ActionData>> m_Started;
};

TEST_F(PhaseMachine, EndingPhasesStepsThroughTheActionAndEndsItAfterTheLast)
{
    AddAction("ACTION_TEST_STEPS", {"PHASE_FINDOBJECT", "PHASE_SYNC", "PHASE_SINGLEANIM"});
    Load();
    // Only the middle phase ends at once; the first and the last wait for the test.
    Script({Symbol(PHASE_SYNC)});
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_steps");
    ActionData& data = Start(*zeb, "ACTION_TEST_STEPS", 0);
    // The length of the ended phase is added to the completed time. Two phases end in the next
    // call, PHASE_FINDOBJECT with 1500 and PHASE_SYNC, which must add nothing, so that the sum
    // stays 1500.
    zeb->m_PhaseLength = 1500;
    zeb->EndZebPhase();
    // The phase that ends at once chains into the next within the call.
    EXPECT_EQ(zeb->m_Begun, (std::vector<Symbol>{Symbol(PHASE_FINDOBJECT), Symbol(PHASE_SYNC),
                                                 Symbol(PHASE_SINGLEANIM)}));
    // The index went from 0 to 1 and, as PHASE_SYNC ended within its own set-up, on to 2.
    EXPECT_EQ(data.m_PhaseIndex, 2);
    EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(PHASE_SINGLEANIM));
    EXPECT_EQ(zeb->m_CompletedPhaseTime, 1500);
    EXPECT_EQ(zeb->m_EndedActions, 0);
    // PHASE_SINGLEANIM is the last phase. Ending it ends the action, and with nothing else queued
    // the person idles.
    zeb->EndZebPhase();
    EXPECT_EQ(zeb->m_EndedActions, 1);
    EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE));
}

TEST_F(PhaseMachine, ConditionalPhasesRunOnlyWhileTheirConditionHolds)
{
    // INITIATED_BY_PLAYER fails only for a hidden action with one waiting.
    serialization::Object hidden = AddAction("ACTION_TEST_HIDDEN", {"PHASE_FINDOBJECT", "PHASE_SYNC", "PHASE_TALK"});
    m_Data.SetActionFlags(hidden, {"HiddenAction"});
    PhaseOf(hidden, 1).GetOrCreateObject("phase_extra").Set("conditional", "INITIATED_BY_PLAYER");
    // A condition the phase machine does not know. The first case expects this phase to be skipped
    // as well, so an unknown condition counts as one that does not hold.
    PhaseOf(hidden, 2).GetOrCreateObject("phase_extra").Set("conditional", "SOMETHING_ELSE");
    AddAction("ACTION_TEST_NEXT", {"PHASE_IDLE"});
    Load();

    // With an action waiting, phases 1 and 2 are both passed over, the action ends, and the
    // PHASE_IDLE noted next belongs to the waiting action. With none waiting, phase 1 runs and the
    // action goes on.
    struct Case {
        bool waiting;
        std::vector<Symbol> begun;
        int ended;
    };
    const Case cases[] = {
        // Every phase after the first is skipped: the action ends.
        {true, {Symbol(PHASE_FINDOBJECT), Symbol(PHASE_IDLE)}, 1},
        {false, {Symbol(PHASE_FINDOBJECT), Symbol(PHASE_SYNC)}, 0},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_conditional");
        Start(*zeb, "ACTION_TEST_HIDDEN", 0);
        if (c.waiting)
            Wait(*zeb, "ACTION_TEST_NEXT");
        // The condition is looked at when the phase before it ends, so the waiting action only has
        // to be queued by now.
        zeb->EndZebPhase();
        EXPECT_EQ(zeb->m_Begun, c.begun) << c.waiting;
        EXPECT_EQ(zeb->m_EndedActions, c.ended) << c.waiting;
    }
}

TEST_F(PhaseMachine, LabelJumpsSearchForwardAndWrapAround)
{
    serialization::Object entry =
        AddAction("ACTION_TEST_LABELS", {"PHASE_FINDOBJECT", "PHASE_SYNC", "PHASE_TALK", "PHASE_SINGLEANIM"});
    PhaseOf(entry, 0).Set("label", "START");
    PhaseOf(entry, 2).Set("label", "MIDDLE");
    Load();

    // The search starts at the current phase itself and wraps around once. From 3, "START" is not
    // found at 3 and turns up at 0. From 2, "MIDDLE" matches at once, so phase 2 begins anew. When
    // no phase matches, the index and the running phase stay as they were.
    struct Case {
        int from;
        const char* label;
        bool found;
        int index;
        SymbolConstant phase;
    };
    const Case cases[] = {
        {2, "MIDDLE", true, 2, PHASE_TALK},       // the current phase begins again
        {3, "START", true, 0, PHASE_FINDOBJECT},  // past the end, from the first
        {1, "MISSING", false, 1, PHASE_SYNC},     // nothing changes
        {1, "", false, 1, PHASE_SYNC},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_labels");
        ActionData& data = Start(*zeb, "ACTION_TEST_LABELS", c.from);
        // Start has already noted the first phase, so the list is emptied to count only what the
        // jump begins: one phase if the label is found, none otherwise.
        zeb->m_Begun.clear();
        EXPECT_EQ(zeb->JumpToLabeledPhase(Symbol(c.label)), c.found) << c.label;
        EXPECT_EQ(data.m_PhaseIndex, c.index) << c.label;
        EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(c.phase)) << c.label;
        EXPECT_EQ(zeb->m_Begun.size(), c.found ? 1u : 0u) << c.label;
    }
}

TEST_F(PhaseMachine, AnInjectedPhaseRunsAndThenItsPhaseBeginsAgain)
{
    AddAction("ACTION_TEST_INJECT", {"PHASE_FINDOBJECT", "PHASE_TALK", "PHASE_SINGLEANIM"});
    Load();
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_inject");
    ActionData& data = Start(*zeb, "ACTION_TEST_INJECT", 1);
    // Injecting sets the index one back, from 1 to 0, while the injected phase runs. Ending it
    // takes the usual step forward, which lands on 1 again, so PHASE_TALK begins a second time and
    // none of the action's phases is lost.
    zeb->InjectPhase(Symbol(PHASE_WAIT_FOR_FACING));
    EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(PHASE_WAIT_FOR_FACING));
    EXPECT_EQ(data.m_PhaseIndex, 0);
    zeb->EndZebPhase();
    EXPECT_EQ(data.m_PhaseIndex, 1);
    EXPECT_EQ(zeb->m_Begun, (std::vector<Symbol>{Symbol(PHASE_TALK), Symbol(PHASE_WAIT_FOR_FACING),
                                                 Symbol(PHASE_TALK)}));
}

TEST_F(PhaseMachine, AFailedWalkInsideAResumingLoopStartsTheNextPass)
{
    serialization::Object inside =
        AddAction("ACTION_TEST_LOOP", {"PHASE_DOLOOP", "PHASE_WALK", "PHASE_ENDLOOP", "PHASE_TALK"});
    PhaseOf(inside, 0).GetOrCreateObject("phase_extra").Set("on_error_resume_next", true);
    serialization::Object after = AddAction("ACTION_TEST_AFTERLOOP", {"PHASE_DOLOOP", "PHASE_ENDLOOP", "PHASE_WALK"});
    PhaseOf(after, 0).GetOrCreateObject("phase_extra").Set("on_error_resume_next", true);
    Load();

    // In the first action the walk at index 1 lies between PHASE_DOLOOP and PHASE_ENDLOOP, so its
    // failure goes back to index 0 and the action lives on. In the second the loop is already
    // closed when the walk at index 2 fails, so the loop's setting no longer counts and the action
    // ends.
    struct Case {
        const char* action;
        int walk;
        bool resumed;
    };
    for (const Case& c : {Case{"ACTION_TEST_LOOP", 1, true}, Case{"ACTION_TEST_AFTERLOOP", 2, false}}) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_loop");
        ActionData& data = Start(*zeb, c.action, c.walk);
        zeb->m_Begun.clear();
        zeb->FailZebPhase(false);
        EXPECT_EQ(zeb->m_EndedActions, c.resumed ? 0 : 1) << c.action;
        if (c.resumed) {
            EXPECT_EQ(data.m_PhaseIndex, 0);
            EXPECT_EQ(zeb->m_Begun, std::vector<Symbol>{Symbol(PHASE_DOLOOP)});
            // A failure absorbed by the loop must not leave the mark of an action that ended
            // early.
            EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly));
        }
    }
}

TEST_F(PhaseMachine, TheEleventhFailureInAnUpdateSkipsTheSpecialCases)
{
    serialization::Object entry = AddAction("ACTION_TEST_RETRY", {"PHASE_TALK", "PHASE_WALK"});
    PhaseOf(entry, 0).Set("label", "RETRY");
    PhaseOf(entry, 1).GetOrCreateObject("phase_extra").Set("on_fail_jump_to", "RETRY");
    Load();
    // Each failure raises the count, and up to ten in one update may still jump to the label: 0
    // becomes 1, 9 becomes 10. The failure that finds 10 ignores "on_fail_jump_to", ends the
    // action and leaves the count at 0. Without such a limit, a retry that fails at once could
    // jump back forever within one update.
    struct Case {
        int failuresBefore;
        bool jumped;
        int failuresAfter;
    };
    for (const Case& c : {Case{0, true, 1}, Case{9, true, 10}, Case{10, false, 0}}) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_retry");
        ActionData& data = Start(*zeb, "ACTION_TEST_RETRY", 1);
        // Set by hand in place of the real failures that would have come earlier in the same
        // update.
        zeb->m_FailuresThisFrame = c.failuresBefore;
        zeb->FailZebPhase(false);
        EXPECT_EQ(zeb->m_EndedActions, c.jumped ? 0 : 1) << c.failuresBefore;
        if (c.jumped) {
            EXPECT_EQ(data.m_PhaseIndex, 0) << c.failuresBefore;
        }
        EXPECT_EQ(zeb->m_FailuresThisFrame, c.failuresAfter) << c.failuresBefore;
    }
}

TEST_F(PhaseMachine, FailuresShowTheirIconAndMessagesAndQueueTheReaction)
{
    // One action per phase kind, named after it. The second phase gives the person somewhere to
    // go, so a phase that merely ends can be told from an action that ends.
    for (const char* phase : {"PHASE_FINDOBJECT", "PHASE_FINDSEAT", "PHASE_CHECKHAPPY", "PHASE_PAYMONEY",
                              "PHASE_GARDENING_PLANT", "PHASE_WALK", "PHASE_FINDADULT", "PHASE_TALK",
                              "PHASE_LOOPANIM", "PHASE_WASH"})
        AddAction((std::string("ACTION_TEST_FAIL_") + phase).c_str(), {phase, "PHASE_TALK"});
    serialization::Object message = AddAction("ACTION_TEST_FAIL_MESSAGE", {"PHASE_TALK"});
    message.Set("description", "STRING_TEST_DESCRIPTION");
    PhaseOf(message, 0).GetOrCreateObject("phase_extra").Set("fail_msg_text", "STRING_TEST_FAILED");
    // Same phases as the wash action above, but a different outcome: the id of the action decides
    // that a shower plays out instead of moving on.
    AddAction("ACTION_HAVESHOWER", {"PHASE_WASH", "PHASE_TALK"});
    Load();

    struct Case {
        const char* action;
        const char* icon;  // the reaction's argument; null: no reaction
        const char* boxText;  // null: no box
        const char* boxTitle;
        bool actionEnds;
    };
    const Case cases[] = {
        {"ACTION_TEST_FAIL_PHASE_FINDOBJECT", "ICON_FOOTPRINTS", nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_PHASE_FINDSEAT", "ICON_CHAIR", nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_PHASE_CHECKHAPPY", "ICON_HEART", nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_PHASE_PAYMONEY", "ICON_MONEY", nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_PHASE_GARDENING_PLANT", "ICON_BAG", nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_PHASE_WALK", "ICON_FOOTPRINTS", "STRING_ACTIONFAIL_WALKTO", "STRING_ACTIONFAILED", true},
        {"ACTION_TEST_FAIL_PHASE_FINDADULT", nullptr, "STRING_MSG_ADULT_REQUIRED", "STRING_ACTIONFAILED", true},
        {"ACTION_TEST_FAIL_PHASE_TALK", nullptr, nullptr, nullptr, true},
        {"ACTION_TEST_FAIL_MESSAGE", nullptr, "STRING_TEST_FAILED", "STRING_TEST_DESCRIPTION", true},
        // The loop plays its end stage; a wash ends successfully, a shower
        // plays out: neither ends the action.
        {"ACTION_TEST_FAIL_PHASE_LOOPANIM", nullptr, nullptr, nullptr, false},
        {"ACTION_TEST_FAIL_PHASE_WASH", nullptr, nullptr, nullptr, false},
        {"ACTION_HAVESHOWER", nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // The boxes gather across cases, so they are cleared to count those of this case alone.
        m_App.ClearBoxes();
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_fail");
        ActionData& data = Start(*zeb, c.action, 0);
        // Set for every case so that the shower case can show that the failure clears it.
        zeb->SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        zeb->FailZebPhase(false);
        EXPECT_EQ(zeb->m_EndedActions, c.actionEnds ? 1 : 0) << c.action;
        // The reaction runs next with the icon, else the person idles.
        const Symbol next = !c.actionEnds ? Symbol(c.action) : c.icon ? Symbol(ACTION_FAIL) : Symbol(ACTION_IDLE);
        // The expected action comes from two columns. An action that does not end is still the
        // current one. One that ends gives way to the reaction if the phase has an icon, and to
        // the idle action if not.
        EXPECT_EQ(zeb->GetZebActionID(), next) << c.action;
        ASSERT_EQ(zeb->GetActionQueue().size(), 1u) << c.action;
        if (c.icon) {
            EXPECT_EQ(zeb->GetActionQueue().front()->m_Arg4, Symbol(c.icon)) << c.action;
        }
        // The title is the action's description if it has one, as in the message case; the other
        // two actions that show a box have none and get STRING_ACTIONFAILED.
        const auto boxes = m_App.Boxes();
        ASSERT_EQ(boxes.size(), c.boxText ? 1u : 0u) << c.action;
        if (c.boxText) {
            EXPECT_EQ(MessageBoxTestApplication::Text(*boxes[0], "PROMPT"), MessageBoxTestApplication::Missing(c.boxText))
                << c.action;
            EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol(c.boxTitle)) << c.action;
        }
        // The three kinds that keep their action differ in how. The loop only gets a request to
        // end, the wash moves on to index 1, and the shower stays at index 0 with its loop flag
        // cleared.
        if (std::string(c.action) == "ACTION_TEST_FAIL_PHASE_LOOPANIM") {
            EXPECT_TRUE(zeb->GetLoopAnimations().GetLoopState().m_EndRequested);
        }
        if (std::string(c.action) == "ACTION_TEST_FAIL_PHASE_WASH") {
            EXPECT_EQ(data.m_PhaseIndex, 1);
        }
        if (std::string(c.action) == "ACTION_HAVESHOWER") {
            EXPECT_EQ(data.m_PhaseIndex, 0);
            EXPECT_FALSE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
        }
    }
}

TEST_F(PhaseMachine, AFailedShowerLetsItsLoopingAnimationPlayOut)
{
    AddAction("ACTION_HAVESHOWER", {"PHASE_WASH", "PHASE_TALK"});
    Load();
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_shower");
    const midp::ReferenceCountedPointer<Model> model(new Model());
    zeb->SetModel(model.get());
    ActionData& data = Start(*zeb, "ACTION_HAVESHOWER", 0);
    AnimPlayer3D& player = *model->GetAnimPlayer();
    // The player is put into a looping animation by hand. Only then can the test show that the
    // failure clears the loop on the model's player as well as on the person.
    player.m_StateFlags |= AnimPlayer3D::FLAG_LOOP;
    zeb->m_FeedbackAnimLoops = true;
    zeb->FailZebPhase(false);
    // The playing animation stops looping; the phase ends when it is over.
    EXPECT_EQ(player.m_StateFlags & AnimPlayer3D::FLAG_LOOP, 0u);
    EXPECT_FALSE(zeb->m_FeedbackAnimLoops);
    EXPECT_EQ(data.m_PhaseIndex, 0);
    EXPECT_EQ(zeb->m_EndedActions, 0);
    // The local model pointer was declared after the person and is released first, so the person
    // lets go of the model before that.
    zeb->SetModel(nullptr);
}

TEST_F(PhaseMachine, TheReactionNeedsAStandingBusyPersonAndALoudFailure)
{
    AddAction("ACTION_TEST_REACT", {"PHASE_FINDOBJECT"});
    // An idle person is one whose current action is an idle one.
    m_Data.SetActionFlags(AddAction("ACTION_TEST_REACT_IDLE", {"PHASE_FINDOBJECT"}), {"Idle"});
    Load();
    // Every row after the first differs from it in one point only, so a row that breaks names the
    // condition at fault. The action fails in PHASE_FINDOBJECT, which has an icon; a phase without
    // one would give no reaction in any row.
    struct Case {
        const char* name;
        const char* type;
        bool quiet;
        const char* action;
        SymbolConstant posture;
        bool reacts;
    };
    const Case cases[] = {
        {"standing", "OBJECT_ADULT", false, "ACTION_TEST_REACT", POSTURE_STANDING, true},
        {"quiet", "OBJECT_ADULT", true, "ACTION_TEST_REACT", POSTURE_STANDING, false},
        {"idle", "OBJECT_ADULT", false, "ACTION_TEST_REACT_IDLE", POSTURE_STANDING, false},
        {"sitting", "OBJECT_ADULT", false, "ACTION_TEST_REACT", POSTURE_SITTING_CHAIR, false},
        {"infant", "OBJECT_INFANT", false, "ACTION_TEST_REACT", POSTURE_STANDING, false},
        {"pee cleaner", "OBJECT_PEE_CLEANER", false, "ACTION_TEST_REACT", POSTURE_STANDING, false},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_react", c.type);
        zeb->m_Posture = Symbol(c.posture);
        Start(*zeb, c.action, 0);
        zeb->FailZebPhase(c.quiet);
        // The action ends in every row. The conditions only decide what follows it.
        EXPECT_EQ(zeb->m_EndedActions, 1) << c.name;
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(c.reacts ? ACTION_FAIL : ACTION_IDLE)) << c.name;
    }
}

TEST_F(PhaseMachine, APhaseFailingInAQueuedActionEndsItAndTheReactionOrIdlingFollows)
{
    AddAction("ACTION_TEST_FETCH", {"PHASE_FINDOBJECT", "PHASE_TALK"});
    Load();
    // The failure now comes from the phase's own set-up, inside the call that begins the action,
    // and not from the test.
    Script({}, {Symbol(PHASE_FINDOBJECT)});
    struct Case {
        SymbolConstant posture;
        std::vector<Symbol> begun;
        SymbolConstant next;
    };
    const Case cases[] = {
        // A standing person shrugs with the icon, then idles.
        {POSTURE_STANDING, {Symbol(PHASE_FINDOBJECT), Symbol(PHASE_SINGLEANIM)}, ACTION_FAIL},
        {POSTURE_SITTING_CHAIR, {Symbol(PHASE_FINDOBJECT), Symbol(PHASE_IDLE)}, ACTION_IDLE},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_fetch");
        ASSERT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE));
        zeb->m_Posture = Symbol(c.posture);
        zeb->m_Begun.clear();
        // The idle action gives way and the new one begins in the call.
        zeb->QueueZebAction(Symbol("ACTION_TEST_FETCH"), nullptr, Tile::NotSet, Symbol(), -1);
        const char* posture = Symbol(c.posture).c_str();
        EXPECT_EQ(zeb->m_Begun, c.begun) << posture;
        // One for the idle action that gave way and one for the action that failed. The reaction
        // is still running and is not counted.
        EXPECT_EQ(zeb->m_EndedActions, 2) << posture;
        ASSERT_EQ(zeb->GetActionQueue().size(), 1u) << posture;
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(c.next)) << posture;
        if (c.next == ACTION_FAIL) {
            EXPECT_EQ(zeb->GetActionQueue().front()->m_Arg4, Symbol(ICON_FOOTPRINTS));
            // Ends the only phase of the reaction, which leaves the queue with nothing but idling.
            zeb->EndZebPhase();
            EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE));
        }
    }
}

TEST_F(PhaseMachine, TheWalkFailureMessageIsShownOncePerSaveGame)
{
    AddAction("ACTION_TEST_WALK", {"PHASE_WALK"});
    Load();
    // Each attempt uses a new person, so what suppresses the second box cannot be kept in the
    // person. The first failure disables the message's id in the save, and the second finds it
    // disabled. The boxes are not cleared in between, so one box is the total of both.
    for (int attempt = 0; attempt < 2; ++attempt) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_walk");
        Start(*zeb, "ACTION_TEST_WALK", 0);
        zeb->FailZebPhase(false);
    }
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol(STRING_ACTIONFAIL_WALKTO)));
}

TEST_F(PhaseMachine, PartnersFailingEachOtherFailOnceEach)
{
    AddAction("ACTION_TEST_PAIR", {"PHASE_TALK"});
    Load();
    qf::Ref<TestZeb> first = MakeZeb("zeb_first");
    qf::Ref<TestZeb> second = MakeZeb("zeb_second");
    // One names the other as its target, the other by id.
    Start(*first, "ACTION_TEST_PAIR", 0, second.get());
    // The second person's action points back at the first, so failures could go back and forth
    // without end.
    Start(*second, "ACTION_TEST_PAIR", 0, nullptr, Symbol("zeb_first"));
    // Only the first person is failed here. It passes the failure to its target, whose own failure
    // finds the first again through its id. A count of 1 on each side shows that the way back does
    // not fail the first person twice.
    first->FailZebPhase(false);
    EXPECT_EQ(first->m_EndedActions, 1);
    EXPECT_EQ(second->m_EndedActions, 1);
    // Both idle after their failure; neither reacts, as a talk gives no icon.
    EXPECT_EQ(first->GetZebActionID(), Symbol(ACTION_IDLE));
    EXPECT_EQ(second->GetZebActionID(), Symbol(ACTION_IDLE));
}

TEST_F(PhaseMachine, DuringAnAbstractUpdatePhasesOnlyRecordTheirResult)
{
    AddAction("ACTION_TEST_ABSTRACT", {"PHASE_FINDOBJECT", "PHASE_TALK"});
    Load();
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_abstract");
    ActionData& data = Start(*zeb, "ACTION_TEST_ABSTRACT", 0);
    zeb->m_Begun.clear();
    // Switched on after Start, so the first phase began in the usual way and only its end falls
    // into the abstract update.
    zeb->SetAbstractUpdate(true);

    // The index moves on to 1 and the result becomes 1, but the next phase is not begun: the
    // person shows PHASE_IDLE and no set-up runs.
    zeb->EndZebPhase();
    EXPECT_EQ(zeb->m_AbstractPhaseResult, 1);
    EXPECT_EQ(data.m_PhaseIndex, 1);
    EXPECT_EQ(zeb->GetZebPhaseID(), Symbol(PHASE_IDLE));
    EXPECT_TRUE(zeb->m_Begun.empty());

    // During an abstract update the next phase does not begin by itself, so the test begins it, as
    // the caller of such an update has to.
    zeb->BeginZebPhase(data.m_Action->GetPhase(1));
    zeb->FailZebPhase(false);
    // A failure is recorded as 2, and the queue is marked as changed. The action is neither ended
    // nor removed, so the queue still holds its one entry.
    EXPECT_EQ(zeb->m_AbstractPhaseResult, 2);
    EXPECT_TRUE(zeb->m_QueueChanged);
    EXPECT_EQ(zeb->m_EndedActions, 0);
    ASSERT_EQ(zeb->GetActionQueue().size(), 1u);
}

TEST_F(PhaseMachine, AnInterruptedPersonFailsItsNewPhaseQuietly)
{
    AddAction("ACTION_TEST_INTERRUPTED", {"PHASE_FINDOBJECT"});
    Load();
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_interrupted");
    // Set before the action starts, so the phase fails while it is being begun, without a call to
    // FailZebPhase by the test. A loud failure of this same phase would bring up the reaction.
    zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted);
    Start(*zeb, "ACTION_TEST_INTERRUPTED", 0);
    EXPECT_EQ(zeb->m_EndedActions, 1);
    EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE)) << "a quiet failure queues no reaction";
}

TEST_F(PhaseMachine, AnInterruptedHiddenIdleGivesWayWhereAHiddenActionFailsWhatWaits)
{
    m_Data.SetActionFlags(AddAction("ACTION_TEST_HIDDEN_IDLE", {"PHASE_IDLE"}), {"Idle", "HiddenAction"});
    m_Data.SetActionFlags(AddAction("ACTION_TEST_HIDDEN_STEP", {"PHASE_IDLE"}), {"HiddenAction"});
    m_Data.SetActionFlags(AddAction("ACTION_TEST_IDLE_WAITING", {"PHASE_SINGLEANIM"}), {"Idle", "HiddenAction"});
    Load();
    // Both running actions are hidden and have the same action waiting; only the first is also an
    // idle one. The begun phase tells the outcomes apart: PHASE_SINGLEANIM belongs to the waiting
    // action, PHASE_IDLE to the fallback.
    struct Case {
        const char* running;
        // A string and not a char pointer, so that the comparison with c_str() below goes by
        // content and not by address.
        std::string then;
        std::vector<Symbol> begun;
    };
    const Case cases[] = {
        // An idle that gives way leaves nothing undone for the waiting one.
        {"ACTION_TEST_HIDDEN_IDLE", "ACTION_TEST_IDLE_WAITING", {Symbol(PHASE_SINGLEANIM)}},
        // A pass-through step that failed takes what waits behind it along.
        {"ACTION_TEST_HIDDEN_STEP", "ACTION_IDLE", {Symbol(PHASE_IDLE)}},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> zeb = MakeZeb(c.running);
        Start(*zeb, c.running, 0);
        Wait(*zeb, "ACTION_TEST_IDLE_WAITING");
        zeb->m_Begun.clear();
        zeb->Interrupt();
        EXPECT_EQ(zeb->GetZebActionID().c_str(), c.then) << c.running;
        EXPECT_EQ(zeb->m_Begun, c.begun) << c.running;
        // This must not stay set in either case, or it would still be there for an action queued
        // later.
        EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction)) << c.running;
    }
}

TEST_F(PhaseMachine, ALoopOfPhasesThatEndAtOnceFailsItsActionAfterTheLimit)
{
    // The loop body ends at once, so the loop would chain without end.
    AddAction("ACTION_TEST_RUNAWAY", {"PHASE_DOLOOP", "PHASE_SYNC", "PHASE_ENDLOOP"});
    AddAction("ACTION_TEST_AFTER", {"PHASE_TALK"});
    Load();
    // PHASE_ENDLOOP needs no entry, as the script always sends it back to the head. Each pass thus
    // begins three phases, and none of them ever waits.
    Script({Symbol(PHASE_DOLOOP), Symbol(PHASE_SYNC)});

    // The expected number of begun phases is the limit plus what the next action adds: 1 for an
    // action whose single phase keeps running. Only the first runaway is ended, so the count of
    // ended actions is 1 in both cases.
    struct Case {
        const char* next;
        size_t begunAfterRunaway;
        int ended;
    };
    // The action after it runs normally; a second runaway in the same call
    // stops where it stands.
    for (const Case& c : {Case{"ACTION_TEST_AFTER", 1, 1}, Case{"ACTION_TEST_RUNAWAY", 256, 1}}) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_runaway");
        // Queued before Start, because the runaway is over by the time Start returns. Start then
        // replaces the idle action in front of it.
        Wait(*zeb, c.next);
        ::testing::internal::CaptureStderr();
        Start(*zeb, "ACTION_TEST_RUNAWAY", 0);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("ACTION_TEST_RUNAWAY"), std::string::npos) << log;
        // The runaway is reported once (each phase's own line aside).
        size_t reports = 0;
        // Counts the reports by stepping one character past each hit. Two runaways in one call
        // must still give a single report.
        for (size_t at = log.find("began more than"); at != std::string::npos; at = log.find("began more than", at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << log;
        EXPECT_EQ(zeb->m_EndedActions, c.ended) << c.next;
        ASSERT_EQ(zeb->m_Begun.size(), ZebPhaseMachine::kMaxChainedPhases + c.begunAfterRunaway) << c.next;
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(c.next));
        // The chain is over, so the next call starts counting from zero.
        EXPECT_EQ(zeb->GetPhaseMachine().GetChainDepth(), 0);
    }
}

TEST_F(PhaseMachine, APhaseIndexOutsideTheActionEndsIt)
{
    AddAction("ACTION_TEST_RANGE", {"PHASE_FINDOBJECT", "PHASE_TALK"});
    Load();
    // Valid indices are 0 and 1. The list has one value just past the end, one far past it, one
    // below zero and both ends of the range. The largest value matters because ending a phase
    // steps the index by one, and adding one to it would overflow a signed integer.
    for (const int index : {-5, 2, 100, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_range");
        ActionData& data = Start(*zeb, "ACTION_TEST_RANGE", 0);
        zeb->m_Begun.clear();
        // Changed after the start, so the phase itself began with a valid index and only the step
        // onward meets the bad one.
        data.m_PhaseIndex = index;
        zeb->EndZebPhase();
        EXPECT_EQ(zeb->m_EndedActions, 1) << index;
        // No phase of the action begins; the idle action follows.
        EXPECT_EQ(zeb->m_Begun, std::vector<Symbol>{Symbol(PHASE_IDLE)}) << index;
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(ACTION_IDLE)) << index;
    }
}

TEST_F(PhaseMachine, AWaitPhaseTimesOutUnlessThePartnerIsStillWalking)
{
    serialization::Object entry = AddAction("ACTION_TEST_WAIT", {"PHASE_WAIT"});
    PhaseOf(entry, 0).GetOrCreateObject("phase_extra").Set<int32_t>("wait_time", 10);
    serialization::Object shortWait = AddAction("ACTION_TEST_SHORTWAIT", {"PHASE_WAIT"});
    PhaseOf(shortWait, 0).GetOrCreateObject("phase_extra").Set<int32_t>("wait_time", 10);
    PhaseOf(shortWait, 0).GetOrCreateObject("phase_extra").Set("include_timeout_for_wait", false);
    Load();

    struct Case {
        const char* action;
        int timeInState;
        SymbolConstant partnerState;
        bool fails;
    };
    // The limit is the wait time in seconds plus, unless switched off, ten minutes: 10 * 1000 +
    // 600000 = 610000 milliseconds. A time equal to the limit still waits; one millisecond more
    // fails. Without the extra time the limit is 10000. A partner who is walking keeps the wait
    // going beyond it.
    const Case cases[] = {
        {"ACTION_TEST_WAIT", 610000, ZEB_STATE_IDLE, false},
        {"ACTION_TEST_WAIT", 610001, ZEB_STATE_IDLE, true},
        {"ACTION_TEST_WAIT", 610001, ZEB_STATE_WALKING, false},
        {"ACTION_TEST_SHORTWAIT", 10000, ZEB_STATE_IDLE, false},
        {"ACTION_TEST_SHORTWAIT", 10001, ZEB_STATE_IDLE, true},
    };
    for (const Case& c : cases) {
        qf::Ref<TestZeb> partner = MakeZeb("zeb_partner");
        partner->ZebStateTransition(Symbol(c.partnerState));
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_waiting");
        Start(*zeb, c.action, 0, nullptr, Symbol("zeb_partner"));
        zeb->ZebStateTransition(Symbol(ZEB_STATE_WAIT));
        // Set after the transition, which resets the time to 0.
        zeb->m_TimeInState = c.timeInState;
        zeb->ZebUpdateWait(0);
        EXPECT_EQ(zeb->m_EndedActions, c.fails ? 1 : 0) << c.action << " " << c.timeInState;
        // The persons of this case go away with the iteration, and GetZeb returns the first match.
        // Without clearing, the next case would look at the old partner instead of its own.
        m_Scene.m_Zebs.clear();
    }
}

TEST_F(PhaseMachine, ASupportActionEndsWithItsPartnersSyncPhase)
{
    serialization::Object support = AddAction("ACTION_TEST_SUPPORT", {"PHASE_SUPPORTANIM", "PHASE_TALK"});
    m_Data.SetActionFlags(support, {"SupportAction"});
    AddAction("ACTION_TEST_LEAD", {"PHASE_SYNC", "PHASE_TALK"});
    Load();
    qf::Ref<TestZeb> lead = MakeZeb("zeb_lead");
    qf::Ref<TestZeb> helper = MakeZeb("zeb_helper");
    ActionData& leadData = Start(*lead, "ACTION_TEST_LEAD", 0);
    ActionData& helperData = Start(*helper, "ACTION_TEST_SUPPORT", 0, lead.get());
    // Only the helper is updated. It finds its partner in PHASE_SYNC and ends both phases, so both
    // indices go from 0 to 1 although the lead was never touched by the test.
    helper->ZebUpdateWait(16);
    EXPECT_EQ(helperData.m_PhaseIndex, 1);
    EXPECT_EQ(leadData.m_PhaseIndex, 1);
}

TEST_F(PhaseMachine, TheIdleAnimationFollowsThePostureAndItsSide)
{
    // The column "right" applies while the left side flag is off. Just lying in bed and bathing
    // have an animation for each side; the other postures repeat one name to show that the flag
    // changes nothing for them.
    struct Case {
        SymbolConstant posture;
        SymbolConstant right;
        SymbolConstant left;
    };
    const Case cases[] = {
        {POSTURE_LYING_BED, ANIM_LIE_IDLE_RIGHTSIDE, ANIM_LIE_IDLE_LEFTSIDE},
        {POSTURE_BATH, ANIM_BATH_LOOP, ANIM_BATH_LEFT_LOOP},
        {POSTURE_LYING_COUCH, ANIM_SLEEPCOUCH_IDLE, ANIM_SLEEPCOUCH_IDLE},
        {POSTURE_RELAXING, ANIM_RELAX_COUCH_IDLE, ANIM_RELAX_COUCH_IDLE},
        {POSTURE_SITTING_BED, ANIM_SIT_BED_IDLE, ANIM_SIT_BED_IDLE},
        {POSTURE_SITTING_CHAIR, ANIM_SIT_CHAIR_IDLE, ANIM_SIT_CHAIR_IDLE},
        {POSTURE_SITTING_TOILET, ANIM_SIT_CHAIR_IDLE, ANIM_SIT_CHAIR_IDLE},
        {POSTURE_CROUCHING, ANIM_CROUCH_WORKING, ANIM_CROUCH_WORKING},
        {POSTURE_SHOWER, ANIM_SHOWER_IDLE, ANIM_SHOWER_IDLE},
        {POSTURE_LYING_FLOOR, ANIM_IDLE_LYING, ANIM_IDLE_LYING},
        {POSTURE_SITTING_FLOOR, ANIM_IDLE_SITTING, ANIM_IDLE_SITTING},
        {POSTURE_NAKED, ANIM_IDLE, ANIM_IDLE},
        {POSTURE_STANDING, ANIM_IDLE, ANIM_IDLE},
    };
    for (const Case& c : cases) {
        for (const bool left : {false, true}) {
            qf::Ref<TestZeb> zeb = MakeZeb("zeb_idle");
            zeb->m_Posture = Symbol(c.posture);
            zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, left);
            zeb->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
            EXPECT_EQ(zeb->m_CurrentAnim, Symbol(left ? c.left : c.right)) << Symbol(c.posture).c_str() << left;
            EXPECT_TRUE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
        }
    }
    // A person other than the player's hands control to someone not busy.
    EXPECT_GT(m_Scene.m_MakePlayerCalls, 0);
    // So far the scene had no player, so every idling person counted as someone else. The same
    // transition made by the player itself must leave the call count unchanged.
    qf::Ref<TestZeb> player = MakeZeb("zeb_player");
    m_Scene.m_Player = player.get();
    const int before = m_Scene.m_MakePlayerCalls;
    player->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    EXPECT_EQ(m_Scene.m_MakePlayerCalls, before);
    // The scene outlives the person held here, so the pointer is taken back.
    m_Scene.m_Player = nullptr;
}

TEST_F(PhaseMachine, StatesAreLeftAndEnteredThroughTheTransition)
{
    serialization::Object pet = AddAction("ACTION_DOG_DIGUPTREASURE", {"PHASE_WAIT"});
    PhaseOf(pet, 0).Set("anim", "ANIM_DIG");
    AddAction("ACTION_TEST_LISTEN", {"PHASE_LISTEN"});
    Load();

    // Hiding sets the hidden flag and leaving clears it; removal hides at
    // once without it and tells an active person's scene.
    for (const bool active : {false, true}) {
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_hide");
        if (active)
            zeb->Activate(MapObject::Point3(16.0f, 0.0f, 16.0f), 0, nullptr);
        zeb->ZebStateTransition(Symbol(ZEB_STATE_HIDE));
        EXPECT_TRUE(zeb->IsHidden());
        zeb->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        EXPECT_FALSE(zeb->IsHidden());
        m_Scene.m_Removed.clear();
        // The person ends up in the hide state, not in the remove state, and without the hidden
        // flag. Only the active person is reported to the scene, hence the list is cleared first
        // and holds one entry or none.
        zeb->ZebStateTransition(Symbol(ZEB_STATE_REMOVE));
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_HIDE));
        EXPECT_FALSE(zeb->IsHidden());
        EXPECT_EQ(m_Scene.m_Removed.size(), active ? 1u : 0u);
        zeb->Deactivate();
    }

    // Every transition resets the time in the state and the loop flag.
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_states");
    // Old values that the transition has to replace: the time goes to 0, and the seasick state
    // turns the loop flag on again. The bartender state then leaves it off, although the state
    // before had set it.
    zeb->m_TimeInState = 5000;
    zeb->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    zeb->ZebStateTransition(Symbol(ZEB_STATE_SEASICK));
    EXPECT_EQ(zeb->m_TimeInState, 0);
    EXPECT_TRUE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
    zeb->ZebStateTransition(Symbol(ZEB_STATE_BARTENDER));
    EXPECT_FALSE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
    EXPECT_EQ(zeb->m_CurrentAnim, Symbol(ANIM_IDLE));

    // Walking shows the walk-to marker.
    zeb->ZebStateTransition(Symbol(ZEB_STATE_WALKING));
    EXPECT_TRUE(zeb->m_WalkMarker);

    // Leaving a facing animation turns the person to its facing.
    zeb->SetFacing(1);
    // The facing was set before; the angle is checked only after the second transition, since it
    // is on leaving this state that the person turns.
    zeb->ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
    zeb->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    EXPECT_EQ(zeb->GetFacingAngle(), float(Facing::FacingToRotation(1)));

    // A pet's wait shows its action icon, with the phase's animation, until
    // it leaves the wait.
    Start(*zeb, "ACTION_DOG_DIGUPTREASURE", 0);
    zeb->ZebStateTransition(Symbol(ZEB_STATE_WAIT));
    EXPECT_EQ(zeb->m_CurrentAnim, Symbol("ANIM_DIG"));
    zeb->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    // One icon added and one removed, in that order. The log covers the whole test, so this also
    // shows that none of the earlier states touched the icons.
    EXPECT_EQ(m_Icons->m_Log, (std::vector<std::string>{"pet:ACTION_DOG_DIGUPTREASURE", "pet-removed"}));

    // Listening sits or stands.
    for (const SymbolConstant posture : {POSTURE_STANDING, POSTURE_SITTING_CHAIR}) {
        qf::Ref<TestZeb> listener = MakeZeb("zeb_listener");
        // Must be set before the transition, which picks the animation by the posture.
        listener->m_Posture = Symbol(posture);
        Start(*listener, "ACTION_TEST_LISTEN", 0);
        listener->ZebStateTransition(Symbol(ZEB_STATE_LISTEN));
        // What was asked: the animation selection then plays a variation.
        ASSERT_FALSE(listener->m_Anims.empty());
        EXPECT_EQ(listener->m_Anims.back(), Symbol(posture == POSTURE_STANDING ? ANIM_LISTEN : ANIM_SEATED_LISTEN));
    }
}

TEST_F(PhaseMachine, LeavingAPostureChangeStandingReleasesThePostureObject)
{
    struct Case {
        const char* type;
        SymbolConstant posture;
        bool released;
    };
    const Case cases[] = {
        {"OBJECT_ADULT", POSTURE_STANDING, true},
        {"OBJECT_ADULT", POSTURE_SITTING_CHAIR, false},
        {"OBJECT_INFANT", POSTURE_STANDING, false},
    };
    for (const Case& c : cases) {
        qf::Ref<MapObject> chair = new MapObject(Symbol("OBJECT_CHAIR"), Symbol("chair_1"));
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_posture", c.type);
        // The posture and the lock are set only after entering this state, as what is tested
        // happens on leaving it.
        zeb->ZebStateTransition(Symbol(ZEB_STATE_CHANGEPOSTURE));
        zeb->m_Posture = Symbol(c.posture);
        zeb->m_PostureLock = OccupiedLock{zeb.get(), chair.get(), 0, true};
        zeb->ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        // Just the adult who ends up standing lets go of the chair. A seated adult still uses it,
        // and an infant keeps it even when standing.
        EXPECT_EQ(zeb->m_PostureLock.m_Valid, !c.released) << c.type << Symbol(c.posture).c_str();
    }
}

TEST_F(PhaseMachine, EndingAWalkFacesTheTargetAndIdles)
{
    AddAction("ACTION_TEST_WALKEND", {"PHASE_WALK", "PHASE_TALK"});
    serialization::Object feedback = AddAction("ACTION_SLAP", {"PHASE_SINGLEANIM"});
    feedback.Set("icongroupid", "ICONGROUP_TEST");
    Load();
    qf::Ref<MapObject> sofa = new MapObject(Symbol("OBJECT_SOFA"), Symbol("sofa_1"));
    sofa->SetRuntimeFlag(ZebObject::kRuntimeFlagTargetHighlight);
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_walkend");
    Start(*zeb, "ACTION_TEST_WALKEND", 0, sofa.get());
    zeb->ZebStateTransition(Symbol(ZEB_STATE_WALKING));
    // The end of the walk stops the marker, clears the target's highlight and puts the person into
    // the idle state. PHASE_TALK has begun by then, but the script changes no state, so what is
    // read below is what the walk's clean-up left.
    zeb->EndZebPhase();
    EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
    EXPECT_FALSE(zeb->m_WalkMarker);
    EXPECT_FALSE(sofa->GetRuntimeFlag(ZebObject::kRuntimeFlagTargetHighlight));

    // A feedback with a person partner shows the action's bubble and makes
    // the partner react.
    qf::Ref<TestZeb> partner = MakeZeb("zeb_slapped");
    qf::Ref<TestZeb> slapper = MakeZeb("zeb_slapper");
    Start(*slapper, "ACTION_SLAP", 0, partner.get());
    // Set after Start and before the transition, which plays it on the person.
    slapper->m_FeedbackAnim = Symbol("ANIM_SLAP");
    slapper->ZebStateTransition(Symbol(ZEB_STATE_FEEDBACK));
    // The partner was given no action by the test; its animation comes solely from the slapper's
    // transition.
    EXPECT_EQ(partner->m_CurrentAnim, Symbol(ANIM_GETSLAPPED));
    EXPECT_EQ(slapper->m_CurrentAnim, Symbol("ANIM_SLAP"));
    EXPECT_EQ(m_Icons->m_Log, std::vector<std::string>{"speech-action:ACTION_SLAP"});
}

TEST_F(PhaseMachine, EndingAPhaseRunsTheCleanUpOfItsKind)
{
    AddAction("ACTION_TEST_CLEANUP_WASH", {"PHASE_WASH", "PHASE_TALK"});
    AddAction("ACTION_TEST_CLEANUP_RANDOM", {"PHASE_RANDOMANIM", "PHASE_TALK"});
    AddAction("ACTION_TEST_CLEANUP_STATE", {"PHASE_CHANGESTATE", "PHASE_TALK"});
    Load();
    // The events depend on the target: a wash at a shower completes two, while one at a basin or
    // without a target completes none. The last column tells whether the clean-up returns the
    // person to the idle state.
    struct Case {
        const char* action;
        const char* targetType;  // null: no target
        std::vector<Symbol> events;
        bool idles;
    };
    const Case cases[] = {
        {"ACTION_TEST_CLEANUP_WASH", "OBJECT_ABSTRACT_SHOWER", {Symbol(EVENT_SHOWER), Symbol(GOAL_TUTE_HAVE_SHOWER)}, false},
        {"ACTION_TEST_CLEANUP_WASH", "OBJECT_ABSTRACT_BASIN", {}, false},
        {"ACTION_TEST_CLEANUP_WASH", nullptr, {}, false},
        {"ACTION_TEST_CLEANUP_RANDOM", nullptr, {}, true},
        {"ACTION_TEST_CLEANUP_STATE", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        m_Scene.m_Events.clear();
        qf::Ref<MapObject> target =
            c.targetType ? new MapObject(Symbol(c.targetType), Symbol("target_1")) : nullptr;
        qf::Ref<TestZeb> zeb = MakeZeb("zeb_cleanup");
        ActionData& data = Start(*zeb, c.action, 0, target.get());
        // A leftover value that the clean-up of a random animation must set back to 0. It is not
        // checked for the other kinds.
        data.m_ArgIndex = 3;
        // A state other than idle, so that a clean-up that idles can be told from one that leaves
        // the state alone.
        zeb->ZebStateTransition(Symbol(ZEB_STATE_FEEDBACK));
        zeb->EndZebPhase();
        EXPECT_EQ(m_Scene.m_Events, c.events) << c.action << (c.targetType ? c.targetType : "");
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(c.idles ? ZEB_STATE_IDLE : ZEB_STATE_FEEDBACK)) << c.action;
        if (std::string(c.action) == "ACTION_TEST_CLEANUP_RANDOM") {
            EXPECT_EQ(data.m_ArgIndex, 0);
        }
        EXPECT_EQ(data.m_PhaseIndex, 1) << c.action;
    }
}

TEST_F(PhaseMachine, ALearningActionShowsItsCareerPanelFromItsSecondPhase)
{
    serialization::Object learning = AddAction("ACTION_TEST_LEARN", {"PHASE_TALK", "PHASE_SINGLEANIM"});
    // The same name as the career in the record built below.
    learning.Set("learning", "CAREER_TEST");
    AddAction("ACTION_TEST_PLAIN", {"PHASE_TALK", "PHASE_SINGLEANIM"});
    Load();
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zebObject = database->CreateObject();
    zebObject.Set("zebid", Symbol("zeb_learner"));
    serialization::Object career = database->CreateObject();
    career.Set("career", Symbol("CAREER_TEST"));
    zebObject.Set("career", career);
    auto record = std::make_shared<ZebRecord>(nullptr, database, zebObject);

    struct Case {
        const char* action;
        std::vector<Symbol> tutorials;
    };
    for (const Case& c : {Case{"ACTION_TEST_LEARN", {Symbol(TUTE_CAREER_PANEL)}}, Case{"ACTION_TEST_PLAIN", {}}}) {
        m_Hud->m_Tutorials.clear();
        // Made directly and not by MakeZeb, because this person needs a record with a career. It
        // is therefore not entered in the scene and cannot be found by id.
        qf::Ref<TestZeb> zeb = new TestZeb(&m_Scene, record);
        Start(*zeb, c.action, 0);
        EXPECT_TRUE(m_Hud->m_Tutorials.empty()) << "never on the first phase: " << c.action;
        // Starting at index 0 shows no panel. The phase is given a length and ended, which begins
        // index 1, and there the learning action asks for the panel once while the plain one asks
        // for nothing.
        zeb->m_PhaseLength = 1000;
        zeb->EndZebPhase();
        EXPECT_EQ(m_Hud->m_Tutorials, c.tutorials) << c.action;
    }
}

TEST_F(PhaseMachine, AnEndingLoopReleasesAPartnerWaitingInItsSupportAction)
{
    serialization::Object support = AddAction("ACTION_TEST_HELP", {"PHASE_SUPPORTANIM", "PHASE_TALK"});
    m_Data.SetActionFlags(support, {"SupportAction"});
    AddAction("ACTION_TEST_LOOPING", {"PHASE_LOOPANIM", "PHASE_TALK"});
    Load();
    // A timer of 0 or below means the loop is over, so the helper is moved from index 0 to 1. With
    // 1000 left the helper stays at 0, even though the lead's own phase is ended.
    struct Case {
        int64_t loopTimer;
        int helperIndex;
    };
    // A loop still running keeps its partner.
    for (const Case& c : {Case{0, 1}, Case{-1, 1}, Case{1000, 0}}) {
        qf::Ref<TestZeb> helper = MakeZeb("zeb_support_helper");
        qf::Ref<TestZeb> lead = MakeZeb("zeb_support_lead");
        ActionData& helperData = Start(*helper, "ACTION_TEST_HELP", 0);
        Start(*lead, "ACTION_TEST_LOOPING", 0, helper.get());
        // Set after Start, so that beginning the phase cannot replace it.
        lead->m_PhaseLoopTimer = c.loopTimer;
        lead->EndZebPhase();
        EXPECT_EQ(helperData.m_PhaseIndex, c.helperIndex) << c.loopTimer;
    }
}

TEST_F(PhaseMachine, DismissingAPhasesMessageBoxDisablesItsTutorialAndEndsThePhase)
{
    AddAction("ACTION_TEST_MSGBOX", {"PHASE_MSGBOX", "PHASE_TALK"});
    Load();
    qf::Ref<TestZeb> zeb = MakeZeb("zeb_msgbox");
    ActionData& data = Start(*zeb, "ACTION_TEST_MSGBOX", 0);
    // Called directly, in place of a player closing the box. The id is noted in the save, so the
    // tutorial stays disabled beyond this person, and the phase ends, which moves the index to 1.
    zeb->OnPhaseMsgBoxDismissed(Symbol("TUTE_TEST_MESSAGE"));
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("TUTE_TEST_MESSAGE")));
    EXPECT_EQ(data.m_PhaseIndex, 1);
}

} // namespace
} // namespace qf::app
