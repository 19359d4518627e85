// Watches the frames the game's GL view presents, on the run-loop thread:
// after a set number (or when asked) it reads the last frame back, writes it
// as PNG and says that the program may end; on request it writes a frame as
// PNG on the way.
#pragma once

#include "qf/IPlatformDelegate.h"
#include "qf/String.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qf {
class IView;
class ViewM3GBridge;
}

class FrameRecorder : public qf::IPlatformDelegate {
public:
    // After `frames` presented frames (0: never) writes the last one to
    // `screenshotPath` (when not empty) and then calls `finished` once, on
    // the run-loop thread, with whether the screenshot was written. The
    // recorder must be registered with the platform after the application,
    // so that it sees each tick's frame once the tick has drawn it.
    // `seconds` (above 0) ends the watch after that much wall time from now
    // as well, whichever limit comes first.
    FrameRecorder(int64_t frames, qf::CString screenshotPath, std::function<void(bool)> finished,
                  double seconds = 0);

    // Frames the game's view has presented while the recorder watched.
    int64_t GetFrameCount() const { return m_FrameCount.load(); }
    bool IsFinished() const { return m_Done.load(); }

    // What became of a requested screenshot.
    enum ShotResult : int {
        kShotPending = 0,
        kShotWritten = 1,
        kShotFailed = 2,
    };
    // From any thread: writes the first frame the view presents after this
    // call to `path`, then stores the result in `result`. A new request
    // replaces one still pending, which then reports failure.
    void RequestScreenshot(qf::CString path, std::shared_ptr<std::atomic<int>> result);
    // From any thread: the watch ends at the next tick, as after the last
    // frame (with the screenshot, when one was asked for).
    void RequestFinish() { m_FinishRequested.store(true); }

    void OnRunLoopTick() override;

    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}

private:
    struct ShotRequest {
        qf::CString m_Path;
        // The frame count when it was asked for.
        int64_t m_After = 0;
        std::shared_ptr<std::atomic<int>> m_Result;
    };

    // Reads the view's presented frame back and writes it to `path`.
    static bool WriteFrame(qf::ViewM3GBridge& view, const qf::CString& path);
    bool IsPastDeadline() const;
    // Marks the watch done and says so, once.
    void Finish(bool written);

    int64_t m_Frames;
    // When the wall-time limit ends the watch; unset without one.
    std::optional<std::chrono::steady_clock::time_point> m_Deadline;
    qf::CString m_ScreenshotPath;
    std::function<void(bool)> m_OnFinished;
    // The top view of screen 0 when it was last not a text field.
    std::weak_ptr<qf::IView> m_LastGameView;
    // The view's present count at the last tick; -1 while there is no view.
    int64_t m_LastPresentCount = -1;
    std::atomic<int64_t> m_FrameCount{0};
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_FinishRequested{false};
    std::mutex m_ShotLock;
    std::optional<ShotRequest> m_Shot;
};
