// The person's action queue: what each call leaves in the queue, which
// entries have begun and ended, and the interrupt and cancel paths.
#include "people/live/ActionQueueTestSupport.h"

#include "TestAppEngine.h"
#include "game/Time.h"
#include "people/live/ZebLoopAnimations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace qf::app {
namespace {

using test::QueueZeb;

// Drives one person's action queue through single calls and compares what is left: the ids in
// order, which entries have begun, the log of ended actions and the runtime flags. The fixture
// fills a factory with small made-up actions and puts it in the global ActionFactory slot, where
// Prime looks ids up. Tests usually make a person with MakeZeb, lay out a queue with Prime, make
// the call and read the result through Ids, Begun and the fields of QueueZeb. The installed phase
// set-up does nothing, so a begun phase waits until the test ends or interrupts it. TearDown gives
// the global state back, since the factory and scene belong to the fixture.
class ActionQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These carry no flags and no phase list of their own. An action added that way still has
        // a PHASE_ANIM at index 0, which is why ACTION_IDLE later shows up as "ACTION_IDLE
        // PHASE_ANIM 0".
        for (const char* id : {"ACTION_LONG", "ACTION_OTHER", "ACTION_THIRD", "ACTION_BEEXTINGUISHED",
                               "ACTION_FAIL", "ACTION_CELEBRATION", "ACTION_DOG_PUTDOWN"})
            m_Actions.Add(id, {});
        m_Actions.Add("ACTION_IDLE", {"Idle"});
        m_Actions.Add("ACTION_WALKTO", {}, {"PHASE_WALK"});
        m_Actions.Add("ACTION_HIDDEN", {"HiddenAction"});
        m_Actions.Add("ACTION_SHELL", {"ShellAction"}, {"PHASE_ANIM", "PHASE_ANIM"});
        m_Actions.Add("ACTION_TRIGGERED", {}).Set("eventTrigger", "EVENT_TEST_QUEUED");
        m_Actions.Add("ACTION_CHAT", {"Zeb"});
        m_Actions.Add("ACTION_CHAT_QUIET", {"Zeb", "NoResponse"});
        // Two kinds of phase under one soft flag let the interrupt table start the same action at
        // index 0, the animation, or at index 1, the walk, and get different results.
        m_Actions.Add("ACTION_SOFT", {"SoftInterupt"}, {"PHASE_ANIM", "PHASE_WALK"});
        // An interrupt in a loop animation only asks the loop to end, so the
        // interrupted flag stays to be seen on people who run one.
        m_Actions.Add("ACTION_LOOPING", {}, {"PHASE_LOOPANIM"});
        m_Actions.Add("ACTION_IDLE_LOOPING", {"Idle"}, {"PHASE_LOOPANIM"});
        m_Actions.Add("ACTION_FEEDINFANT", {}, {"PHASE_SYNC"});
        m_Actions.Add("ACTION_INFANTFEEDING", {}, {"PHASE_LOOPANIM"});
        m_Actions.Add("ACTION_TWO_STEPS", {}, {"PHASE_ANIM", "PHASE_ANIM"});
        m_Actions.Add("ACTION_MOPUP", {});
        // Only the first phase's extra data is changed here, so ACTION_STEADY differs from a plain
        // action in nothing but that its phase refuses interrupts.
        test::QueueActions::Phase(m_Actions.Add("ACTION_STEADY", {}), 0)
            .GetOrCreateObject("phase_extra")
            .Set("interruptable", false);
        ASSERT_TRUE(m_Factory.ApplyDatabase(m_Actions.Get()));
        // The earlier instance has to be read before the slot is overwritten, or TearDown would
        // have nothing to put back.
        m_Previous = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Factory;
        m_Engine.SetSceneGame(&m_Scene);
        // The queue's own behaviour: every phase keeps running until a test
        // ends it, whatever its kind's set-up would do.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    void TearDown() override
    {
        // m_Factory dies with the fixture, so the global pointer must stop naming it before the
        // next test runs.
        ActionFactory::m_Instance = m_Previous;
        // The tap test fixes the clock; without this, later tests would go on reading its last
        // time.
        Time::Get().ClearFixedNowUTC();
        // A test may have installed a callback that captures its own locals by reference, as the
        // phase test does. Those locals are gone by now, so the callback must not stay installed.
        ZebObject::InstallPhaseSetup(nullptr);
    }

    // The reference is taken before Init runs, because Init already works the queue: a person
    // fresh from here has a begun idle action, which the first command then ends as "ACTION_IDLE
    // early".
    qf::Ref<QueueZeb> MakeZeb(const char* id, const char* type = "OBJECT_ADULT")
    {
        qf::Ref<QueueZeb> zeb = new QueueZeb(&m_Scene, nullptr);
        zeb->Init(Symbol(id), Symbol(type));
        return zeb;
    }

    // The queue as entries made here, the first begun.
    static void Prime(QueueZeb& zeb, std::initializer_list<const char*> ids)
    {
        // Prime starts from an empty queue but does not reset everything: m_MarkerHidden keeps
        // counting over several Primes of the same person, so a second check in one test expects
        // the running total.
        zeb.ClearActionQueue();
        // Entries are pushed straight into the queue to get round the rules of QueueZebAction,
        // which would replace a waiting command or end an idle action instead of keeping the list
        // as written.
        for (const char* id : ids)
            zeb.m_ActionQueue.push_back(std::make_shared<ActionData>(ActionFactory::m_Instance->GetAction(Symbol(id))));
        // This begins the front entry; the others stay waiting. Whatever BeginZebAction does by
        // itself happens here too, such as a dog putting down what it carries.
        zeb.BeginZebAction();
        // The logs are emptied last because the steps above write to them: ClearActionQueue raises
        // m_QueueChanged, and a test must see only what its own call did.
        zeb.m_Ended.clear();
        zeb.m_QueueChanged = false;
    }

    // Gives the ids from front to back, so the first one is the current action and the rest are
    // waiting.
    static std::vector<std::string> Ids(const ZebObject& zeb)
    {
        std::vector<std::string> ids;
        for (const auto& entry : zeb.GetActionQueue())
            ids.push_back(entry->GetActionID().c_str());
        return ids;
    }
    // Runs in the same order as Ids, so position i in both lists speaks of the same entry. An
    // empty queue gives an empty list.
    static std::vector<bool> Begun(const ZebObject& zeb)
    {
        std::vector<bool> begun;
        for (const auto& entry : zeb.GetActionQueue())
            begun.push_back(entry->m_AlreadyBegun);
        return begun;
    }

    test::QueueActions m_Actions;
    ActionFactory m_Factory;
    // Holds what the global slot contained before SetUp, for TearDown to restore.
    ActionFactory* m_Previous = nullptr;
    TestAppEngine m_Engine;
    test::QueueTestScene m_Scene;
};

TEST_F(ActionQueueTest, EachCallLeavesTheQueueItsPartSays)
{
    using Call = std::function<void(QueueZeb&)>;
    // The helpers turn an id into a call that the table can store. The lambda keeps the bare
    // pointer, which is good for string literals but not for a temporary string.
    const auto queue = [](const char* id) {
        return Call([id](QueueZeb& zeb) { zeb.QueueZebAction(Symbol(id), nullptr, Tile::NotSet, Symbol(), -1); });
    };
    const auto atFront = [](const char* id) {
        return Call([id](QueueZeb& zeb) { zeb.QueueZebActionAtFront(Symbol(id), nullptr, Tile::NotSet, Symbol(), -1); });
    };
    const auto interruptWith = [](const char* id) {
        return Call([id](QueueZeb& zeb) { zeb.InterruptWithAction(Symbol(id), nullptr, Tile::NotSet, Symbol(), -1); });
    };
    // Ends the current action in the regular way, so the log shows its id without the "early" that
    // marks an action cut short.
    const Call end = [](QueueZeb& zeb) { zeb.EndZebAction(); };
    // One row is a starting queue, one call and the full result. The begun list has one flag for
    // each id in the after list, and ended lists the actions in the order they ended.
    struct Case {
        const char* name;
        // An initializer_list does not own its items. They live as long as the cases array here,
        // so a row must be used in place and not copied out to outlive the table.
        std::initializer_list<const char*> before;
        Call call;
        std::vector<std::string> after;
        std::vector<bool> begun;
        std::vector<std::string> ended;
        // In these rows the flag goes up when entries are removed without being ended: replaced,
        // cancelled, removed by index or cleared. Ending an action leaves it down, and so does an
        // at-front call that drops the idle action.
        bool queueChanged;
    };
    // Two rows show how close the calls are. On a begun idle action, queueing ACTION_LONG logs
    // "ACTION_IDLE early", while putting it at the front logs nothing, yet both leave ACTION_LONG
    // begun. With ACTION_LONG and ACTION_OTHER in place, queueing ACTION_THIRD replaces
    // ACTION_OTHER, at the front it slips in between, and interrupting puts it first with
    // ACTION_LONG still marked as begun.
    const Case cases[] = {
        {"a command ends the idle action at once", {"ACTION_IDLE"}, queue("ACTION_LONG"), {"ACTION_LONG"}, {true},
         {"ACTION_IDLE early"}, false},
        {"an idle command waits", {"ACTION_LONG"}, queue("ACTION_IDLE"), {"ACTION_LONG", "ACTION_IDLE"},
         {true, false}, {}, false},
        {"a command waits behind a long action", {"ACTION_LONG"}, queue("ACTION_OTHER"),
         {"ACTION_LONG", "ACTION_OTHER"}, {true, false}, {}, false},
        {"a second command replaces the waiting one", {"ACTION_LONG", "ACTION_OTHER"}, queue("ACTION_THIRD"),
         {"ACTION_LONG", "ACTION_THIRD"}, {true, false}, {}, true},
        {"extinguishing empties the queue without ending anything", {"ACTION_LONG", "ACTION_OTHER"},
         queue("ACTION_BEEXTINGUISHED"), {"ACTION_BEEXTINGUISHED"}, {false}, {}, true},
        {"at the front goes before the waiting one", {"ACTION_LONG", "ACTION_OTHER"}, atFront("ACTION_THIRD"),
         {"ACTION_LONG", "ACTION_THIRD", "ACTION_OTHER"}, {true, false, false}, {}, false},
        {"at the front of one waits behind it", {"ACTION_LONG"}, atFront("ACTION_THIRD"),
         {"ACTION_LONG", "ACTION_THIRD"}, {true, false}, {}, false},
        {"at the front drops an idle action unended", {"ACTION_IDLE"}, atFront("ACTION_LONG"), {"ACTION_LONG"},
         {true}, {}, false},
        {"an interrupting action begins before the current one", {"ACTION_LONG", "ACTION_OTHER"},
         interruptWith("ACTION_THIRD"), {"ACTION_THIRD", "ACTION_LONG", "ACTION_OTHER"}, {true, true, false}, {},
         false},
        {"ending the last action leaves the idle action", {"ACTION_LONG"}, end, {"ACTION_IDLE"}, {true},
         {"ACTION_LONG"}, false},
        {"ending begins the waiting action", {"ACTION_LONG", "ACTION_OTHER"}, end, {"ACTION_OTHER"}, {true},
         {"ACTION_LONG"}, false},
        {"an undefined command changes nothing", {"ACTION_LONG", "ACTION_OTHER"}, queue("ACTION_UNDEFINED"),
         {"ACTION_LONG", "ACTION_OTHER"}, {true, false}, {}, false},
        {"an undefined action at the front changes nothing", {"ACTION_IDLE"}, atFront("ACTION_UNDEFINED"),
         {"ACTION_IDLE"}, {true}, {}, false},
        {"an undefined interrupting action changes nothing", {"ACTION_LONG"}, interruptWith("ACTION_UNDEFINED"),
         {"ACTION_LONG"}, {true}, {}, false},
        {"cancelling keeps only the current action", {"ACTION_LONG", "ACTION_OTHER"},
         [](QueueZeb& zeb) { zeb.CancelQueuedActions(); }, {"ACTION_LONG"}, {true}, {}, true},
        {"an index outside the queue removes nothing", {"ACTION_LONG", "ACTION_OTHER"},
         [](QueueZeb& zeb) { zeb.RemoveQueuedAction(2); }, {"ACTION_LONG", "ACTION_OTHER"}, {true, false}, {},
         false},
        {"removing the current entry begins nothing", {"ACTION_LONG", "ACTION_OTHER"},
         [](QueueZeb& zeb) { zeb.RemoveQueuedAction(0); }, {"ACTION_OTHER"}, {false}, {}, true},
        {"clearing ends nothing", {"ACTION_LONG", "ACTION_OTHER"}, [](QueueZeb& zeb) { zeb.ClearActionQueue(); },
         {}, {}, {}, true},
        {"a failed next action ends at once", {"ACTION_LONG", "ACTION_OTHER"},
         [](QueueZeb& zeb) {
             // ACTION_LONG has begun before the flag is set, so the flag hits the action begun
             // next. Ending ACTION_LONG begins ACTION_OTHER, which fails at once and is logged as
             // "ACTION_OTHER early", and the idle action follows.
             zeb.SetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction, true);
             zeb.EndZebAction();
         },
         {"ACTION_IDLE"}, {true}, {"ACTION_LONG", "ACTION_OTHER early"}, false},
    };
    // One person serves all rows, so anything Prime does not reset carries over from one row to
    // the next.
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_queue");
    for (const Case& c : cases) {
        Prime(*zeb, c.before);
        c.call(*zeb);
        EXPECT_EQ(Ids(*zeb), c.after) << c.name;
        EXPECT_EQ(Begun(*zeb), c.begun) << c.name;
        EXPECT_EQ(zeb->m_Ended, c.ended) << c.name;
        EXPECT_EQ(zeb->m_QueueChanged, c.queueChanged) << c.name;
        // A fail flag left standing could fail the first action the next Prime begins, so it has
        // to be used up within the row that set it.
        EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagFailNextAction)) << c.name;
    }
}

// Follows an action with two phases from start to end: the index goes from 0 to 1, and ending
// phase 1 ends the action itself and begins the idle action in the same call.
TEST_F(ActionQueueTest, AQueuedActionRunsItsPhasesAndEndingTheLastLeavesTheIdleAction)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_phases");
    std::vector<std::string> begun;
    // Replaces the fixture's empty set-up with one that records phases. It is installed after
    // MakeZeb, so the idle phase begun by Init is not in the list, and it ends nothing, so each
    // phase still waits for EndZebPhase.
    ZebObject::InstallPhaseSetup([&begun](ZebObject& person, const Phase& phase) {
        begun.push_back(std::string(person.GetZebActionID().c_str()) + " " + phase.GetID().c_str() + " " +
                        std::to_string(person.GetCurrentActionData()->m_PhaseIndex));
    });
    zeb->QueueZebAction(Symbol("ACTION_TWO_STEPS"), nullptr, Tile::NotSet, Symbol(), -1);
    EXPECT_EQ(begun, (std::vector<std::string>{"ACTION_TWO_STEPS PHASE_ANIM 0"})) << "begun in the same call";
    zeb->EndZebPhase();
    EXPECT_EQ(begun.back(), "ACTION_TWO_STEPS PHASE_ANIM 1");
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_TWO_STEPS"}));
    zeb->EndZebPhase();
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_IDLE"}));
    EXPECT_EQ(begun.back(), "ACTION_IDLE PHASE_ANIM 0");
    // The two entries show both ways to end: the idle action from Init was cut short by the
    // command, while ACTION_TWO_STEPS ran out of phases and is logged without "early".
    EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{"ACTION_IDLE early", "ACTION_TWO_STEPS"}));
}

TEST_F(ActionQueueTest, APersonThatNobodyHoldsYetOutlivesItsQueueCalls)
{
    // A fake that makes itself ready in its constructor runs its queue
    // before any reference holds it.
    QueueZeb* person = new QueueZeb(&m_Scene, nullptr);
    // A weak reference watches the person without keeping it alive. If a queue call took the only
    // reference and let it go again, the person would be destroyed and the weak reference would
    // stop giving the pointer.
    const qf::WeakRef<QueueZeb> alive(person);
    person->Init(Symbol("zeb_unheld"), Symbol("OBJECT_ADULT"));
    // The order matters to the expected log. The command ends the idle action left by Init,
    // Interrupt fails ACTION_LONG and brings the idle action back, and the immediate interrupt
    // then ends that one.
    const std::function<void(QueueZeb&)> calls[] = {
        [](QueueZeb& zeb) { zeb.QueueZebAction(Symbol("ACTION_LONG"), nullptr, Tile::NotSet, Symbol(), -1); },
        [](QueueZeb& zeb) { zeb.Interrupt(); },
        [](QueueZeb& zeb) { zeb.ActuallyInterruptImmediately(0); },
    };
    for (const auto& call : calls) {
        call(*person);
        // A fatal check is needed, since the next round and the lines after the loop would
        // otherwise use a destroyed person.
        ASSERT_EQ(alive.Get(), person);
    }
    EXPECT_EQ(person->m_Ended,
              (std::vector<std::string>{"ACTION_IDLE early", "ACTION_LONG early", "ACTION_IDLE early"}));
    // Takes ownership at the very end, so that the person is released when the test leaves its
    // scope.
    const qf::Ref<QueueZeb> owner(person);
}

// Covers the two places a walk can be when a command comes in: current, where it stays in front
// until it stops itself, and waiting, where it is replaced on the spot. The marker is hidden in
// both.
TEST_F(ActionQueueTest, ANewCommandAbandonsAWalkAndHidesItsMarker)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_walk");
    Prime(*zeb, {"ACTION_WALKTO"});
    zeb->QueueZebAction(Symbol("ACTION_LONG"), nullptr, Tile::NotSet, Symbol(), -1);
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_WALKTO", "ACTION_LONG"}));
    EXPECT_TRUE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted)) << "the walk stops itself on the flag";
    EXPECT_EQ(zeb->m_MarkerHidden, 1);

    // Behind a hidden action the waiting walk's marker goes when it is replaced.
    Prime(*zeb, {"ACTION_HIDDEN", "ACTION_WALKTO"});
    zeb->QueueZebAction(Symbol("ACTION_LONG"), nullptr, Tile::NotSet, Symbol(), -1);
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_HIDDEN", "ACTION_LONG"}));
    // The count is 2 because it still includes the first half of the test; this replacement added
    // one.
    EXPECT_EQ(zeb->m_MarkerHidden, 2);
}

TEST_F(ActionQueueTest, AQueueEventIsCompletedForThePerson)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_event");
    Prime(*zeb, {"ACTION_LONG"});
    // Drops what making and priming the person sent to the scene, so the list compared below holds
    // the calls of this one command.
    m_Scene.ClearRecords();
    // ACTION_TRIGGERED has to wait behind ACTION_LONG, so the event is completed when the action
    // is queued and not when it begins.
    zeb->QueueZebAction(Symbol("ACTION_TRIGGERED"), nullptr, Tile::NotSet, Symbol(), -1);
    EXPECT_EQ(m_Scene.m_Calls, (std::vector<std::string>{"complete EVENT_TEST_QUEUED"}));
}

// A shell is an action set aside while others run. The first EndZebAction ends the inner action
// and brings the shell back, the second ends the shell, and then both the stored pointer and its
// elapsed time are gone.
TEST_F(ActionQueueTest, EndingAnInnerActionPutsTheShellBackAndEndingTheShellForgetsIt)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_shell");
    Prime(*zeb, {"ACTION_SHELL"});
    zeb->BeginShellAction();
    // This copy of the shared pointer serves the later check that the very same entry comes back,
    // with its progress, and not a new one made from the same action.
    const std::shared_ptr<ActionData> shell = zeb->GetShellAction();
    ASSERT_TRUE(shell);
    // The shell waits outside the queue while an inner action runs.
    Prime(*zeb, {"ACTION_LONG"});
    // The length of the inner action is added to the shell's elapsed time, here 0 + 700 = 700. The
    // phase result of 2 belongs to the inner action and must be back at 0 when the shell goes on.
    zeb->m_ActionLength = 700;
    zeb->m_AbstractPhaseResult = 2;
    zeb->EndZebAction();
    ASSERT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_SHELL"}));
    EXPECT_EQ(zeb->GetActionQueue().front(), shell);
    EXPECT_EQ(zeb->m_ShellElapsedTime, 700);
    EXPECT_EQ(zeb->m_AbstractPhaseResult, 0);
    // Putting the shell back does not count as a change of the queue.
    EXPECT_FALSE(zeb->m_QueueChanged);

    // The shell is now the current action, so this ends it whole, although it has two phases, and
    // the idle action takes over.
    zeb->EndZebAction();
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_IDLE"}));
    EXPECT_FALSE(zeb->GetShellAction());
    EXPECT_EQ(zeb->m_ShellElapsedTime, 0);
}

// With the abstract update on, EndZebAction neither removes the entry nor begins the next one. It
// marks the entry as finished by its index and leaves the rest to the code that runs the update.
TEST_F(ActionQueueTest, DuringACatchUpTheEndedEntryStaysPastItsLastPhase)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_abstract");
    Prime(*zeb, {"ACTION_SHELL", "ACTION_OTHER"});
    // Switched on after Prime, so that ACTION_SHELL has begun in the normal way.
    zeb->SetAbstractUpdate(true);
    zeb->EndZebAction();
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_SHELL", "ACTION_OTHER"}));
    // ACTION_SHELL has phases 0 and 1, so an index of 2 means one past the last.
    EXPECT_EQ(zeb->GetActionQueue().front()->m_PhaseIndex, 2);
    EXPECT_EQ(zeb->m_AbstractPhaseResult, 3);
    // The waiting action stays untouched, where outside a catch-up the same call would have begun
    // it.
    EXPECT_FALSE(zeb->GetActionQueue()[1]->m_AlreadyBegun);
}

// A pending celebration is put in front of the waiting command when the current action ends, so
// ACTION_OTHER keeps its place and waits one action longer.
TEST_F(ActionQueueTest, ACelebrationIsAdvertisedSavedAndBegunNext)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_celebrate");
    zeb->Activate(MapObject::Point3(), 0, nullptr);
    zeb->m_Celebration = Symbol("ACTION_CELEBRATION");
    Prime(*zeb, {"ACTION_LONG", "ACTION_OTHER"});
    // The counter runs for the whole engine, so the test compares the difference and not the
    // total.
    const int savesBefore = m_Engine.GetSaveRequests();
    zeb->EndZebAction();
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_CELEBRATION", "ACTION_OTHER"}));
    EXPECT_EQ(Begun(*zeb), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_Engine.GetSaveRequests() - savesBefore, 2) << "the celebration's request and its significant start";
    // Searches for the one call instead of comparing the full list, as activating the person and
    // changing its queue may record others.
    EXPECT_NE(std::find(m_Scene.m_Calls.begin(), m_Scene.m_Calls.end(), "advertise ACTION_CELEBRATION"),
              m_Scene.m_Calls.end());
    zeb->Deactivate();
}

TEST_F(ActionQueueTest, InterruptStopsEachKindOfPhaseAtItsSafePoint)
{
    // A failed phase ends the action early and the idle action follows; at
    // any other safe point the action goes on, flagged as interrupted.
    struct Case {
        const char* name;
        const char* action;
        int phaseIndex;
        // Splits the rows in two. When true the action must be over and the idle action in its
        // place; when false the same action must still be in front with nothing logged as ended.
        bool phaseFails;
        bool partnerInterrupted;
        bool loopEndRequested;
        int markerHidden;
        // The feedback timer is on before the interrupt, and it goes off in just the two rows
        // where an animation is left to end its cycle.
        bool feedbackTimedAfter;
    };
    const Case cases[] = {
        {"a loop animation plays its end stage", "ACTION_LOOPING", 0, false, false, true, 0, true},
        {"a walk only hides its marker", "ACTION_WALKTO", 0, false, false, false, 1, true},
        {"a soft interrupt fails a walk", "ACTION_SOFT", 1, true, false, false, 1, true},
        {"a soft interrupt lets the animation end its cycle", "ACTION_SOFT", 0, false, false, false, 0, false},
        {"an uninterruptible phase lets the animation end its cycle", "ACTION_STEADY", 0, false, false, false, 0,
         false},
        {"a person partner is interrupted too", "ACTION_CHAT", 0, true, true, false, 1, true},
        {"a partner that gives no response is left alone", "ACTION_CHAT_QUIET", 0, true, false, false, 1, true},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_interrupt");
        qf::Ref<QueueZeb> partner = MakeZeb("zeb_partner");
        // The partner runs a loop so that an interrupt passed on to it leaves a flag to read. With
        // a plain action it would fail its phase and be back at idle.
        Prime(*partner, {"ACTION_LOOPING"});
        Prime(*zeb, {c.action});
        ActionData& current = *zeb->m_ActionQueue.front();
        // The partner is the target in every row, also where the action is no chat. It is passed
        // the interrupt in just one of them: a Zeb action without NoResponse.
        current.m_Arg1 = partner.get();
        // Index and current phase are separate fields and must move together. Prime began phase 0,
        // so with the index alone changed the ACTION_SOFT walk row would still interrupt its
        // PHASE_ANIM.
        current.m_PhaseIndex = c.phaseIndex;
        current.m_CurrentPhase = current.m_Action->GetPhase(c.phaseIndex);
        zeb->m_FeedbackIsTimed = true;
        zeb->Interrupt();
        if (c.phaseFails) {
            EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{std::string(c.action) + " early"})) << c.name;
            EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_IDLE"})) << c.name;
        } else {
            EXPECT_TRUE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted)) << c.name;
            EXPECT_TRUE(zeb->m_Ended.empty()) << c.name;
            EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{c.action})) << c.name << ": the action goes on";
        }
        EXPECT_EQ(partner->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted), c.partnerInterrupted) << c.name;
        EXPECT_EQ(zeb->GetLoopAnimations().GetLoopState().m_EndRequested, c.loopEndRequested) << c.name;
        EXPECT_EQ(zeb->m_MarkerHidden, c.markerHidden) << c.name;
        EXPECT_EQ(zeb->m_FeedbackIsTimed, c.feedbackTimedAfter) << c.name;
    }
    qf::Ref<QueueZeb> idle = MakeZeb("zeb_nothing");
    // Init has left an idle action, so the queue must be emptied to get a person with no current
    // action.
    idle->ClearActionQueue();
    idle->Interrupt();
    EXPECT_FALSE(idle->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted)) << "nothing without a current action";
}

// What happens to the infant depends on its queue. With one entry it is interrupted, whether or
// not that entry is a feeding; with a feeding waiting at the end, that entry is removed and the
// current action goes on undisturbed.
TEST_F(ActionQueueTest, InterruptedFeedingTakesBackTheInfantsLastFeeding)
{
    struct Case {
        std::initializer_list<const char*> infantQueue;
        std::vector<std::string> infantAfter;
        bool infantInterrupted;
    };
    // The last row shows that one feeding is taken back and not both: of two equal entries the
    // waiting one goes, and the current one stays without the interrupted flag.
    const Case cases[] = {
        {{"ACTION_INFANTFEEDING"}, {"ACTION_INFANTFEEDING"}, true},
        {{"ACTION_LOOPING"}, {"ACTION_LOOPING"}, true},
        {{"ACTION_LOOPING", "ACTION_INFANTFEEDING"}, {"ACTION_LOOPING"}, false},
        {{"ACTION_INFANTFEEDING", "ACTION_INFANTFEEDING"}, {"ACTION_INFANTFEEDING"}, false},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> parent = MakeZeb("zeb_parent");
        qf::Ref<QueueZeb> infant = MakeZeb("zeb_infant");
        Prime(*infant, c.infantQueue);
        Prime(*parent, {"ACTION_FEEDINFANT", "ACTION_LONG"});
        // The infant is found through the feeding's first argument, so it has to be set before the
        // interrupt.
        parent->m_ActionQueue.front()->m_Arg1 = infant.get();
        parent->Interrupt();
        EXPECT_EQ(Ids(*infant), c.infantAfter);
        EXPECT_EQ(infant->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted), c.infantInterrupted);
        // The interrupt was the feeding's: the command waiting behind it
        // begins and is not interrupted in turn.
        EXPECT_EQ(parent->m_Ended, std::vector<std::string>{"ACTION_FEEDINFANT early"}) << "the feeding fails";
        EXPECT_EQ(Ids(*parent), std::vector<std::string>{"ACTION_LONG"});
        EXPECT_FALSE(parent->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted));
    }
}

TEST_F(ActionQueueTest, InterruptingASupportAnimationInterruptsItsController)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_supported");
    qf::Ref<QueueZeb> controller = MakeZeb("zeb_controller");
    Prime(*controller, {"ACTION_LOOPING"});
    Prime(*zeb, {"ACTION_LONG"});
    // No action of the fixture has a support phase, so the current phase is swapped for one built
    // from the symbol alone.
    zeb->m_ActionQueue.front()->m_CurrentPhase = Phase(Symbol(PHASE_SUPPORTANIM));
    zeb->m_SupportController = controller;
    // The interrupt goes both ways: the controller's loop is asked to end, and the supported
    // person is flagged but keeps its action.
    zeb->Interrupt();
    EXPECT_TRUE(controller->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted));
    EXPECT_TRUE(controller->GetLoopAnimations().GetLoopState().m_EndRequested);
    EXPECT_TRUE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted));
    EXPECT_TRUE(zeb->m_Ended.empty()) << "the supported person waits for its controller";
    // Drops the link between the two before their references leave the scope.
    zeb->m_SupportController = nullptr;
}

// CancelCurrentActionWith ends the person's action at once and begins the next one. The partner's
// action is ended with it, unless the partner's own entry targets the person.
TEST_F(ActionQueueTest, EndingAtOnceEndsAPartnerThatDoesNotTargetThePersonBack)
{
    struct Case {
        bool partnerTargetsBack;
        std::vector<std::string> partnerEnded;
    };
    const Case cases[] = {{false, {"ACTION_LONG early"}}, {true, {}}};
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_now");
        qf::Ref<QueueZeb> partner = MakeZeb("zeb_partner_now");
        Prime(*partner, {"ACTION_LONG"});
        Prime(*zeb, {"ACTION_CHAT", "ACTION_OTHER"});
        zeb->m_ActionQueue.front()->m_Arg1 = partner.get();
        if (c.partnerTargetsBack)
            partner->m_ActionQueue.front()->m_Arg1 = zeb.get();
        zeb->CancelCurrentActionWith(partner.get());
        EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{"ACTION_CHAT early"}));
        EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_OTHER"}));
        EXPECT_EQ(partner->m_Ended, c.partnerEnded);
        // In the second row the partner's entry still names the first person, so the queue is
        // emptied before either of them goes.
        partner->ClearActionQueue();
    }
}

// Shows that both cancel calls go by the target of each entry: an entry without the object
// survives, whether it is current or waiting.
TEST_F(ActionQueueTest, CancellingWithAnObjectDropsOnlyTheEntriesThatTargetIt)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_cancel");
    qf::Ref<MapObject> sofa = new MapObject(Symbol("OBJECT_SOFA"), Symbol("sofa_1"));
    Prime(*zeb, {"ACTION_LONG", "ACTION_OTHER"});
    zeb->m_ActionQueue[1]->m_Arg1 = sofa.get();
    // The current action has no target yet, so this call does nothing, and the next one removes
    // the waiting ACTION_OTHER.
    zeb->CancelCurrentActionWith(sofa.get());
    zeb->CancelQueuedActionsWith(sofa.get());
    EXPECT_EQ(Ids(*zeb), (std::vector<std::string>{"ACTION_LONG"}));
    EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted)) << "the current action is left alone";
    EXPECT_TRUE(zeb->m_Ended.empty());

    // Targeting it, the current action is interrupted: its phase fails.
    zeb->m_ActionQueue.front()->m_Arg1 = sofa.get();
    // The call covers the current entry as well as the waiting ones, once that entry targets the
    // object.
    zeb->CancelQueuedActionsWith(sofa.get());
    EXPECT_EQ(zeb->m_Ended, (std::vector<std::string>{"ACTION_LONG early"}));
}

// Whether anything is interrupted depends on the person's own action being an idle one. The target
// runs an idle loop in both rows, and it is still left alone when the person is busy.
TEST_F(ActionQueueTest, KillingAutonomousActionsSparesABusyPerson)
{
    struct Case {
        const char* action;
        bool interrupted;
    };
    const Case cases[] = {{"ACTION_IDLE_LOOPING", true}, {"ACTION_LOOPING", false}};
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_kill");
        qf::Ref<QueueZeb> target = MakeZeb("zeb_kill_target");
        Prime(*target, {"ACTION_IDLE_LOOPING"});
        Prime(*zeb, {c.action});
        zeb->m_ActionQueue.front()->m_Arg1 = target.get();
        zeb->KillAutonomousActions();
        EXPECT_EQ(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted), c.interrupted) << c.action;
        EXPECT_EQ(target->GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted), c.interrupted) << c.action;
    }
}

// A tap is remembered with its object and time. A repeat on the same object less than ten seconds
// after the last tap is reported as known and brings no second shrug.
TEST_F(ActionQueueTest, ATapWithoutActionsShrugsOnceWithinTenSeconds)
{
    qf::Ref<QueueZeb> zeb = MakeZeb("zeb_shrug");
    qf::Ref<QueueZeb> other = MakeZeb("zeb_tapped");
    qf::Ref<MapObject> lamp = new MapObject(Symbol("OBJECT_LAMP"), Symbol("lamp_1"));
    qf::Ref<MapObject> rug = new MapObject(Symbol("OBJECT_RUG"), Symbol("rug_1"));
    // An inactive person ignores the call, so it has to be active for the table.
    zeb->Activate(MapObject::Point3(), 0, nullptr);
    struct Case {
        const char* name;
        MapObject* object;
        int64_t now;
        bool alreadyReported;
        bool shrugs;
    };
    // The times show how the window moves. The tap at 1018 comes 18 seconds after the shrug but 9
    // after the tap at 1009, so it stays quiet. The one at 1028 is exactly 10 after 1018 and
    // shrugs again, so ten seconds already lie outside the window. The rug shrugs after one second
    // because it is another object.
    const Case cases[] = {
        {"a person is no object to report", other.get(), 1000, false, false},
        {"the first tap shrugs", lamp.get(), 1000, false, true},
        {"the same object within ten seconds", lamp.get(), 1009, true, false},
        {"the window starts again from the last tap", lamp.get(), 1018, true, false},
        {"ten seconds after the last tap", lamp.get(), 1028, false, true},
        {"another object", rug.get(), 1029, false, true},
    };
    for (const Case& c : cases) {
        // The shrug of the row before is replaced by a fresh idle action, as a busy person would
        // not react.
        Prime(*zeb, {"ACTION_IDLE"});
        Time::Get().SetFixedNowUTC(c.now);
        // Starts as the opposite of the expected value, so a call that forgot to write its result
        // would fail the row.
        bool alreadyReported = !c.alreadyReported;
        zeb->HandleNoAvailableActions(c.object, alreadyReported);
        EXPECT_EQ(alreadyReported, c.alreadyReported) << c.name;
        EXPECT_EQ(zeb->GetZebActionID() == Symbol(ACTION_FAIL), c.shrugs) << c.name;
        if (c.shrugs) {
            EXPECT_EQ(zeb->GetActionQueue().front()->m_Arg4, Symbol("ICON_NOACTIONS"));
        }
    }
    // A busy or inactive person reports nothing.
    zeb->ResetNoAvailableActions();
    Prime(*zeb, {"ACTION_LONG"});
    bool alreadyReported = true;
    zeb->HandleNoAvailableActions(lamp.get(), alreadyReported);
    EXPECT_FALSE(alreadyReported);
    EXPECT_FALSE(zeb->HasNoAvailableActions());
    zeb->Deactivate();
    // The person is idle again, so being inactive is the one reason left for reporting nothing.
    Prime(*zeb, {"ACTION_IDLE"});
    zeb->HandleNoAvailableActions(lamp.get(), alreadyReported);
    EXPECT_FALSE(zeb->HasNoAvailableActions());
}

// Checks that beginning an action and clearing the queue drop both bits, while finishing an entry
// drops one and leaves kRuntimeFlagCleared1000 set.
TEST_F(ActionQueueTest, TheUnnamedRuntimeBitsAreOnlyCleared)
{
    constexpr uint32_t kBoth = ZebObject::kRuntimeFlagCleared8 | ZebObject::kRuntimeFlagCleared1000;
    struct Case {
        const char* name;
        std::function<void(QueueZeb&)> call;
        uint32_t left;
    };
    const Case cases[] = {
        {"beginning an action", [](QueueZeb& zeb) { zeb.BeginZebAction(); }, 0},
        {"clearing the queue", [](QueueZeb& zeb) { zeb.ClearActionQueue(); }, 0},
        {"finishing an entry", [](QueueZeb& zeb) { zeb.m_ActionQueue.front()->EndAction(&zeb); },
         ZebObject::kRuntimeFlagCleared1000},
    };
    for (const Case& c : cases) {
        qf::Ref<QueueZeb> zeb = MakeZeb("zeb_bits");
        zeb->ClearActionQueue();
        // The entry is pushed without being begun, and the bits are set after the queue was
        // cleared, because Prime would have wiped them before the call under test.
        zeb->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_OTHER"))));
        zeb->SetRuntimeFlag(kBoth, true);
        c.call(*zeb);
        EXPECT_EQ(zeb->GetRuntimeFlags() & kBoth, c.left) << c.name;
    }
}

// The put-down action is added by beginning an action and not by a command: Prime asks for
// ACTION_LONG alone, and the queue then holds ACTION_DOG_PUTDOWN, begun, with ACTION_LONG waiting
// behind it.
TEST_F(ActionQueueTest, ADogPutsDownWhatItCarriesBeforeAnythingElse)
{
    qf::Ref<QueueZeb> dog = MakeZeb("zeb_dog", "OBJECT_ABSTRACT_DOG");
    qf::Ref<MapObject> ball = new MapObject(Symbol("OBJECT_BALL"), Symbol("ball_1"));
    // The lock has to be in place before Prime, since that is where the first action begins.
    dog->m_CarryLock.m_Valid = true;
    dog->m_CarryLock.m_Object = ball.get();
    Prime(*dog, {"ACTION_LONG"});
    EXPECT_EQ(Ids(*dog), (std::vector<std::string>{"ACTION_DOG_PUTDOWN", "ACTION_LONG"}));
    EXPECT_EQ(Begun(*dog), (std::vector<bool>{true, false}));
    // The ball's reference leaves the scope before the dog's, so the lock must let go of the ball
    // first.
    dog->m_CarryLock = OccupiedLock();
}

} // namespace
} // namespace qf::app
