// The live online manager: how a second request meets the current action,
// the checks of every transition (a misuse ends the action cancelled with
// its callback once), the self reference of an action with a callback, the
// network watch by frame time, the background queue and the save check.
#include "network/live/LiveOnlineManager.h"

#include "network/OnlineManagerUtils.h"
#include "qf/Timestep.h"
#include "zorb/Network.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// An action of the test: it counts its steps and stays running until the
// test moves it on.
class ProbeAction final : public OnlineAction {
public:
    // A null counter means the destruction is not counted. The login type is the same for every
    // probe, since the tests vary only the action's type.
    explicit ProbeAction(OnlineAction_Type type = OnlineAction_Type_CheckSave, int* destroyed = nullptr)
        : OnlineAction(type, OnlineAction_LoginType_Facebook), m_Destroyed(destroyed)
    {
    }
    ~ProbeAction() override
    {
        // The count lives outside the object, because a test that watches the probe die can no
        // longer read the probe's own fields.
        if (m_Destroyed)
            ++*m_Destroyed;
    }
    // Counts without finishing or halting, so RunAction returns with the action still Running and
    // the test decides the next transition.
    void Run() override { ++m_Runs; }
    void Retry() override { ++m_Retries; }
    void OnCancel() override { ++m_Cancels; }
    void OnNetworkDisconnected() override { ++m_Disconnects; }
    // False unless a test sets the flag, so a probe that holds a slot blocks saving by default.
    bool CanSaveNow() const override { return m_CanSave; }

    int m_Runs = 0;
    int m_Retries = 0;
    int m_Cancels = 0;
    int m_Disconnects = 0;
    bool m_CanSave = false;
    // What the misuse table's run step starts it with.
    OnlineActionCallback m_TestCallback;
    // Not owned; the counter must outlive the probe, whose destructor writes to it.
    int* m_Destroyed;
};

// Counts the callback's calls and keeps the result it saw.
struct CallbackProbe {
    int m_Calls = 0;
    OnlineAction_Result m_Result = OnlineAction_Result_None;
    // The returned function captures this probe by address, so the probe must stay in place for as
    // long as the callback can still run.
    OnlineActionCallback Get()
    {
        // The result is copied during the call, so a test can check what the action reported at
        // that moment even if the action is destroyed or marked differently afterwards.
        return [this](OnlineAction& action) {
            ++m_Calls;
            m_Result = action.GetResult();
        };
    }
};

// Each row starts one action, then sends a second, interactive request with a callback of its own.
// Joining needs all three conditions: the current action is in the background, has the same type
// and has an empty callback. The rows change one condition at a time, and only a different type
// leads to a cancel rather than a refusal.
TEST(LiveOnlineManager, ASecondRequestJoinsCancelsOrIsRefusedByTheCurrentAction)
{
    struct Case {
        const char* name;
        OnlineAction_InteractionMode currentMode;
        // False passes the no-op callback, which is empty and so counts as nobody waiting.
        bool currentHasCallback;
        OnlineAction_Type newType;
        // What becomes of each.
        bool joined;
        bool currentCancelled;
        bool newStarted;
    };
    const Case cases[] = {
        {"a background action of the same type without callback is joined", OnlineAction_Background, false,
         OnlineAction_Type_CheckSave, true, false, false},
        {"one of another type is cancelled", OnlineAction_Background, false, OnlineAction_Type_UploadSave, false,
         true, true},
        {"one with a callback refuses the new action", OnlineAction_Background, true, OnlineAction_Type_CheckSave,
         false, false, false},
        {"an interactive action refuses it", OnlineAction_Interactive, false, OnlineAction_Type_CheckSave, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A manager per row starts with both slots empty, and it is the installed one while the
        // row runs.
        LiveOnlineManager manager;
        CallbackProbe currentCallback;
        Ref<ProbeAction> current(new ProbeAction(OnlineAction_Type_CheckSave));
        // RunAction returns the action that will serve the request. With a free line that is the
        // one passed in, and the rest of the row makes no sense otherwise, hence the assert.
        ASSERT_EQ(manager
                      .RunAction(current, c.currentHasCallback ? currentCallback.Get() : NoOpOnlineActionCallback(),
                                 c.currentMode)
                      .get(),
                  current.get());
        EXPECT_EQ(current->GetState(), OnlineAction_State_Running);
        EXPECT_EQ(current->m_Runs, 1);

        CallbackProbe newCallback;
        Ref<ProbeAction> next(new ProbeAction(c.newType));
        // The returned reference is what tells a join from the other outcomes: on a join it is the
        // running action and not the one just passed.
        Ref<OnlineAction> returned = manager.RunAction(next, newCallback.Get(), OnlineAction_Interactive);
        if (c.joined) {
            EXPECT_EQ(returned.get(), current.get());
            // The running background action takes over the mode and the callback of the request
            // that joined it, so from here on it behaves as if the player had started it.
            EXPECT_EQ(current->GetInteractionMode(), OnlineAction_Interactive);
            EXPECT_TRUE(current->HasCallback());
            EXPECT_EQ(next->GetState(), OnlineAction_State_Idle) << "dropped unstarted";
            EXPECT_EQ(next->m_Runs, 0);
            // The joined request is told when the running action ends.
            manager.Finish(current.get());
            // Finish has to come first: running the callback of an action that is still Running is
            // a misuse and would cancel it.
            manager.InvokeActionCallback(current.get());
            EXPECT_EQ(newCallback.m_Calls, 1);
            EXPECT_EQ(newCallback.m_Result, OnlineAction_Result_Succeeded);
            continue;
        }
        // A refused request also gets its own action back, already Done, so the caller can read
        // the outcome from it.
        EXPECT_EQ(returned.get(), next.get());
        if (c.currentCancelled) {
            EXPECT_EQ(current->GetState(), OnlineAction_State_Done);
            EXPECT_EQ(current->GetResult(), OnlineAction_Result_Cancelled);
            EXPECT_EQ(current->m_Cancels, 1);
            EXPECT_TRUE(current->IsCallbackInvoked()) << "its empty callback step ran";
        }
        if (c.newStarted) {
            EXPECT_EQ(manager.GetAction().get(), next.get());
            EXPECT_EQ(next->GetState(), OnlineAction_State_Running);
            EXPECT_EQ(next->m_Runs, 1);
            EXPECT_EQ(newCallback.m_Calls, 0);
        } else {
            EXPECT_EQ(manager.GetAction().get(), current.get()) << "the current one goes on";
            EXPECT_EQ(current->GetState(), OnlineAction_State_Running);
            EXPECT_EQ(next->GetState(), OnlineAction_State_Done);
            EXPECT_EQ(next->GetResult(), OnlineAction_Result_Cancelled);
            // A refusal is a plain cancel and carries no error.
            EXPECT_EQ(next->GetError(), OnlineAction_Error_None);
            EXPECT_EQ(next->m_Runs, 0);
            EXPECT_EQ(newCallback.m_Calls, 1) << "told at once";
            EXPECT_EQ(newCallback.m_Result, OnlineAction_Result_Cancelled);
        }
        // Holds for every row: the current action either had no callback or is still running with
        // its callback untouched.
        EXPECT_EQ(currentCallback.m_Calls, 0);
    }
}

// An action with a callback holds a reference to itself, so it cannot vanish before it has told
// its requester. The test drops its own reference, ends the action and then checks that running
// the callback released everything.
TEST(LiveOnlineManager, AnActionWithACallbackOutlivesItsOwnersUntilTheCallbackRan)
{
    LiveOnlineManager manager;
    int destroyed = 0;
    CallbackProbe callback;
    {
        // The inner scope ends the test's reference. After it, the manager's slot and the action's
        // self reference are what keep the probe alive.
        Ref<ProbeAction> action(new ProbeAction(OnlineAction_Type_CheckSave, &destroyed));
        manager.RunAction(action, callback.Get(), OnlineAction_Interactive);
        EXPECT_TRUE(action->HoldsSelfReference());
    }
    // A raw pointer on purpose: a Ref here would keep the probe alive and the destruction could
    // not be observed.
    ProbeAction* action = static_cast<ProbeAction*>(manager.GetAction().get());
    manager.Finish(action);
    // The pointer dangles after this call, so the checks below read only the callback probe, the
    // counter and the manager.
    manager.InvokeActionCallback(action);
    EXPECT_EQ(callback.m_Calls, 1);
    EXPECT_EQ(callback.m_Result, OnlineAction_Result_Succeeded);
    EXPECT_EQ(destroyed, 1) << "the last reference was its own";
    EXPECT_FALSE(manager.GetAction());
}

// Each misuse of a transition ends the action Done and Cancelled, runs its
// callback once and frees both slots.
TEST(LiveOnlineManager, AMisusedTransitionCancelsTheActionAndRunsItsCallbackOnce)
{
    using Step = std::function<void(LiveOnlineManager&, ProbeAction&)>;
    // A step has no parameter for a callback, so the action carries it in a field. Wrapping the
    // reference in a second Ref is possible because the count belongs to the object, not to the
    // Ref.
    const Step run = [](LiveOnlineManager& m, ProbeAction& a) {
        m.RunAction(Ref<OnlineAction>(&a), a.m_TestCallback, OnlineAction_Interactive);
    };
    // Serves both as a setup step, when the action is running, and as the misuse itself, when it
    // is already halted.
    const Step halt = [](LiveOnlineManager& m, ProbeAction& a) {
        m.HaltWithError(&a, OnlineAction_Error_LoginFailed, "test");
    };
    struct Case {
        const char* name;
        // Brings the action into the state in which the last step is not allowed. An empty list
        // leaves it Idle and outside the manager's slots.
        std::vector<Step> setup;
        Step misuse;
    };
    // The rows cover the main rules: finish and halt need a running current action, retry and
    // suspend a halted one, resume a suspended one, and the callback a finished one. In the cancel
    // row the first Cancel leaves the action Done with its callback still waiting; the second is
    // the misuse, and it runs that callback, so the count is 1 there too.
    const Case cases[] = {
        {"finish an action that is not current", {}, [](LiveOnlineManager& m, ProbeAction& a) { m.Finish(&a); }},
        {"finish a halted action", {run, halt}, [](LiveOnlineManager& m, ProbeAction& a) { m.Finish(&a); }},
        {"halt a halted action", {run, halt}, halt},
        {"retry a running action", {run}, [](LiveOnlineManager& m, ProbeAction& a) { m.Retry(&a); }},
        {"retry with new URLs a running action",
         {run},
         [](LiveOnlineManager& m, ProbeAction& a) { m.RetryWithNewSavegameUrls(&a); }},
        {"cancel a cancelled action",
         {run, [](LiveOnlineManager& m, ProbeAction& a) { m.Cancel(&a); }},
         [](LiveOnlineManager& m, ProbeAction& a) { m.Cancel(&a); }},
        {"invoke the callback of a running action",
         {run},
         [](LiveOnlineManager& m, ProbeAction& a) { m.InvokeActionCallback(&a); }},
        {"suspend a running action", {run}, [](LiveOnlineManager& m, ProbeAction& a) { m.SuspendAction(&a); }},
        {"resume an action that is not suspended",
         {run, halt},
         [](LiveOnlineManager& m, ProbeAction& a) { m.ResumeAction(&a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveOnlineManager manager;
        CallbackProbe callback;
        Ref<ProbeAction> action(new ProbeAction());
        action->m_TestCallback = callback.Get();
        // Set directly because the first row never passes through RunAction, and the misuse must
        // still find a callback to run.
        action->SetCallback(action->m_TestCallback);
        for (const Step& step : c.setup)
            step(manager, *action);
        c.misuse(manager, *action);
        // The same outcome is expected for every row, whatever state the action was in before the
        // misuse.
        EXPECT_EQ(action->GetState(), OnlineAction_State_Done);
        EXPECT_EQ(action->GetResult(), OnlineAction_Result_Cancelled);
        EXPECT_EQ(callback.m_Calls, 1);
        EXPECT_EQ(callback.m_Result, OnlineAction_Result_Cancelled);
        EXPECT_FALSE(manager.GetAction());
        EXPECT_FALSE(manager.GetSuspendedAction());
        // Both retry rows rely on this: the check fails before the action's own Retry is reached.
        EXPECT_EQ(action->m_Retries, 0) << "the failed transition does nothing further";
    }
    // With no action there is nothing to cancel or to tell, so the first two calls only have to
    // return, and RunAction gives back an empty reference.
    LiveOnlineManager manager;
    manager.Finish(nullptr);
    manager.CancelAndInvokeCallback(nullptr);
    EXPECT_FALSE(manager.RunAction(nullptr, {}, OnlineAction_Interactive)) << "a null action is only logged";
}

// Follows one action through the allowed transitions: halted, retried, halted again, suspended,
// resumed, retried, finished and at last cancelled. A background job is queued midway to show when
// the line counts as free.
TEST(LiveOnlineManager, HaltRetrySuspendAndResumeFollowTheActionsState)
{
    LiveOnlineManager manager;
    CallbackProbe callback;
    Ref<ProbeAction> action(new ProbeAction());
    manager.RunAction(action, callback.Get(), OnlineAction_Interactive);
    manager.HaltWithNimboxError(action.get(), 5, "test");
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(action->GetError(), OnlineAction_Error_LoginNotTrusted);
    // Retry clears the error and calls the action's Retry, not its Run, so an action can continue
    // from where it stopped.
    manager.Retry(action.get());
    EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
    EXPECT_EQ(action->GetError(), OnlineAction_Error_None);
    EXPECT_EQ(action->m_Retries, 1);

    manager.HaltWithError(action.get(), OnlineAction_Error_LoginFailed, "test");
    // Allowed only because the action was halted just before; suspending a running one is a
    // misuse.
    manager.SuspendAction(action.get());
    EXPECT_FALSE(manager.GetAction());
    EXPECT_EQ(manager.GetSuspendedAction().get(), action.get());
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
    // Another action refuses no request while the line holds only a
    // suspended one, but the queue waits.
    bool started = false;
    // The job stays queued across the steps below and runs in the last update, so the flag has to
    // outlive both updates.
    BackgroundActionQueue::TryBackgroundAction([&started] { started = true; });
    manager.OnUpdate(Timestep(16));
    EXPECT_FALSE(started) << "the queue starts nothing while an action is suspended";
    // Moves the action back to the current slot and leaves its state alone, which is why a Retry
    // must follow before it can finish.
    manager.ResumeAction(action.get());
    EXPECT_EQ(manager.GetAction().get(), action.get());
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted) << "halted until retried or cancelled";

    // A succeeded action may be cancelled: it is marked Cancelled again.
    manager.Retry(action.get());
    manager.Finish(action.get());
    // Finish had set the result to Succeeded, but the callback had not run yet. The cancel
    // replaces the result first, so the callback is called once and sees Cancelled.
    manager.CancelAndInvokeCallback(action.get());
    EXPECT_EQ(action->GetResult(), OnlineAction_Result_Cancelled);
    EXPECT_EQ(callback.m_Calls, 1);
    EXPECT_FALSE(manager.GetAction());
    manager.OnUpdate(Timestep(16));
    EXPECT_TRUE(started) << "the queue runs once the line is free";
}

// Only 3 and 5 have errors of their own. The rows take their neighbours 1, 2 and 4, a negative
// value and a larger one to show that all of them fall back to the general cloud error.
TEST(LiveOnlineManager, NimboxResultsBecomeTheirErrors)
{
    const std::pair<int32_t, OnlineAction_Error> rows[] = {
        {3, OnlineAction_Error_LoginInvalid},  {5, OnlineAction_Error_LoginNotTrusted},
        {1, OnlineAction_Error_Unknown_Cloud}, {2, OnlineAction_Error_Unknown_Cloud},
        {4, OnlineAction_Error_Unknown_Cloud}, {-2, OnlineAction_Error_Unknown_Cloud},
        {9, OnlineAction_Error_Unknown_Cloud},
    };
    for (const auto& [result, error] : rows) {
        SCOPED_TRACE(result);
        LiveOnlineManager manager;
        Ref<ProbeAction> action(new ProbeAction());
        manager.RunAction(action, {}, OnlineAction_Interactive);
        manager.HaltWithNimboxError(action.get(), result, "test");
        EXPECT_EQ(action->GetError(), error);
    }
}

// The watch adds up frame time while the action runs and acts when the sum is greater than 40
// seconds, not when it is equal. It then starts again from zero, so an action that stays without a
// network is told repeatedly.
TEST(LiveOnlineManager, TheNetworkWatchActsOnlyPastFortySecondsWithoutANetwork)
{
    struct Case {
        bool connected;
        int frames;
        int disconnects;
    };
    // One second a frame.
    const Case cases[] = {
        {false, 40, 0},
        {false, 41, 1},
        {false, 82, 2},
        {true, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << " " << c.frames);
        // This setting is global and outlives the manager, so every row sets it before the first
        // update.
        zorb::SetConnectedToNetwork(c.connected);
        LiveOnlineManager manager;
        Ref<ProbeAction> action(new ProbeAction());
        manager.RunAction(action, {}, OnlineAction_Interactive);
        for (int i = 0; i < c.frames; ++i)
            manager.OnUpdate(Timestep(1000));
        EXPECT_EQ(action->m_Disconnects, c.disconnects);
        if (c.connected) {
            // The check is made past 30 seconds, so with one-second frames the watch can reach 31
            // at most before a connected answer resets it.
            EXPECT_LE(manager.GetNetworkWatchSeconds(), LiveOnlineManager::kNetworkCheckSeconds + 1.0f)
                << "a connected check starts the watch again";
        }
    }
    // A halted action is not watched.
    zorb::SetConnectedToNetwork(false);
    LiveOnlineManager manager;
    Ref<ProbeAction> action(new ProbeAction());
    manager.RunAction(action, {}, OnlineAction_Interactive);
    manager.HaltWithError(action.get(), OnlineAction_Error_Unknown, "test");
    // A running action would be told twice in 100 frames, at 41 and at 82, so a count of 0 shows
    // that the halt stopped the watch. The action is interactive, because an update would cancel a
    // halted background one.
    for (int i = 0; i < 100; ++i)
        manager.OnUpdate(Timestep(1000));
    EXPECT_EQ(action->m_Disconnects, 0);
    // Puts the global setting back, so tests that run later in the same process find a network.
    zorb::SetConnectedToNetwork(true);
}

// An action in either slot can block saving. The last row shows that a current action which allows
// it is not enough while the suspended one does not.
TEST(LiveOnlineManager, SavingWaitsForTheCurrentElseTheSuspendedAction)
{
    struct Case {
        const char* name;
        // An int instead of a bool because there are three cases: no action, one that blocks
        // saving and one that permits it.
        int current;   // -1 none, else whether it lets the game save
        int suspended; // likewise
        bool canSave;
    };
    const Case cases[] = {
        {"no action", -1, -1, true},
        {"a current action", 0, -1, false},
        {"an upload waiting for its save", 1, -1, true},
        {"a suspended action", -1, 0, false},
        {"a suspended upload waiting for its save", -1, 1, true},
        {"waiting current, other suspended", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveOnlineManager manager;
        Ref<ProbeAction> suspended(new ProbeAction());
        Ref<ProbeAction> current(new ProbeAction());
        // The suspended action has to be set up first: it needs the line to run and halt, and
        // suspending it then frees the line for the current one.
        if (c.suspended >= 0) {
            suspended->m_CanSave = c.suspended == 1;
            manager.RunAction(suspended, {}, OnlineAction_Interactive);
            manager.HaltWithError(suspended.get(), OnlineAction_Error_LoginFailed, "test");
            manager.SuspendAction(suspended.get());
        }
        if (c.current >= 0) {
            current->m_CanSave = c.current == 1;
            manager.RunAction(current, {}, OnlineAction_Interactive);
        }
        EXPECT_EQ(manager.CanSaveNow(), c.canSave);
        // Goes through the static helper the game uses, which must give the same answer as the
        // manager under test.
        EXPECT_EQ(OnlineManagerUtils::CanSaveNow(), c.canSave) << "the game asks the installed manager";
    }
}

// No online screens are installed: a halted background action is cancelled
// at the next update, freeing the line and the saves; an interactive one
// waits for the player.
TEST(LiveOnlineManager, WithoutOnlineScreensAHaltedBackgroundActionIsCancelledAtTheNextUpdate)
{
    for (const OnlineAction_InteractionMode mode : {OnlineAction_Background, OnlineAction_Interactive}) {
        SCOPED_TRACE(mode);
        LiveOnlineManager manager;
        CallbackProbe callback;
        Ref<ProbeAction> action(new ProbeAction());
        manager.RunAction(action, callback.Get(), mode);
        manager.HaltWithError(action.get(), OnlineAction_Error_Disabled, "test");
        // True for both modes before the update: a halted action still holds the line, and the
        // probe does not permit saving.
        EXPECT_FALSE(manager.CanSaveNow());
        manager.OnUpdate(Timestep(16));
        const bool background = mode == OnlineAction_Background;
        // Result None means the action has not ended; the interactive one stays halted with its
        // callback pending.
        EXPECT_EQ(action->GetResult(), background ? OnlineAction_Result_Cancelled : OnlineAction_Result_None);
        EXPECT_EQ(callback.m_Calls, background ? 1 : 0);
        EXPECT_EQ(manager.GetAction() == nullptr, background);
        EXPECT_EQ(manager.CanSaveNow(), background);
        // The interactive action still has a callback and so holds itself. Ending it here runs the
        // callback while its probe is alive and lets the action go.
        if (!background)
            manager.CancelAndInvokeCallback(action.get());
    }
}

// Without the short-message module set up nothing can be tweeted, and
// without a friend list no friend is counted.
TEST(LiveOnlineManager, WithoutModulesNoTweetIsSupportedAndNoFriendIsCounted)
{
    LiveOnlineManager manager;
    EXPECT_FALSE(manager.IsTwitterSupported());
    EXPECT_EQ(OnlineManagerUtils::GetLatestFriendCount(), 0);
}

// The leaderboard update logs in first: with the logins off it halts there
// and sends nothing.
TEST(LiveOnlineManager, TheLeaderboardUpdateHaltsWhenTheLoginsAreOff)
{
    LiveOnlineManager manager;
    CallbackProbe callback;
    // The halt happens inside this call, with no update in between, so the returned action can be
    // checked at once.
    Ref<OnlineAction> action = manager.UpdateLeaderboard(callback.Get(), OnlineAction_Interactive);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->GetType(), OnlineAction_Type_UpdateLeaderboard);
    EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(action->GetError(), OnlineAction_Error_Disabled);
}

TEST(LiveOnlineManager, TheGoalsBackgroundReportRunsWhenTheLineIsFree)
{
    LiveOnlineManager manager;
    // The queue is static and not part of a manager, so jobs left by another test could otherwise
    // start here or spoil the pending count.
    BackgroundActionQueue::Clear();
    Ref<ProbeAction> current(new ProbeAction());
    manager.RunAction(current, {}, OnlineAction_Interactive);
    Ref<OnlineAction> started;
    BackgroundActionQueue::TryBackgroundAction([&started] {
        // Asks for the installed manager when the job runs, which is the one made by this test.
        // The empty callback leaves the background action open to a later request that wants to
        // join it.
        started = OnlineManager::GetInstance().SyncAchievements(NoOpOnlineActionCallback(), OnlineAction_Background);
    });
    OnlineManagerUtils::OnUpdate(Timestep(16));
    EXPECT_FALSE(started) << "an action is current";
    manager.Finish(current.get());
    // Finish alone does not free the line; the slot is released once the callback step has run,
    // even when the callback is empty.
    manager.InvokeActionCallback(current.get());
    OnlineManagerUtils::OnUpdate(Timestep(16));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->GetInteractionMode(), OnlineAction_Background);
    // A job leaves the queue when it is started, without waiting for its action to end.
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
}

// Checks values on both sides of the tables: type 11 is the last with a name, so 12 and -1 get the
// fallback text instead of reading outside the array.
TEST(OnlineAction, TypeAndErrorTexts)
{
    EXPECT_STREQ(OnlineAction_Type_ToCString(1), "OnlineAction_Type_FacenpplLogin");
    EXPECT_STREQ(OnlineAction_Type_ToCString(11), "OnlineAction_Type_SyncAchievements");
    EXPECT_STREQ(OnlineAction_Type_ToCString(12), "Unrecognized OnlineAction_Type!");
    EXPECT_STREQ(OnlineAction_Type_ToCString(-1), "Unrecognized OnlineAction_Type!");
    EXPECT_STREQ(OnlineAction_Error_ToCString(13), "OnlineAction_Error_Unknown_Cloud");
    EXPECT_STREQ(OnlineAction_Error_ToCString(15), "Unrecognized OnlineAction_Error!");
    EXPECT_FALSE(NoOpOnlineActionCallback()) << "empty, so that a later request can join";
}

} // namespace
} // namespace qf::app
