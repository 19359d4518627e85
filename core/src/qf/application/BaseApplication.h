// The engine's application object, one per process. The UI thread creates it
// and drives it with the platform's life-cycle callbacks; the run-loop thread
// ticks it. The application lock says which of the two owns the application,
// and a monitor orders the hand-over between them. It owns the run loop, the
// layer stack, the buffered platform delegate and input listener, the
// game-thread future queue and the frame timer, and it keeps a crash counter
// across runs.
#pragma once

#include "qf/GameThreadFutureQueue.h"
#include "qf/GameTimer.h"
#include "qf/IPlatformDelegate.h"
#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/ThreadMonitor.h"
#include "qf/application/IApplication.h"
#include "qf/debug/DebugHUDFrameCounter.h"
#include "qf/debug/DebugHUDFrameSpikeCounter.h"
#include "qf/debug/DebugHUDTimer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qf {

class BufferedEventListener;
class BufferedPlatformDelegate;
class IEventListener;
class IRunLoop;
class Layer;
class LayerStack;

class BaseApplication : public IPlatformDelegate, public IApplication {
public:
    // The states of the hand-over monitor.
    enum MonitorState : int32_t {
        // The run-loop thread has never parked.
        MonitorNeverParked = 0,
        // It runs again after parking, without a suspension in between.
        MonitorRunning = 1,
        // It is parked on the application lock, or blocked in a modal call.
        MonitorParked = 2,
        // The application was suspended while it was parked.
        MonitorSuspended = 3,
        // The application is being destroyed.
        MonitorDestroyed = 4,
    };

    // An optional pause of the run-loop thread in each frame.
    struct SleepTime {
        int32_t m_Seconds = 0;
        int32_t m_Nanoseconds = 0;
    };

    // On the UI thread. The UI thread holds the application until its first
    // activation. Nothing reaches the application and no thread runs until
    // Start().
    BaseApplication();
    // Ends the run-loop thread first when the application was never
    // destroyed. By then the subclasses are gone, so a subclass that can be
    // deleted while ticks run destroys the application in its own destructor.
    ~BaseApplication() override;
    BaseApplication(const BaseApplication&) = delete;
    BaseApplication& operator=(const BaseApplication&) = delete;

    // On the UI thread, once the most derived constructor has run: registers
    // the application with the platform and starts the run loop, whose
    // thread parks at its first tick. Only the first call counts, and none
    // after destruction.
    void Start() override;

    // The instance; null before construction and after destruction.
    static BaseApplication* GetBaseApplication();
    // A layer the host draws over every application it runs (its view-kit
    // window): pushed as the first overlay when an application is created,
    // so the game's own layers stay below it. Null takes it away.
    static void SetHostOverlay(const std::shared_ptr<Layer>& layer);
    // Any thread: the application's creation on the run-loop thread (its
    // mounts among it) has ended.
    static bool IsCreated();

    // Whether the caller is the thread that ticks the application.
    bool InRunLoopThread() const;
    // Whether the caller is the thread that created the game (OnCreate runs
    // on the run-loop thread, so this is the game's update thread).
    bool InMainThread() const;
    // Whole seconds and nanoseconds, each truncated; values beyond the range
    // are cut to it, and one that is not a number pauses nothing.
    void SetMainThreadSleepTime(float seconds);
    const SleepTime& GetMainThreadSleepTime() const { return m_SleepTime; }

    int32_t GetCrashCount() const { return m_CrashCount; }
    // Reads the crash count, counts a crash when the marker of the previous
    // run is still there, writes the count back and, when it could be
    // written, tracks crashes from now on: the marker is there while the
    // application runs in the foreground.
    void InitCrashTest();
    // The game has loaded: the count starts again at 0.
    void ResetCrashCount();

    // What views deliver input to: the buffered listener with a threaded run
    // loop, else the layer stack. Null after destruction.
    IEventListener* GetEventListener() const { return m_EventListener; }
    LayerStack* GetLayerStack() const { return m_LayerStack.get(); }
    // True once destruction has begun: ticks return at once from then on.
    bool IsDestroyed() const { return m_Destroyed.load(); }

    // --- platform callbacks --------------------------------------------------

    // Run-loop thread, at the first tick after the first activation.
    void OnCreate() override;
    // UI thread, after OnDestroyThreadUnsafe (or directly without buffering):
    // deletes what the run-loop thread used, once that thread has ended.
    void OnDestroy() override;
    // UI thread. Ends in every state: once the run-loop thread has parked,
    // or when it cannot park because it has ended or never ran, the
    // application is marked destroyed, the loop is told to stop, the UI
    // thread lets go of the application lock and waits for the thread to
    // end while it still runs queued main-thread work; then OnDestroy().
    void OnDestroyThreadUnsafe() override;
    void OnActivate() override;
    // UI thread: lets the run-loop thread have the application again.
    void OnActivateThreadUnsafe() override;
    void OnDeactivate() override;
    // UI thread: takes the application; the run-loop thread parks at its
    // next tick. A second deactivation takes nothing more.
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    // UI thread: once the run-loop thread has parked, suspends on the
    // calling thread. Nothing happens when it never parked.
    void OnSuspendThreadUnsafe() override;
    void OnResume() override;
    void OnResumeThreadUnsafe() override;
    void OnMemoryWarning() override;
    // Turns accelerometer samples to the new interface orientation.
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;
    void OnRegisterDeviceToken() override;
    // Run-loop thread: takes over from the UI thread or parks, creates and
    // activates the game at its first chance, then updates and draws.
    void OnRunLoopTick() override;
    void OnPreRender() override;
    // A modal call on the run-loop thread begins and ends.
    void OnBlock() override;
    void OnUnblock() override;

    // --- what applications add -----------------------------------------------

    virtual bool ShouldInterceptPushNotifications();
    virtual void QueueRemoteNotification(const String& message, const CString& payload);
    // Advances the frame timer and updates the layer stack.
    virtual void OnUpdate();
    virtual void OnPostRender();
    // The multisample samples the application wants; 0 for none.
    virtual int GetMaxSamples();
    virtual bool WantExternalScreen();
    virtual std::shared_ptr<IRunLoop> CreateRunLoop();
    // "/var" from the documents' "var" folder and "/tmp" from the temporary
    // folder, both of the platform's own file system.
    virtual void CreateInitialMounts();
    virtual void CreateApplicationView() = 0;
    // True when a frame was drawn and presented.
    virtual bool UpdateAndRender() = 0;
    virtual bool IsInWarmupFrame();

protected:
    // Run-loop thread: the frame's pause of m_SleepTime, which leaves the
    // processor to other threads. It ends early whenever the UI thread waits
    // for this thread to park or to end, so that taking the application back
    // (to suspend or to quit) never waits out the pace.
    void PauseRunLoop();

    ThreadLock m_Lock;
    ThreadMonitor m_Monitor;
    // Written by the run-loop thread, read by the UI thread.
    std::atomic<bool> m_Blocked{false};
    SleepTime m_SleepTime;
    std::shared_ptr<IRunLoop> m_RunLoop;
    std::unique_ptr<LayerStack> m_LayerStack;
    std::unique_ptr<BufferedPlatformDelegate> m_Delegate;
    std::unique_ptr<BufferedEventListener> m_BufferedListener;
    IEventListener* m_EventListener = nullptr;
    GameThreadFutureQueue m_FutureQueue;
    GameTimer m_Timer;
    debug::DebugHUDFrameCounter m_FrameCounter;
    debug::DebugHUDFrameSpikeCounter m_FrameSpikeCounter;
    debug::DebugHUDTimer m_FrameTimer;
    debug::DebugHUDTimer m_UpdateTimer;
    debug::DebugHUDTimer m_EventTimer;
    debug::DebugHUDTimer m_PrepareTimer;
    debug::DebugHUDTimer m_RenderTimer;
    debug::DebugHUDTimer m_RenderThreadTimer;
    debug::DebugHUDTimer m_RenderStallTimer;
    debug::DebugHUDTimer m_PresentTimer;
    int32_t m_DrawCallLimit = -1;
    int32_t m_SkipDrawCalls = 0;
    std::atomic<int32_t> m_MainThreadID{0};
    CString m_CrashMarkerPath = "/tmp/crashtracking/crashtestdummy.bin";
    CString m_CrashCountPath = "/tmp/crashtracking/crashcount.bin";
    bool m_CrashTrackingEnabled = false;
    int32_t m_CrashCount = 0;
    bool m_CrashMarkerExists = false;

private:
    struct PauseState;
    // UI thread: while one exists, the run-loop thread's pause ends at once.
    class ScopedLoopWait;

    // The accelerometer, when there is one, takes the interface orientation.
    void RefreshAccelerometerOrientation();
    // The run-loop thread parks or blocks: state 2, unless the UI thread has
    // already moved on to suspension or destruction (then -1). Returns the
    // state it replaced.
    int32_t EnterParkedState();
    // UI thread: waits until the run-loop thread is parked (state 2, or 3 as
    // well when `orSuspended`), then sets `next`; runs queued main-thread
    // work meanwhile. False when the thread has ended instead.
    bool AwaitParking(bool orSuspended, int32_t next);
    // No run-loop thread is left (or none ever ran).
    bool LoopThreadEnded() const;
    // Whether the calling thread holds the application through a life-cycle
    // callback.
    bool HoldsApplication();
    // Marks the application destroyed and ends the run-loop thread: stops
    // the loop, lets go of every level of the application lock the caller
    // holds and waits for the thread while running queued main-thread work.
    void EndRunLoopThread();
    bool WriteCrashCount();
    bool CreateCrashMarker();
    void DeleteCrashMarker();

    // The levels of m_Lock that the life-cycle callbacks (and the
    // constructor) hold; changed only by the lock's owner.
    int32_t m_LockDepth = 0;
    // Start() has run; UI thread only.
    bool m_Started = false;
    std::atomic<bool> m_Destroyed{false};
    // Modal calls in progress on the run-loop thread, and the state the
    // outermost one found; touched by that thread only.
    int32_t m_BlockDepth = 0;
    int32_t m_StateBeforeBlock = -1;
    // What ends the run-loop thread's pause early.
    std::unique_ptr<PauseState> m_Pause;

    static std::atomic<BaseApplication*> s_BaseApplication;
};

} // namespace qf
