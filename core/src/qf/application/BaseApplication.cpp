// The application object: the hand-over between the UI thread and the
// run-loop thread, the life-cycle callbacks, termination and crash tracking.
#include "qf/application/BaseApplication.h"

#include "qf/ApplicationEvents.h"
#include "qf/BufferedEventListener.h"
#include "qf/IAccelerometer.h"
#include "qf/IOutputStream.h"
#include "qf/IRunLoop.h"
#include "qf/IThread.h"
#include "qf/Memory.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/application/BufferedPlatformDelegate.h"
#include "qf/debug/DebugGraphLayer.h"
#include "qf/debug/ActionValueDatabase.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuLayer.h"
#include "qf/layer/LayerStack.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace qf {

namespace {

// The tick's record of the game's life. There is one application per
// process, so these belong to the process, not to an instance.
uint32_t s_TickCount = 0;
bool s_Created = false;
bool s_Active = false;
// s_Created for other threads.
std::atomic<bool> s_CreatedSeen {false};

// How long the UI thread waits for the run-loop thread at a time before it
// runs queued main-thread work again.
constexpr int32_t kWaitSliceMilliseconds = 5;

void ExitFromMenu(void*)
{
    if (Platform* platform = Platform::GetPlatform())
        platform->Exit();
}

} // namespace

std::atomic<BaseApplication*> BaseApplication::s_BaseApplication{nullptr};

struct BaseApplication::PauseState {
    std::mutex m_Mutex;
    std::condition_variable m_Cut;
    // The UI thread's waits for the run-loop thread now in progress.
    int32_t m_LoopWaits = 0;
};

class BaseApplication::ScopedLoopWait {
public:
    explicit ScopedLoopWait(PauseState& pause)
        : m_Pause(pause)
    {
        std::lock_guard<std::mutex> hold(m_Pause.m_Mutex);
        ++m_Pause.m_LoopWaits;
        m_Pause.m_Cut.notify_all();
    }
    ~ScopedLoopWait()
    {
        std::lock_guard<std::mutex> hold(m_Pause.m_Mutex);
        --m_Pause.m_LoopWaits;
    }
    ScopedLoopWait(const ScopedLoopWait&) = delete;
    ScopedLoopWait& operator=(const ScopedLoopWait&) = delete;

private:
    PauseState& m_Pause;
};

BaseApplication::BaseApplication()
    : m_Monitor(MonitorNeverParked)
    , m_LayerStack(std::make_unique<LayerStack>())
    , m_FrameCounter("FPS")
    , m_FrameSpikeCounter("FPS-Spike")
    , m_FrameTimer("time-frame")
    , m_UpdateTimer("time-update")
    , m_EventTimer("time-event")
    , m_PrepareTimer("time-prepare")
    , m_RenderTimer("time-render")
    , m_RenderThreadTimer("time-renderthread")
    , m_RenderStallTimer("time-renderstall")
    , m_PresentTimer("time-present")
    , m_Pause(std::make_unique<PauseState>())
{
    s_BaseApplication.store(this);
    // Held until the first activation, so the run-loop thread cannot tick
    // the application before then.
    m_Lock.Lock();
    m_LockDepth = 1;

    m_Delegate = std::make_unique<BufferedPlatformDelegate>(*this);
    m_RunLoop = IRunLoop::CreateRunLoop();
    const bool threaded = m_RunLoop->IsThreaded();
    if (threaded) {
        m_BufferedListener = std::make_unique<BufferedEventListener>(*m_LayerStack);
        m_EventListener = m_BufferedListener.get();
    } else {
        m_BufferedListener.reset();
        m_EventListener = m_LayerStack.get();
    }
    m_Delegate->SetBuffered(threaded);
}

void BaseApplication::Start()
{
    // Not in the constructor: the platform and the run-loop thread call
    // virtual operations, and before the most derived constructor has run
    // they would reach an object that is still being built.
    if (m_Started || m_Destroyed.load())
        return;
    m_Started = true;
    if (Platform* platform = Platform::GetPlatform())
        platform->AddPlatformDelegate(m_Delegate.get());
    m_RunLoop->Start();
}

BaseApplication::~BaseApplication()
{
    if (!m_Destroyed.load()) {
        // Never destroyed through the platform: the platform must forget the
        // delegate and the run-loop thread must end before they go.
        if (Platform* platform = Platform::GetPlatform(); platform && m_Delegate)
            platform->RemovePlatformDelegate(m_Delegate.get());
        EndRunLoopThread();
    }
    m_BufferedListener.reset();
    m_EventListener = nullptr;
    m_Delegate.reset();
    m_LayerStack.reset();
    m_RunLoop.reset();
    BaseApplication* self = this;
    s_BaseApplication.compare_exchange_strong(self, nullptr);
}

BaseApplication* BaseApplication::GetBaseApplication()
{
    return s_BaseApplication.load();
}

bool BaseApplication::InRunLoopThread() const
{
    return m_RunLoop && m_RunLoop->IsThreadExecuting();
}

bool BaseApplication::InMainThread() const
{
    return IThread::GetCurrentThreadID() == m_MainThreadID.load();
}

void BaseApplication::SetMainThreadSleepTime(float seconds)
{
    if (std::isnan(seconds)) {
        m_SleepTime = SleepTime();
        return;
    }
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    if (seconds >= kLimit || seconds <= -kLimit) {
        m_SleepTime.m_Seconds = seconds > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
        m_SleepTime.m_Nanoseconds = 0;
        return;
    }
    const int32_t whole = static_cast<int32_t>(seconds);
    m_SleepTime.m_Seconds = whole;
    m_SleepTime.m_Nanoseconds = static_cast<int32_t>((seconds - static_cast<float>(whole)) * 1000000000.0f);
}

// --- the tick ---------------------------------------------------------------------

void BaseApplication::PauseRunLoop()
{
    const std::chrono::nanoseconds pause =
        std::chrono::seconds(m_SleepTime.m_Seconds) + std::chrono::nanoseconds(m_SleepTime.m_Nanoseconds);
    if (pause <= std::chrono::nanoseconds::zero())
        return;
    std::unique_lock<std::mutex> lock(m_Pause->m_Mutex);
    m_Pause->m_Cut.wait_for(lock, pause, [this] { return m_Pause->m_LoopWaits > 0; });
}

void BaseApplication::OnRunLoopTick()
{
    if (m_Destroyed.load())
        return;
    if (s_TickCount++ % 32 == 0)
        debug::ValidateHeap();

    if (!m_Lock.TryLock()) {
        // The UI thread owns the application: park until it lets go.
        if (s_Created && s_Active)
            OnDeactivate();
        m_Blocked.store(true);
        EnterParkedState();
        s_Active = false;
        m_Lock.Lock();
        if (m_Destroyed.load()) {
            m_Lock.Unlock();
            return;
        }
        if (m_Monitor.Change(MonitorSuspended, MonitorRunning))
            OnResume();
        else
            m_Monitor.Set(MonitorRunning);
        m_Blocked.store(false);
    }
    m_Lock.Unlock();

    if (!s_Active) {
        if (!s_Created) {
            OnCreate();
            s_Created = true;
            s_CreatedSeen.store(true);
            if (debug::DebugMenu::IsEnabled())
                debug::DebugMenu::LogFolders();
        }
        OnActivate();
        s_Active = true;
    }

    const bool warmup = IsInWarmupFrame();
    const bool drawn = UpdateAndRender();
    if (drawn && !warmup && Platform::GetSplashScreenVisible() && m_LayerStack &&
        m_LayerStack->GetVisibleLayerCount() >= 1)
        Platform::SetSplashScreenVisible(false);
}

namespace {

std::mutex s_HostOverlayLock;
std::shared_ptr<Layer> s_HostOverlay;

} // namespace

bool BaseApplication::IsCreated()
{
    return s_CreatedSeen.load();
}

void BaseApplication::SetHostOverlay(const std::shared_ptr<Layer>& layer)
{
    std::lock_guard<std::mutex> guard(s_HostOverlayLock);
    s_HostOverlay = layer;
}

// --- life cycle on the run-loop thread ------------------------------------------

void BaseApplication::OnCreate()
{
    m_MainThreadID.store(IThread::GetCurrentThreadID());
    CString name = "Run Loop - Version: ";
    if (Platform* platform = Platform::GetPlatform())
        name += StringToCString(platform->GetApplicationVersion());
    IThread::SetName(name.c_str());

    CreateInitialMounts();
    CreateApplicationView();
    // The menu's saved values live in the documents, which exist from here on.
    debug::ActionValueDatabase::InstallForDocuments();
    debug::DebugMenu::Load("Core");
    RefreshAccelerometerOrientation();

    if (m_LayerStack) {
        std::shared_ptr<Layer> host;
        {
            std::lock_guard<std::mutex> guard(s_HostOverlayLock);
            host = s_HostOverlay;
        }
        if (host)
            m_LayerStack->PushOverlay(host);
        m_LayerStack->PushOverlay(std::make_shared<debug::DebugGraphLayer>());
        m_LayerStack->PushOverlay(std::make_shared<debug::DebugMenuLayer>());
    }
    debug::DebugMenu::Add("Core/Shutdown", &ExitFromMenu, nullptr);
    debug::DebugMenu::Add("Core/Draw Calls", &m_DrawCallLimit, -1, 10000);
    debug::DebugMenu::Add("Core/Skip Draw Calls", &m_SkipDrawCalls, 0, 10000);
}

void BaseApplication::OnActivate()
{
    if (m_LayerStack)
        m_LayerStack->OnEvent(AppActivateEvent());
}

void BaseApplication::OnDeactivate()
{
    if (m_LayerStack)
        m_LayerStack->OnEvent(AppDeactivateEvent());
}

void BaseApplication::OnSuspend()
{
    if (m_LayerStack)
        m_LayerStack->OnEvent(AppSuspendEvent());
    if (m_CrashTrackingEnabled && m_CrashMarkerExists)
        DeleteCrashMarker();
}

void BaseApplication::OnResume()
{
    if (m_CrashTrackingEnabled && !m_CrashMarkerExists)
        m_CrashMarkerExists = CreateCrashMarker();
    if (m_LayerStack)
        m_LayerStack->OnEvent(AppResumeEvent());
}

void BaseApplication::OnUpdate()
{
    const int32_t step = m_Timer.Tick();
    if (m_LayerStack)
        m_LayerStack->OnUpdate(Timestep(step));
}

// --- life cycle on the UI thread --------------------------------------------------

void BaseApplication::OnDeactivateThreadUnsafe()
{
    if (m_Destroyed.load())
        return;
    const bool loopThread = InRunLoopThread();
    m_Lock.Lock();
    if (!loopThread && m_LockDepth > 0) {
        // Already ours: one activation must be enough to give it back.
        m_Lock.Unlock();
        return;
    }
    ++m_LockDepth;
    if (loopThread) {
        OnDeactivate();
        EnterParkedState();
    } else if (m_RunLoop) {
        m_RunLoop->OnDeactivating();
    }
}

void BaseApplication::OnActivateThreadUnsafe()
{
    if (m_Destroyed.load())
        return;
    // Only a level held through a life-cycle callback is let go; a lock that
    // another thread holds is left alone.
    if (m_Lock.TryLock()) {
        if (m_LockDepth > 0) {
            --m_LockDepth;
            m_Lock.Unlock();
        }
        m_Lock.Unlock();
    }
    if (InRunLoopThread()) {
        OnActivate();
        m_Monitor.Change(MonitorParked, MonitorRunning);
    }
}

void BaseApplication::OnSuspendThreadUnsafe()
{
    if (m_Destroyed.load())
        return;
    if (m_RunLoop && m_RunLoop->IsThreaded() && !InRunLoopThread() && !m_Blocked.load()) {
        // The run-loop thread only parks while the UI thread holds the
        // application; without a deactivation before, the wait below would
        // never end.
        if (!HoldsApplication())
            OnDeactivateThreadUnsafe();
        if (m_Monitor.Get() == MonitorNeverParked)
            return;
        AwaitParking(false, MonitorSuspended);
    }
    OnSuspend();
}

void BaseApplication::OnResumeThreadUnsafe()
{
    if (m_Destroyed.load())
        return;
    if (InRunLoopThread())
        OnResume();
}

void BaseApplication::OnDestroyThreadUnsafe()
{
    if (m_Destroyed.load())
        return;
    m_Lock.Lock();
    ++m_LockDepth;
    // The run-loop thread cannot wait for itself to park.
    if (InRunLoopThread() || !AwaitParking(true, MonitorDestroyed))
        m_Monitor.Set(MonitorDestroyed);
    EndRunLoopThread();
    OnDestroy();
}

void BaseApplication::OnDestroy()
{
    // Called directly the run-loop thread may still run; what it uses must
    // outlive it.
    if (!m_Destroyed.load())
        EndRunLoopThread();
    if (m_CrashTrackingEnabled && m_CrashMarkerExists)
        DeleteCrashMarker();
    if (Platform* platform = Platform::GetPlatform(); platform && m_Delegate)
        platform->RemovePlatformDelegate(m_Delegate.get());
    debug::DebugMenu::SaveAllAutosaveItems();
    debug::DebugMenu::ReleaseDebugMenuLayer();

    m_EventListener = nullptr;
    m_LayerStack.reset();
    m_Delegate.reset();
    m_BufferedListener.reset();
    m_RunLoop.reset();
}

void BaseApplication::OnBlock()
{
    if (!InRunLoopThread() || m_BlockDepth++ > 0)
        return;
    m_Blocked.store(true);
    m_StateBeforeBlock = EnterParkedState();
}

void BaseApplication::OnUnblock()
{
    if (!InRunLoopThread() || m_BlockDepth == 0 || --m_BlockDepth > 0)
        return;
    m_Blocked.store(false);
    // Running again: a later suspension must not take the state of the
    // modal call for a parking.
    if (m_StateBeforeBlock >= 0)
        m_Monitor.Change(MonitorParked, m_StateBeforeBlock == MonitorNeverParked ? MonitorNeverParked : MonitorRunning);
}

void BaseApplication::OnOrientationChange()
{
    RefreshAccelerometerOrientation();
}

void BaseApplication::RefreshAccelerometerOrientation()
{
    // Samples are turned to the interface orientation when they are read, so
    // the accelerometer must know each new one.
    if (IAccelerometer* accelerometer = IAccelerometer::GetAccelerometer())
        accelerometer->RefreshOrientation();
}

// --- callbacks without work here ------------------------------------------------

void BaseApplication::OnMemoryWarning()
{
}

void BaseApplication::OnMusicPlayerStateChange()
{
}

void BaseApplication::OnRegisterDeviceToken()
{
}

void BaseApplication::OnPreRender()
{
}

bool BaseApplication::ShouldInterceptPushNotifications()
{
    return false;
}

void BaseApplication::QueueRemoteNotification(const String& message, const CString& payload)
{
    (void)message;
    (void)payload;
}

void BaseApplication::OnPostRender()
{
}

int BaseApplication::GetMaxSamples()
{
    return 0;
}

bool BaseApplication::WantExternalScreen()
{
    return false;
}

std::shared_ptr<IRunLoop> BaseApplication::CreateRunLoop()
{
    return IRunLoop::CreateRunLoop();
}

void BaseApplication::CreateInitialMounts()
{
    Platform* platform = Platform::GetPlatform();
    VFS* vfs = VFS::GetVFS();
    if (!platform || !vfs)
        return;
    const std::shared_ptr<IFileSystem> files = Platform::GetFileSystem();
    vfs->Mount(files, Path::Join(platform->GetDocumentPath(), "var"), "/var");
    vfs->Mount(files, platform->GetTempPath(), "/tmp");
}

bool BaseApplication::IsInWarmupFrame()
{
    return false;
}

// --- crash tracking ------------------------------------------------------------------

void BaseApplication::InitCrashTest()
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    int32_t count = 0;
    if (std::unique_ptr<IInputStream> input = vfs->OpenInputStream(m_CrashCountPath)) {
        if (input->Read(&count, sizeof(count)) != static_cast<int>(sizeof(count)))
            count = 0;
    }
    m_CrashMarkerExists = vfs->FileExists(m_CrashMarkerPath);
    if (!m_CrashMarkerExists)
        m_CrashCount = 0;
    else
        m_CrashCount = count < std::numeric_limits<int32_t>::max() ? count + 1 : count;

    if (!WriteCrashCount())
        return;
    m_CrashTrackingEnabled = true;
    if (!m_CrashMarkerExists)
        m_CrashMarkerExists = CreateCrashMarker();
    debug::DebugMenu::Add("Core/Crash Count", &m_CrashCount, 0, 50);
}

void BaseApplication::ResetCrashCount()
{
    m_CrashCount = 0;
    WriteCrashCount();
}

bool BaseApplication::WriteCrashCount()
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IOutputStream> output = vfs ? vfs->OpenOutputStream(m_CrashCountPath) : nullptr;
    if (!output)
        return false;
    const bool written = output->Write(&m_CrashCount, sizeof(m_CrashCount)) == static_cast<int>(sizeof(m_CrashCount));
    output->Close();
    return written && !output->HadError();
}

bool BaseApplication::CreateCrashMarker()
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IOutputStream> output = vfs ? vfs->OpenOutputStream(m_CrashMarkerPath) : nullptr;
    if (!output)
        return false;
    output->Close();
    return true;
}

void BaseApplication::DeleteCrashMarker()
{
    if (VFS* vfs = VFS::GetVFS())
        vfs->DeleteFile(m_CrashMarkerPath);
    m_CrashMarkerExists = false;
}

// --- the hand-over ---------------------------------------------------------------------

int32_t BaseApplication::EnterParkedState()
{
    for (;;) {
        const int32_t state = m_Monitor.Get();
        if (state == MonitorSuspended || state == MonitorDestroyed)
            return -1;
        if (m_Monitor.Change(state, MonitorParked))
            return state;
    }
}

bool BaseApplication::AwaitParking(bool orSuspended, int32_t next)
{
    // A thread in its frame's pause parks only once the pause is over.
    ScopedLoopWait waiting(*m_Pause);
    for (;;) {
        const int32_t state = m_Monitor.Get();
        if ((state == MonitorParked || (orSuspended && state == MonitorSuspended)) && m_Monitor.Change(state, next))
            return true;
        if (LoopThreadEnded())
            return false;
        // The run-loop thread may be waiting for the main thread before it
        // can park; and it may end instead, which the monitor does not tell.
        Platform::PumpMainThreadQueue();
        m_Monitor.WaitForChange(state, kWaitSliceMilliseconds);
    }
}

bool BaseApplication::LoopThreadEnded() const
{
    return !m_RunLoop || m_RunLoop->WaitForExit(0);
}

bool BaseApplication::HoldsApplication()
{
    if (!m_Lock.TryLock())
        return false;
    const bool held = m_LockDepth > 0;
    m_Lock.Unlock();
    return held;
}

void BaseApplication::EndRunLoopThread()
{
    m_Lock.Lock();
    ++m_LockDepth;
    m_Destroyed.store(true);
    // Without the loop's own lock: its thread may be parked on ours.
    if (m_RunLoop)
        m_RunLoop->RequestStop();
    while (m_LockDepth > 0) {
        --m_LockDepth;
        m_Lock.Unlock();
    }
    if (!m_RunLoop || InRunLoopThread())
        return;
    // A parked thread wakes, sees the application destroyed and leaves; one
    // in its frame's pause leaves at once.
    ScopedLoopWait waiting(*m_Pause);
    for (;;) {
        Platform::PumpMainThreadQueue();
        if (m_RunLoop->WaitForExit(kWaitSliceMilliseconds))
            return;
    }
}

} // namespace qf
