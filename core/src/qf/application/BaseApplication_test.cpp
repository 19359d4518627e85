// The application's life cycle, driven headless as the platform drives it:
// activation, deactivation, suspension, resumption, memory warnings and
// termination in the orders the platform produces, checked for the callbacks,
// their order and their threads. The tick keeps the game's life per process,
// so every scenario runs in a process of its own.
#include "qf/application/BaseApplication.h"

#include "platform/linux/AccelerometerSource.h"
#include "qf/AccelerationSample.h"
#include "qf/IAccelerometer.h"
#include "qf/IRunLoop.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/PointerEvent.h"
#include "qf/ThreadedRunLoop.h"
#include "qf/application/BufferedPlatformDelegate.h"
#include "qf/BufferedEventListener.h"
#include "qf/VFS.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuLayer.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"

#include "NullPlatformDelegate.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// The thread that plays the platform's UI thread: the test's own.
std::thread::id g_UIThread;

// What happened, as "what@thread", with runs of frames noted once.
class Recorder {
public:
    // Builds the entry as "what@thread", so Note("Create", "loop") stores "Create@loop"; the
    // expected logs are compared with these strings exactly. The notification wakes a waiter in
    // PumpUntil() or WaitUntil() at once instead of at its next timeout.
    void Note(const std::string& what, const char* thread)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Log.push_back(what + "@" + thread);
        m_Changed.notify_all();
    }
    // Counts each frame but adds an entry only when the last one differs. Three frames after
    // "Activate@loop" raise m_Frames by 3 and leave a single "Frame@loop", so expected logs do not
    // depend on how many frames the loop thread managed to run.
    void NoteFrame(const char* thread)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        ++m_Frames;
        const std::string entry = std::string("Frame@") + thread;
        if (m_Log.empty() || m_Log.back() != entry)
            m_Log.push_back(entry);
        m_Changed.notify_all();
    }
    Log Get()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Log;
    }
    // The log without the frames that ran before anything else happened.
    Log GetAfterFrames()
    {
        // Get() hands back a copy, so the trimming leaves the record itself as it was. This serves
        // tests that clear the log while the loop thread still runs: a frame may or may not slip
        // in before the next event, and the result is the same either way.
        Log log = Get();
        while (!log.empty() && log.front().rfind("Frame@", 0) == 0)
            log.erase(log.begin());
        return log;
    }
    // Empties the log but leaves m_Frames alone. Waits of the form "Frames() + 2" therefore stay
    // correct across a Clear(), and the next frame makes an entry again because the log is empty.
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Log.clear();
    }
    int Frames()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Frames;
    }
    bool EndsWith(const std::string& entry)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return !m_Log.empty() && m_Log.back() == entry;
    }
    // Searches a copy taken through Get(), which locks for itself. Locking here as well would
    // deadlock, because m_Mutex is not recursive.
    bool Contains(const std::string& entry)
    {
        const Log log = Get();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // Runs the main thread's queued work, as the platform's main loop does,
    // until `done` holds; false after 30 seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            qf::Platform::PumpMainThreadQueue();
            // Called without m_Mutex held, because the conditions passed in call Frames(),
            // Contains() or EndsWith(), which take that mutex themselves. The queue runs first, so
            // work that was already waiting can make the condition true in the same round.
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The short limit matters: conditions such as IsParked() change without a notification
            // here, and one sent between the check and this wait is missed. Either way the loop
            // looks again, and pumps again, after 2 ms at the latest.
            m_Changed.wait_for(lock, 2ms);
        }
    }
    // The same without running main-thread work.
    bool WaitUntil(const std::function<bool(const Log&)>& done)
    {
        // Here the condition runs with m_Mutex held and gets the log as its argument, so it must
        // not call back into the Recorder. Use this instead of PumpUntil() when running
        // main-thread work would change the state the test wants to catch.
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, 30s, [&] { return done(m_Log); });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    Log m_Log;
    int m_Frames = 0;
};

// Holds the thread that passes it until the test opens it, or, when asked,
// until the main thread next runs its queued work.
class Gate {
public:
    void Close(bool openOnPump = false)
    {
        std::lock_guard<std::mutex> hold(m_State->m_Mutex);
        // After OpenForGood() this leaves the gate open, so a late Close() during teardown cannot
        // catch a thread again.
        m_State->m_Closed = !m_State->m_ForGood;
        m_State->m_OpenOnPump = openOnPump;
    }
    void Open() { Open(*m_State, false); }
    // It never holds anyone again.
    void OpenForGood() { Open(*m_State, true); }
    // Returns once a thread has stopped inside Pass(), or false after 30 seconds. It runs no
    // main-thread work, so a gate closed with `openOnPump` stays shut while the test waits here.
    bool WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_State->m_Mutex);
        return m_State->m_Changed.wait_for(lock, 30s, [this] { return m_State->m_Held; });
    }
    void Pass()
    {
        // Keeps the state alive for as long as this thread uses its mutex. The queued opener below
        // holds a reference of its own, so it can still run after the Gate is gone.
        std::shared_ptr<State> state = m_State;
        std::unique_lock<std::mutex> lock(state->m_Mutex);
        if (!state->m_Closed)
            return;
        state->m_Held = true;
        state->m_Changed.notify_all();
        if (state->m_OpenOnPump) {
            // The opener takes the same mutex, so it is queued with the lock released. If it runs
            // before the lock is taken again, m_Closed is already false and the wait below returns
            // at once, so no wake-up is lost.
            lock.unlock();
            qf::Platform::RunOnMainThread([state] { Open(*state, false); }, false);
            lock.lock();
        }
        state->m_Changed.wait(lock, [&] { return !state->m_Closed; });
        state->m_Held = false;
    }

private:
    // Everything the holder, the opener and the held thread share, all guarded by m_Mutex. It
    // lives apart from the Gate because a queued opener may outlast the Gate.
    struct State {
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        bool m_Closed = false;
        bool m_OpenOnPump = false;
        bool m_Held = false;
        bool m_ForGood = false;
    };
    static void Open(State& state, bool forGood)
    {
        std::lock_guard<std::mutex> hold(state.m_Mutex);
        state.m_Closed = false;
        // Once set, this stays set: a later plain Open() passes false and cannot undo it.
        state.m_ForGood = state.m_ForGood || forGood;
        state.m_Changed.notify_all();
    }
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

// ProbeLayer keeps a reference to the application, and the application creates the ProbeLayer. The
// declaration breaks that circle, and ProbeLayer::OnEvent() is defined only after both classes are
// complete because it calls Note().
class TestApplication;

// The game's view stands in here: it notes the application's events and the
// input that reaches the layer stack.
class ProbeLayer : public qf::Layer {
public:
    explicit ProbeLayer(TestApplication& app) : Layer("Probe"), m_App(app) {}
    bool OnEvent(const qf::Event& event) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}

private:
    TestApplication& m_App;
};

// The smallest application that can run: it fills in the two pure virtual calls and notes each
// callback with the thread it came on. The atomics and the gate let the UI thread steer frames
// without owning the application; the log carries the results back.
class TestApplication : public qf::BaseApplication {
public:
    TestApplication(Recorder& recorder, bool probeVisible) : m_Recorder(recorder), m_ProbeVisible(probeVisible) {}
    ~TestApplication() override
    {
        // The order matters. A loop thread held in the frame gate would never reach the tick at
        // which it parks, and the destruction below waits for it. Destroying here, not in the base
        // destructor, keeps the overrides, the recorder reference and the hook alive until the
        // thread has ended.
        m_FrameGate.OpenForGood();
        if (!IsDestroyed())
            OnDestroyThreadUnsafe();
    }

    // The UI thread is tested first, by its id, so a callback there reads "ui" whatever the state
    // of the run loop. "other" appears in no expected log, so a callback on a third thread fails
    // the comparison.
    const char* ThreadName() const
    {
        if (std::this_thread::get_id() == g_UIThread)
            return "ui";
        return InRunLoopThread() ? "loop" : "other";
    }
    void Note(const std::string& what) { m_Recorder.Note(what, ThreadName()); }

    // As the game does: the base's creation, then crash tracking.
    void OnCreate() override
    {
        // Noted before the base call, which leads to CreateApplicationView(); that is why "Create"
        // precedes "CreateView" in the logs. Crash tracking comes last because its files lie under
        // "/tmp", which is mounted during the base's creation.
        Note("Create");
        BaseApplication::OnCreate();
        InitCrashTest();
    }
    void CreateApplicationView() override
    {
        Note("CreateView");
        m_Probe = std::make_shared<ProbeLayer>(*this);
        m_Probe->SetVisible(m_ProbeVisible);
        m_LayerStack->Push(m_Probe);
    }
    void OnDestroy() override
    {
        Note("Destroy");
        BaseApplication::OnDestroy();
    }
    void OnMemoryWarning() override { Note("MemoryWarning"); }
    void OnOrientationChange() override
    {
        // The base runs first, so once "OrientationChange@loop" is in the log the accelerometer
        // already has the new orientation. The accelerometer test waits for the entry and then
        // reads a sample.
        BaseApplication::OnOrientationChange();
        Note("OrientationChange");
    }
    void OnOpenURL(const qf::String& url) override { Note("OpenURL " + std::string(qf::StringToCString(url).c_str())); }
    void OnBlock() override
    {
        // Noted after the base has recorded the modal call. A test that sees "Block@loop" can thus
        // rely on the application being in its blocked state when it sends the next event.
        BaseApplication::OnBlock();
        Note("Block");
    }
    void OnUnblock() override
    {
        BaseApplication::OnUnblock();
        Note("Unblock");
    }

    // Each frame replays what was buffered, updates and then draws.
    bool UpdateAndRender() override
    {
        // Platform notifications are replayed before input, whatever order they arrived in across
        // the two buffers; each buffer keeps its own order. Both come before the frame is noted,
        // so a rise in the frame count means that everything buffered before that tick is already
        // in the log.
        m_Delegate->Flush();
        // There is no buffered listener when the run loop is not threaded; input then goes
        // straight to the layer stack and nothing needs replaying.
        if (m_BufferedListener)
            m_BufferedListener->Flush();
        OnUpdate();
        m_Recorder.NoteFrame(ThreadName());
        if (InMainThread())
            m_FramesInMainThread.fetch_add(1);
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> hold(m_HookMutex);
            // Swapping empties the member, so a hook runs in one frame only. It is called after
            // the lock is released, because it may block for long, as a message box does, and the
            // UI thread must still be able to set the next one.
            hook.swap(m_FrameHook);
        }
        if (hook)
            hook();
        // Read after the hook, so a hook that sets the sleep time and m_Pauses makes this very
        // frame pause. The two notes bracket the pause and show whether it ended before the
        // deactivation.
        if (m_Pauses.load()) {
            Note("Pause");
            PauseRunLoop();
            Note("PauseEnded");
        }
        // The gate comes after the replay and the note. A frame held here is already in the log,
        // and whatever the UI thread sends meanwhile waits in the buffers for the next tick.
        m_FrameGate.Pass();
        return m_Draws.load();
    }
    bool IsInWarmupFrame() override { return m_Warmup.load(); }

    // Runs `hook` on the run-loop thread in the next frame.
    void RunInNextFrame(std::function<void()> hook)
    {
        // A hook that has not run yet is replaced, not queued behind, so wait for a frame between
        // two calls when both must run.
        std::lock_guard<std::mutex> hold(m_HookMutex);
        m_FrameHook = std::move(hook);
    }
    // Reads an atomic that the loop thread writes, so the UI thread may ask before it owns the
    // application.
    bool IsParked() const { return m_Blocked.load(); }
    // Returns a shared pointer so that a test can keep the loop and question it after destruction,
    // when the application has let go of its own reference.
    std::shared_ptr<qf::IRunLoop> GetRunLoop() const { return m_RunLoop; }
    bool IsCrashTrackingEnabled() const { return m_CrashTrackingEnabled; }
    const std::shared_ptr<ProbeLayer>& GetProbe() const { return m_Probe; }

    Gate m_FrameGate;
    // Frames pause for the sleep time, as the scene-graph application's do.
    std::atomic<bool> m_Pauses{false};
    // What UpdateAndRender() reports as drawn. Together with m_Warmup it lets the splash test
    // choose the kind of frame the tick sees.
    std::atomic<bool> m_Draws{true};
    std::atomic<bool> m_Warmup{false};
    std::atomic<int> m_FramesInMainThread{0};

private:
    Recorder& m_Recorder;
    bool m_ProbeVisible;
    std::shared_ptr<ProbeLayer> m_Probe;
    std::mutex m_HookMutex;
    std::function<void()> m_FrameHook;
};

bool ProbeLayer::OnEvent(const qf::Event& event)
{
    // The cast to PointerEvent sits in a lambda so that it happens only in the press and release
    // cases, where the type is known to fit. Coordinates are cut to whole numbers: a press at (10,
    // 20) is noted as "Press 10,20".
    auto position = [&event] {
        const auto& pointer = static_cast<const qf::PointerEvent&>(event);
        return std::to_string(static_cast<int>(pointer.m_X)) + "," + std::to_string(static_cast<int>(pointer.m_Y));
    };
    switch (event.m_Type) {
    case qf::EventAppActivate: m_App.Note("Activate"); break;
    case qf::EventAppDeactivate: m_App.Note("Deactivate"); break;
    case qf::EventAppSuspend: m_App.Note("Suspend"); break;
    case qf::EventAppResume: m_App.Note("Resume"); break;
    case qf::EventPointerPress: m_App.Note("Press " + position()); break;
    case qf::EventPointerRelease: m_App.Note("Release " + position()); break;
    default: break;
    }
    return false;
}

// A delegate registered before the application, so that it can hold a tick
// before the application's part of it.
class TickGate : public zt::NullPlatformDelegate {
public:
    // A fresh gate is open, so ticks pass without delay until a test closes it. A thread held here
    // has not reached the application's tick, and on the first tick that means it has never
    // parked.
    void OnRunLoopTick() override { m_Gate.Pass(); }

    Gate m_Gate;
};

// The platform's UI thread: the notifications as the platform broadcasts
// them, and the application under test.
class Scenario {
public:
    Scenario()
    {
        g_UIThread = std::this_thread::get_id();
        m_Platform = qf::Platform::GetPlatform();
        // Registered before any application exists, because the gate has to come ahead of the
        // application's own delegate in each tick.
        m_Platform->AddPlatformDelegate(&m_TickGate);
    }
    ~Scenario()
    {
        // Teardown order: the gate opens first, or a held loop thread could not end; the
        // application goes next, which waits for that thread; only then is the delegate removed,
        // when no tick can still be inside it.
        m_TickGate.m_Gate.OpenForGood();
        m_App.reset();
        m_Platform->RemovePlatformDelegate(&m_TickGate);
    }

    // Builds the application and, unless told otherwise, starts it as its
    // creator does.
    TestApplication& Start(bool probeVisible = true, bool start = true)
    {
        // The recorder and the gate are declared before m_App, so they outlive the application
        // that refers to them. With `start` false the application exists but is not registered
        // with the platform and has no thread.
        m_App = std::make_unique<TestApplication>(m_Recorder, probeVisible);
        if (start)
            m_App->Start();
        return *m_App;
    }

    // These calls go through the platform's broadcast and not to the application directly, so they
    // reach only registered delegates. That is what lets a test show that an application which was
    // not started hears nothing.
    void Activate() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate); }
    void Deactivate() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate); }
    void Suspend() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend); }
    void Resume() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnResume); }
    void MemoryWarning() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnMemoryWarning); }
    void OrientationChange() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOrientationChange); }
    void OpenURL(const wchar_t* url) { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL, qf::String(url)); }
    void Destroy() { m_Platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDestroy); }

    // The run-loop thread has parked on the application lock.
    bool WaitUntilParked()
    {
        // Pumps the main-thread queue while waiting, as the platform's main loop would, so a loop
        // thread that needs work done there can still get to its parking.
        return m_Recorder.PumpUntil([this] { return m_App->IsParked(); });
    }
    bool WaitForFrames(int count)
    {
        // `count` is the total since the recorder was built, and Clear() does not reset it. To
        // wait for new frames, pass Frames() plus the number wanted.
        return m_Recorder.PumpUntil([this, count] { return m_Recorder.Frames() >= count; });
    }
    // First activation, up to the first frame.
    void Launch()
    {
        // The assertions here leave only this helper, not the test that calls it, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE. Waiting for the parking first makes the activation a real
        // hand-over from a parked thread.
        ASSERT_TRUE(WaitUntilParked());
        Activate();
        ASSERT_TRUE(WaitForFrames(1));
    }
    // Deactivation, up to the parking.
    void DeactivateAndPark()
    {
        Deactivate();
        // Both conditions are needed: the layers have heard of the deactivation, and the thread
        // has given the application up. An older "Deactivate@loop" would satisfy the second one
        // too early, so clear the log before a repeated deactivation.
        ASSERT_TRUE(m_Recorder.PumpUntil([this] { return m_App->IsParked() && m_Recorder.Contains("Deactivate@loop"); }));
    }
    // Deactivation and suspension while a frame is still running, so that
    // the suspension comes before the parking.
    void DeactivateAndSuspendInAFrame()
    {
        // The held frame queues its own opener, but nothing runs it yet, since WaitUntilHeld()
        // does not pump. Deactivate() therefore finds a frame in progress. Suspend() then pumps
        // while it waits, the opener runs, the frame ends and the next tick parks.
        m_App->m_FrameGate.Close(true);
        ASSERT_TRUE(m_App->m_FrameGate.WaitUntilHeld());
        // The held frame has already been noted, so clearing now gives a log that starts with
        // "Deactivate@loop" and needs no trimming.
        m_Recorder.Clear();
        Deactivate();
        // Waits for the parking, running the main-thread work that lets the
        // frame end.
        Suspend();
    }

    qf::Platform* m_Platform = nullptr;
    Recorder m_Recorder;
    TickGate m_TickGate;
    std::unique_ptr<TestApplication> m_App;
};

// Every scenario in a fresh process: the tick's record of the game's life
// belongs to the process.
template <class Body>
void RunScenario(Body body)
{
    // The Scenario is built inside the child, so the platform, the loop thread and the teardown
    // all belong to that process and nothing carries over to the next test.
    zt::RunInChildProcess([&body] {
        Scenario scenario;
        body(scenario);
    });
}

// --- launch and the hand-over ------------------------------------------------------

TEST(ApplicationLifeCycle, LaunchCreatesThenActivatesOnTheLoopThreadAtTheFirstTickAfterActivation)
{
    RunScenario([](Scenario& s) {
        TestApplication& app = s.Start();
        ASSERT_TRUE(s.WaitUntilParked());
        EXPECT_EQ(qf::BaseApplication::GetBaseApplication(), &app);
        EXPECT_TRUE(s.m_Recorder.Get().empty()) << "nothing runs before the first activation";
        EXPECT_EQ(s.m_Recorder.Frames(), 0);

        s.Activate();
        // Three frames and one "Frame@loop" entry: the check also shows that nothing else happened
        // between them.
        ASSERT_TRUE(s.WaitForFrames(3));
        EXPECT_EQ(s.m_Recorder.Get(), (Log{"Create@loop", "CreateView@loop", "Activate@loop", "Frame@loop"}));
        EXPECT_FALSE(app.InMainThread());
        EXPECT_FALSE(app.InRunLoopThread());

        // Parked, the application can be looked at from here.
        ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
        // Compared only once the thread has parked; while frames run, the two counters could be
        // read on either side of an increment.
        EXPECT_EQ(app.m_FramesInMainThread.load(), s.m_Recorder.Frames()) << "the creating thread is the game's main thread";
        std::vector<std::string> names;
        for (const auto& layer : app.GetLayerStack()->GetLayers())
            names.push_back(layer->GetName());
        // Listed from the bottom up. The game's layer comes first and the debug overlays lie above
        // it, with the menu on top, which the next check confirms through DebugMenu.
        EXPECT_EQ(names, (std::vector<std::string>{"Probe", "DebugGraphLayer", "DebugMenuLayer"}));
        EXPECT_EQ(qf::debug::DebugMenu::GetDebugMenuLayer(),
                  dynamic_cast<qf::debug::DebugMenuLayer*>(app.GetLayerStack()->GetLayers().back().get()));
        EXPECT_NE(qf::debug::DebugMenu::GetDebugMenuLayer(), nullptr);

        // "/var" and "/tmp" lie in the platform's folders, below this test's root.
        const std::string temp = s.m_Platform->GetTempPath().c_str();
        EXPECT_EQ(temp.rfind(zt::TempRoot(), 0), 0u) << temp;
        EXPECT_TRUE(std::filesystem::exists(temp + "/crashtracking/crashcount.bin"));
        EXPECT_TRUE(std::filesystem::exists(temp + "/crashtracking/crashtestdummy.bin"));
        // Written through the virtual file system and then looked for on the real disk, which
        // proves that "/var" leads to the documents' folder and not merely that the mount accepts
        // a file.
        std::unique_ptr<qf::IOutputStream> probe = qf::VFS::GetVFS()->OpenOutputStream("/var/probe.bin");
        ASSERT_TRUE(probe);
        probe->Close();
        EXPECT_TRUE(std::filesystem::exists(std::string(s.m_Platform->GetDocumentPath().c_str()) + "/var/probe.bin"));
    });
}

TEST(ApplicationLifeCycle, NothingReachesTheApplicationBeforeItIsStartedAndOnlyTheFirstStartCounts)
{
    RunScenario([](Scenario& s) {
        TestApplication& app = s.Start(true, false);
        const std::shared_ptr<qf::IRunLoop> loop = app.GetRunLoop();
        EXPECT_FALSE(static_cast<qf::ThreadedRunLoop&>(*loop).IsRunning());
        EXPECT_TRUE(loop->WaitForExit(0)) << "no run-loop thread before the start";
        // Not yet registered: neither is buffered for later nor lets go of
        // the application.
        s.MemoryWarning();
        // Had this activation counted, the first tick would create the game at once instead of
        // parking, and the empty log expected after Start() would fail.
        s.Activate();

        app.Start();
        app.Start();
        ASSERT_TRUE(s.WaitUntilParked());
        EXPECT_TRUE(s.m_Recorder.Get().empty());
        s.Activate();
        ASSERT_TRUE(s.WaitForFrames(1));
        s.MemoryWarning();
        ASSERT_TRUE(s.m_Recorder.PumpUntil([&] { return s.m_Recorder.Contains("MemoryWarning@loop"); }));
        // Two more frames give a second copy of the notice time to arrive, should the second
        // Start() have registered the application again. It would then show as another
        // "MemoryWarning@loop".
        ASSERT_TRUE(s.WaitForFrames(s.m_Recorder.Frames() + 2));
        EXPECT_EQ(s.m_Recorder.Get(), (Log{"Create@loop", "CreateView@loop", "Activate@loop", "Frame@loop",
                                           "MemoryWarning@loop", "Frame@loop"}))
            << "registered once: the notice comes once";
    });
}

TEST(ApplicationLifeCycle, DeactivationAndActivationWithoutSuspensionHandOverOnce)
{
    RunScenario([](Scenario& s) {
        s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        s.m_Recorder.Clear();
        ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
        s.Activate();
        const int frames = s.m_Recorder.Frames();
        ASSERT_TRUE(s.WaitForFrames(frames + 2));
        // There is no second "Create@loop": the hand-over back only activates the game that
        // already exists.
        EXPECT_EQ(s.m_Recorder.GetAfterFrames(), (Log{"Deactivate@loop", "Activate@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, SuspensionAfterTheParkingRunsOnTheUIThreadAndIsNotResumed)
{
    RunScenario([](Scenario& s) {
        s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        s.m_Recorder.Clear();
        ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
        s.Suspend();
        s.Resume();
        s.Activate();
        // The log ends with "Suspend@ui" at this point, so the condition cannot hold early. A
        // frame at the end means that the thread has woken, activated and ticked.
        ASSERT_TRUE(s.m_Recorder.PumpUntil([&] { return s.m_Recorder.EndsWith("Frame@loop"); }));
        EXPECT_EQ(s.m_Recorder.GetAfterFrames(),
                  (Log{"Deactivate@loop", "Suspend@ui", "Activate@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, SuspensionBeforeTheParkingWaitsForItAndIsResumedOnTheLoopThread)
{
    RunScenario([](Scenario& s) {
        s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        ASSERT_NO_FATAL_FAILURE(s.DeactivateAndSuspendInAFrame());
        s.Resume();
        s.Activate();
        ASSERT_TRUE(s.m_Recorder.PumpUntil([&] { return s.m_Recorder.EndsWith("Frame@loop"); }));
        // The only difference from the previous test is when the suspension arrived. Here it
        // waited for the parking, and the loop thread replays "Resume" before "Activate"; with the
        // thread already parked, the log holds no "Resume" at all.
        EXPECT_EQ(s.m_Recorder.Get(),
                  (Log{"Deactivate@loop", "Suspend@ui", "Resume@loop", "Activate@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, SuspensionWithoutDeactivationTakesTheApplicationFirst)
{
    RunScenario([](Scenario& s) {
        s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        s.m_Recorder.Clear();
        // No Deactivate() call precedes this, yet the loop thread must still report the
        // deactivation before the suspension. Otherwise the application would be suspended while
        // its thread went on ticking.
        s.Suspend();
        s.Resume();
        s.Activate();
        ASSERT_TRUE(s.m_Recorder.PumpUntil([&] { return s.m_Recorder.EndsWith("Frame@loop"); }));
        EXPECT_EQ(s.m_Recorder.GetAfterFrames(),
                  (Log{"Deactivate@loop", "Suspend@ui", "Resume@loop", "Activate@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, SuspensionBeforeTheLoopThreadEverParkedSuspendsNothing)
{
    RunScenario([](Scenario& s) {
        // Closed before Start(), so that it catches the very first tick. Here the test opens it by
        // hand, which proves that Suspend() returns while the thread is still held and does not
        // wait for a parking.
        s.m_TickGate.m_Gate.Close();
        s.Start();
        ASSERT_TRUE(s.m_TickGate.m_Gate.WaitUntilHeld());
        s.Deactivate();
        s.Suspend();
        EXPECT_TRUE(s.m_Recorder.Get().empty());
        s.m_TickGate.m_Gate.Open();
        ASSERT_TRUE(s.WaitUntilParked());
        s.Resume();
        s.Activate();
        ASSERT_TRUE(s.WaitForFrames(1));
        EXPECT_EQ(s.m_Recorder.Get(), (Log{"Create@loop", "CreateView@loop", "Activate@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, BufferedNotificationsAndInputReplayInOrderAtTheNextTick)
{
    RunScenario([](Scenario& s) {
        TestApplication& app = s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        // Holding a frame after its replay gives a fixed window: the five events sent below stay
        // in the buffers until the gate opens.
        app.m_FrameGate.Close();
        ASSERT_TRUE(app.m_FrameGate.WaitUntilHeld());
        s.m_Recorder.Clear();

        s.MemoryWarning();
        app.GetEventListener()->OnEvent(qf::PointerPressEvent(10, 20, 0));
        s.OrientationChange();
        s.OpenURL(L"zebtown://landing");
        app.GetEventListener()->OnEvent(qf::PointerReleaseEvent(30, 40, 0));
        EXPECT_TRUE(s.m_Recorder.Get().empty()) << "nothing is delivered on the UI thread";

        const int frames = s.m_Recorder.Frames();
        app.m_FrameGate.Open();
        ASSERT_TRUE(s.WaitForFrames(frames + 1));
        // Platform notifications first, then input, each in arrival order.
        EXPECT_EQ(s.m_Recorder.Get(), (Log{"MemoryWarning@loop", "OrientationChange@loop",
                                           "OpenURL zebtown://landing@loop", "Press 10,20@loop",
                                           "Release 30,40@loop", "Frame@loop"}));
    });
}

TEST(ApplicationLifeCycle, TheSplashHidesAfterTheFirstDrawnFrameWithAVisibleLayer)
{
    RunScenario([](Scenario& s) {
        qf::Platform::SetSplashScreenVisible(true);
        ASSERT_TRUE(qf::Platform::GetSplashScreenVisible());
        TestApplication& app = s.Start(false);
        ASSERT_NO_FATAL_FAILURE(s.Launch());

        struct Phase {
            const char* name;
            bool probeVisible;
            bool warmup;
            bool draws;
            bool splashAfter;
        };
        // The order of the phases counts. The splash stays through the first three and goes in the
        // last; nothing shows it again, so a phase that hides it cannot come earlier.
        const Phase phases[] = {
            {"only overlays are visible", false, false, true, true},
            {"a warm-up frame", true, true, true, true},
            {"no frame drawn", true, false, false, true},
            {"a drawn frame with a visible layer", true, false, true, false},
        };
        for (const Phase& phase : phases) {
            // Whether a frame draws is set before whether it warms up, and
            // both hold for whole ticks before the layer changes.
            app.m_Draws = phase.draws;
            // Going from the warm-up phase to the undrawn one, the other order would leave a
            // moment in which the visible probe is drawn by an ordinary frame. That would hide the
            // splash one phase too soon.
            app.m_Warmup = phase.warmup;
            ASSERT_TRUE(s.WaitForFrames(s.m_Recorder.Frames() + 2)) << phase.name;
            // The change is made on the loop thread, which owns the layers while the application
            // is active.
            app.RunInNextFrame([&app, visible = phase.probeVisible] { app.GetProbe()->SetVisible(visible); });
            const int frames = s.m_Recorder.Frames();
            ASSERT_TRUE(s.WaitForFrames(frames + 5)) << phase.name;
            if (!phase.splashAfter) {
                ASSERT_TRUE(s.m_Recorder.PumpUntil([] { return !qf::Platform::GetSplashScreenVisible(); }));
            }
            // A request to hide the splash may still wait in the main-thread queue. Running it
            // before the check keeps the phases that expect a visible splash from passing merely
            // because the request was late.
            qf::Platform::PumpMainThreadQueue();
            EXPECT_EQ(qf::Platform::GetSplashScreenVisible(), phase.splashAfter) << phase.name;
        }
    });
}

TEST(ApplicationLifeCycle, AccelerometerSamplesTurnToTheOrientationAtCreationAndAfterEachChange)
{
    RunScenario([](Scenario& s) {
        qf::Platform::SetLandscape(true);
        qf::PlatformSettings::Get().m_DeviceOrientation = 3;
        qf::IAccelerometer* accelerometer = qf::IAccelerometer::GetAccelerometer();
        ASSERT_NE(accelerometer, nullptr);
        accelerometer->SetFrequency(60.0f);
        accelerometer->SetBufferSize(4);
        // One scripted reading of x = 0.5, y = -0.25, read back as the game
        // reads it.
        double timestamp = 1.0;
        auto readOne = [&timestamp, accelerometer] {
            // Each reading is 0.1 later than the one before. The values 0.5 and -0.25 have
            // different sizes and signs, so a swapped axis and a wrong sign both show, and both
            // are exact in binary, so plain equality works.
            const qf::AccelerometerSource::Reading reading{timestamp += 0.1, 0.5f, -0.25f, 1.0f};
            EXPECT_EQ(qf::AccelerometerSource::Get().Deliver(&reading, 1), 1u);
            qf::AccelerationSample sample;
            EXPECT_EQ(accelerometer->GetSamples(1, &sample), 1);
            return std::make_pair(sample.m_Acceleration.getX(), sample.m_Acceleration.getY());
        };

        s.Start();
        ASSERT_NO_FATAL_FAILURE(s.Launch());
        // The sample is turned by a quarter: (x, y) = (0.5, -0.25) becomes (-y, x) = (0.25, 0.5).
        // With the other landscape orientation further down it becomes (y, -x) = (-0.25, -0.5).
        EXPECT_EQ(readOne(), std::make_pair(0.25f, 0.5f)) << "landscape left from the creation on";

        qf::PlatformSettings::Get().m_DeviceOrientation = 4;
        s.OrientationChange();
        ASSERT_TRUE(s.m_Recorder.PumpUntil([&] { return s.m_Recorder.Contains("OrientationChange@loop"); }));
        EXPECT_EQ(readOne(), std::make_pair(-0.25f, -0.5f)) << "landscape right after the change";
        accelerometer->SetFrequency(0.0f);
    });
}

// --- termination ------------------------------------------------------------------

struct TerminationCase {
    // Also the suffix of the generated test's name, so it must be unique and consist of letters
    // and digits only. The test body compares it too, to recognise the case that needs the gate
    // closed before the start.
    const char* name;
    // Brings the application into the state in which termination arrives.
    std::function<void(Scenario&)> prepare;
    Log expected;
};

const std::vector<TerminationCase>& TerminationCases()
{
    // A static inside the function, because the instantiation below asks for the size while the
    // file's globals are still being initialised. A global vector would depend on the order of
    // initialisation.
    static const std::vector<TerminationCase> cases = {
        {"NeverActivated", [](Scenario& s) { ASSERT_TRUE(s.WaitUntilParked()); }, {"Destroy@ui"}},
        {"BeforeTheFirstTick",
         [](Scenario& s) {
             // The loop thread is held before it ever parks; the UI thread's
             // queued work lets it go.
             ASSERT_TRUE(s.m_TickGate.m_Gate.WaitUntilHeld());
         },
         {"Destroy@ui"}},
        {"Running",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             s.m_Recorder.Clear();
         },
         {"Deactivate@loop", "Destroy@ui"}},
        {"Deactivated",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             s.m_Recorder.Clear();
             ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
         },
         {"Deactivate@loop", "Destroy@ui"}},
        {"SuspendedAfterParking",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             s.m_Recorder.Clear();
             ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
             s.Suspend();
         },
         {"Deactivate@loop", "Suspend@ui", "Destroy@ui"}},
        {"SuspendedBeforeParking",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             ASSERT_NO_FATAL_FAILURE(s.DeactivateAndSuspendInAFrame());
         },
         // The parked thread wakes after destruction and resumes nothing.
         {"Deactivate@loop", "Suspend@ui", "Destroy@ui"}},
        {"SuspendedAndResumedButNotActive",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             s.m_Recorder.Clear();
             ASSERT_NO_FATAL_FAILURE(s.DeactivateAndPark());
             s.Suspend();
             // A resumption without an activation leaves no trace in the log: the thread is still
             // parked when termination comes, so the result equals the case before suspension
             // ended.
             s.Resume();
         },
         {"Deactivate@loop", "Suspend@ui", "Destroy@ui"}},
        {"InAModalCallOnTheLoopThread",
         [](Scenario& s) {
             ASSERT_NO_FATAL_FAILURE(s.Launch());
             s.m_Recorder.Clear();
             // A message box waits for the main thread, which is about to
             // terminate instead of running it.
             s.m_App->RunInNextFrame([] { qf::Platform::GetPlatform()->ShowMessage(L"Quit?", {qf::String(L"OK")}); });
             // Waits without pumping. PumpUntil() would run the message box's work on the main
             // thread, and the modal call could end before termination arrives.
             ASSERT_TRUE(s.m_Recorder.WaitUntil([](const Log& log) { return !log.empty() && log.back() == "Block@loop"; }));
         },
         {"Block@loop", "Unblock@loop", "Destroy@ui"}},
    };
    return cases;
}

class ApplicationTermination : public testing::TestWithParam<size_t> {};

TEST_P(ApplicationTermination, EndsTheLoopThreadInEveryState)
{
    const TerminationCase& c = TerminationCases()[GetParam()];
    RunScenario([&c](Scenario& s) {
        // The gate must be closed before Start() creates the thread, too early for `prepare` to do
        // it. It opens on a pump, so the wait inside the destruction is itself what frees the
        // thread.
        if (std::string(c.name) == "BeforeTheFirstTick")
            s.m_TickGate.m_Gate.Close(true);
        TestApplication& app = s.Start();
        ASSERT_NO_FATAL_FAILURE(c.prepare(s));
        // Held here because the application drops its run loop on destruction, and the checks
        // afterwards still have to ask whether the thread ended.
        const std::shared_ptr<qf::IRunLoop> loop = app.GetRunLoop();
        const std::string marker = std::string(s.m_Platform->GetTempPath().c_str()) + "/crashtracking/crashtestdummy.bin";

        s.Destroy();

        EXPECT_TRUE(app.IsDestroyed());
        // A timeout of 0 only asks and does not wait: the thread must have ended by the time
        // Destroy() returned.
        EXPECT_TRUE(loop->WaitForExit(0)) << "the run-loop thread has ended";
        EXPECT_FALSE(static_cast<qf::ThreadedRunLoop&>(*loop).IsRunning());
        EXPECT_EQ(app.GetLayerStack(), nullptr);
        EXPECT_EQ(app.GetEventListener(), nullptr);
        EXPECT_FALSE(app.GetRunLoop());
        EXPECT_FALSE(std::filesystem::exists(marker)) << "a clean end leaves no crash marker";
        // No thread is left that could add anything.
        EXPECT_EQ(s.m_Recorder.GetAfterFrames(), c.expected);

        // Once through the platform and once directly, since the application may no longer be
        // registered after its destruction and the broadcast alone might not reach it.
        s.Destroy();
        app.OnDestroyThreadUnsafe();
        EXPECT_EQ(s.m_Recorder.GetAfterFrames(), c.expected) << "a second termination does nothing";
    });
}

INSTANTIATE_TEST_SUITE_P(States, ApplicationTermination, testing::Range<size_t>(0, TerminationCases().size()),
                         [](const testing::TestParamInfo<size_t>& info) { return TerminationCases()[info.param].name; });

// --- the frame's pause -----------------------------------------------------------------

// Ends the process with a failure unless disarmed within its time: a UI
// thread that waits out an hour's pause would otherwise hold the test that
// long.
class Watchdog {
public:
    explicit Watchdog(const char* failure)
        : m_Thread([this, failure] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Waiting on m_Done, and not on the notification alone, covers a destructor that runs
            // before this thread has begun to wait.
            if (!m_Disarmed.wait_for(lock, 30s, [this] { return m_Done; })) {
                std::fprintf(stderr, "%s\n", failure);
                // Ends the process without running destructors or exit handlers. A normal exit
                // could wait for the very thread that is stuck.
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(m_Mutex);
            m_Done = true;
        }
        m_Disarmed.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Disarmed;
    bool m_Done = false;
    // Declared last so that the mutex, the condition variable and the flag are initialised before
    // the thread that uses them starts.
    std::thread m_Thread;
};

struct PauseCase {
    const char* name;
    // The UI thread takes the application back while the frame pauses.
    std::function<void(Scenario&)> takeBack;
    Log expected;
};

TEST(ApplicationLifeCycle, TakingTheApplicationBackEndsTheFramesPauseAtOnce)
{
    const PauseCase cases[] = {
        {"Termination", [](Scenario& s) { s.Destroy(); }, {"Pause@loop", "PauseEnded@loop", "Deactivate@loop", "Destroy@ui"}},
        {"Suspension",
         [](Scenario& s) {
             s.Deactivate();
             s.Suspend();
         },
         {"Pause@loop", "PauseEnded@loop", "Deactivate@loop", "Suspend@ui"}},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunScenario([&c](Scenario& s) {
            TestApplication& app = s.Start();
            ASSERT_NO_FATAL_FAILURE(s.Launch());
            s.m_Recorder.Clear();
            // An hour's pace, set on the run-loop thread as the game sets it.
            app.RunInNextFrame([&app] {
                // The time is 3600 seconds against the watchdog's 30, so a pause that is not cut
                // short is certain to trip it. Both settings are made in the hook, and the same
                // frame then pauses.
                app.SetMainThreadSleepTime(3600.0f);
                app.m_Pauses.store(true);
            });
            ASSERT_TRUE(s.m_Recorder.WaitUntil([](const Log& log) { return !log.empty() && log.back() == "Pause@loop"; }));
            {
                Watchdog watchdog("the UI thread waited out the run-loop thread's pause");
                c.takeBack(s);
            }
            // "PauseEnded@loop" must come before "Deactivate@loop": the pause is cut short inside
            // the frame, and the thread gives the application up only at its next tick.
            EXPECT_EQ(s.m_Recorder.GetAfterFrames(), c.expected);
        });
    }
}

TEST(ApplicationLifeCycle, ARunLoopThreadThatCannotStartLeavesNothingToWaitFor)
{
    RunScenario([](Scenario& s) {
        // Every new thread now asks for a stack no machine can give.
        pthread_attr_t saved;
        ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        // 2^45 bytes, or 32 TiB, is set as the default for the whole process, so the run loop's
        // own thread creation fails without any hook in the code under test.
        ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 45), 0);
        ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
        zt::StderrCapture capture;
        TestApplication& app = s.Start();
        const std::string written = capture.Finish();
        // Restored before anything else runs, so that later threads of this process can start
        // again.
        pthread_setattr_default_np(&saved);

        EXPECT_EQ(written, "ThreadedRunLoop: the run-loop thread could not be created\n");
        const std::shared_ptr<qf::IRunLoop> loop = app.GetRunLoop();
        EXPECT_FALSE(static_cast<qf::ThreadedRunLoop&>(*loop).IsRunning());
        // The whole life cycle is sent although no thread exists. Each call has to return: a wait
        // for a parking that can never come would hang the test here.
        s.Activate();
        s.Deactivate();
        s.Suspend();
        s.Destroy();
        EXPECT_TRUE(app.IsDestroyed());
        EXPECT_EQ(s.m_Recorder.Get(), Log{"Destroy@ui"}) << "never created, so never suspended";
    });
}

// --- crash tracking and settings ------------------------------------------------------------

class CrashTracking : public testing::Test {
protected:
    std::string Folder() const { return std::string(qf::Platform::GetPlatform()->GetTempPath().c_str()) + "/crashtracking"; }
    std::string CountPath() const { return Folder() + "/crashcount.bin"; }
    std::string MarkerPath() const { return Folder() + "/crashtestdummy.bin"; }
    // The count file is the raw memory of an int32_t, so Bytes(4) is four bytes in the machine's
    // own order.
    static std::string Bytes(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof(value)); }
};

TEST_F(CrashTracking, AStartCountsTheCrashesOfTheRunsBeforeIt)
{
    struct Case {
        const char* name;
        const char* countFile; // null: none
        std::string countBytes;
        bool markerLeft;
        int32_t expected;
        bool tracking;
    };
    // Each start adds one to the stored count if the marker was left: 4 becomes 5. Without a
    // marker the count drops to 0, as 7 does here. A file too short for a whole count reads as 0,
    // so the marker makes it 1, and the largest value stays where it is instead of overflowing.
    const Case cases[] = {
        {"first start", nullptr, "", false, 0, true},
        {"crashed before", "file", Bytes(4), true, 5, true},
        {"ended cleanly", "file", Bytes(7), false, 0, true},
        {"short count file", "file", "\x02\x00", true, 1, true},
        {"count at its limit", "file", Bytes(std::numeric_limits<int32_t>::max()), true,
         std::numeric_limits<int32_t>::max(), true},
        {"count cannot be written", "folder", "", false, 0, false},
    };
    // Set by hand because these cases run without a Scenario. No case activates the application,
    // so the loop thread never creates the game.
    g_UIThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        std::filesystem::remove_all(Folder());
        if (c.countFile || c.markerLeft)
            std::filesystem::create_directories(Folder());
        if (c.countFile && std::string(c.countFile) == "file") {
            ASSERT_TRUE(zt::WriteFile(CountPath(), c.countBytes));
        }
        if (c.countFile && std::string(c.countFile) == "folder") {
            // A folder where the count file belongs cannot be opened for writing.
            std::filesystem::create_directories(CountPath());
        }
        if (c.markerLeft) {
            ASSERT_TRUE(zt::WriteFile(MarkerPath(), ""));
        }

        Recorder recorder;
        auto app = std::make_unique<TestApplication>(recorder, true);
        app->Start();
        // The loop thread stays parked: the application is this thread's.
        app->CreateInitialMounts();
        // The mounts have to exist first, since the marker and the count are addressed under
        // "/tmp".
        app->InitCrashTest();
        EXPECT_EQ(app->GetCrashCount(), c.expected) << c.name;
        EXPECT_EQ(app->IsCrashTrackingEnabled(), c.tracking) << c.name;
        if (c.tracking) {
            EXPECT_EQ(zt::ReadFile(CountPath()), Bytes(c.expected)) << c.name;
            EXPECT_TRUE(std::filesystem::exists(MarkerPath())) << c.name;
        }

        // The marker is there exactly while the game is in the foreground.
        app->OnSuspend();
        // The marker has to go on suspension only when tracking is on; without tracking the
        // condition is false and the check passes whatever lies on the disk.
        EXPECT_FALSE(std::filesystem::exists(MarkerPath()) && c.tracking) << c.name;
        app->OnResume();
        EXPECT_EQ(std::filesystem::exists(MarkerPath()), c.tracking || c.markerLeft) << c.name;
        app->ResetCrashCount();
        if (c.tracking) {
            EXPECT_EQ(zt::ReadFile(CountPath()), Bytes(0)) << c.name;
        }
        app.reset();
        // With tracking, a clean end removes the marker, so the next start would count no crash.
        // Without it, the application leaves the file as it found it.
        EXPECT_EQ(std::filesystem::exists(MarkerPath()), !c.tracking && c.markerLeft) << c.name;
    }
}

TEST(ApplicationSettings, SleepTimeSplitsIntoSecondsAndNanoseconds)
{
    struct Case {
        float seconds;
        int32_t expectedSeconds;
        int32_t expectedNanoseconds;
    };
    // The fraction keeps the sign of the whole: -1.5 gives -1 second and -500000000 nanoseconds.
    // Values out of range, such as 1e20, are cut to the limit of int32_t and have no fraction. The
    // finite fractions used are exact in binary, so the nanoseconds can be compared for equality.
    const Case cases[] = {
        {1.25f, 1, 250000000},
        {0.0f, 0, 0},
        {0.5f, 0, 500000000},
        {-1.5f, -1, -500000000},
        {std::nanf(""), 0, 0},
        {1e20f, std::numeric_limits<int32_t>::max(), 0},
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min(), 0},
    };
    g_UIThread = std::this_thread::get_id();
    Recorder recorder;
    // Never started, so no thread reads the sleep time while the loop below changes it. The
    // destructor still goes through the whole destruction, which has to end without a run-loop
    // thread.
    TestApplication app(recorder, true);
    for (const Case& c : cases) {
        app.SetMainThreadSleepTime(c.seconds);
        EXPECT_EQ(app.GetMainThreadSleepTime().m_Seconds, c.expectedSeconds) << c.seconds;
        EXPECT_EQ(app.GetMainThreadSleepTime().m_Nanoseconds, c.expectedNanoseconds) << c.seconds;
    }
}

} // namespace
