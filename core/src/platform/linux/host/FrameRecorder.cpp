// Counting presented frames and writing the last one as PNG.
#include "platform/linux/host/FrameRecorder.h"

#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "platform/linux/host/ViewM3GBridge.h"
#include "platform/linux/host/ViewM3GContextBinder.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/IRenderBufferGLES.h"

#include <memory>

namespace {

// The game's GL view on screen 0, when it is the top view there. Text fields
// and views over part of the game (an ad's) lie over it without hiding it:
// under one, the view last seen stays.
std::shared_ptr<qf::IView> GameView(const std::shared_ptr<qf::IView>& top, std::weak_ptr<qf::IView>& last)
{
    if (dynamic_cast<qf::TextInputViewBridge*>(top.get()) || (top && !top->TakesTheScreensTouches()))
        return last.lock();
    last = top;
    return top;
}

} // namespace

FrameRecorder::FrameRecorder(int64_t frames, qf::CString screenshotPath, std::function<void(bool)> finished,
                             double seconds)
    : m_Frames(frames)
    , m_ScreenshotPath(std::move(screenshotPath))
    , m_OnFinished(std::move(finished))
{
    if (seconds > 0)
        m_Deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
}

bool FrameRecorder::IsPastDeadline() const
{
    return m_Deadline && std::chrono::steady_clock::now() >= *m_Deadline;
}

void FrameRecorder::Finish(bool written)
{
    m_Done.store(true);
    if (m_OnFinished)
        m_OnFinished(written);
}

void FrameRecorder::OnRunLoopTick()
{
    if (m_Done.load() || !qf::Platform::IsInitialized())
        return;
    qf::Platform* platform = qf::Platform::GetPlatform();
    if (!platform)
        return;
    // Held for the tick: the view stack belongs to this thread's game.
    std::shared_ptr<qf::IView> top = GameView(platform->GetView(0), m_LastGameView);
    auto* view = dynamic_cast<qf::ViewM3GBridge*>(top.get());
    if (!view) {
        // Time is up with nothing presented: the program ends all the same.
        if (IsPastDeadline() || m_FinishRequested.load())
            Finish(false);
        return;
    }
    int64_t presented = view->GetView()->GetPresentCount();
    if (m_LastPresentCount >= 0 && presented > m_LastPresentCount)
        m_FrameCount.fetch_add(presented - m_LastPresentCount);
    else if (m_LastPresentCount < 0)
        m_FrameCount.store(presented);
    m_LastPresentCount = presented;

    std::optional<ShotRequest> shot;
    {
        std::lock_guard<std::mutex> hold(m_ShotLock);
        if (m_Shot && m_FrameCount.load() > m_Shot->m_After) {
            shot = std::move(m_Shot);
            m_Shot.reset();
        }
    }
    if (shot)
        shot->m_Result->store(WriteFrame(*view, shot->m_Path) ? kShotWritten : kShotFailed);

    const bool enoughFrames = m_Frames > 0 && m_FrameCount.load() >= m_Frames;
    if (!enoughFrames && !IsPastDeadline() && !m_FinishRequested.load())
        return;
    const bool written = !m_ScreenshotPath.empty() && WriteFrame(*view, m_ScreenshotPath);
    Finish(written);
}

void FrameRecorder::RequestScreenshot(qf::CString path, std::shared_ptr<std::atomic<int>> result)
{
    std::lock_guard<std::mutex> hold(m_ShotLock);
    if (m_Shot)
        m_Shot->m_Result->store(kShotFailed);
    m_Shot = ShotRequest{std::move(path), m_FrameCount.load(), std::move(result)};
}

bool FrameRecorder::WriteFrame(qf::ViewM3GBridge& view, const qf::CString& path)
{
    // The presented buffer stays readable until the next frame draws.
    std::shared_ptr<qf::m3g::IRenderBufferGLES> buffer =
        std::dynamic_pointer_cast<qf::m3g::IRenderBufferGLES>(view.GetRenderBuffer());
    qf::m3g::FramePixels frame;
    if (ViewM3GContextBinder* binder = view.GetView()->GetContextBinder())
        binder->Bind();
    const bool written = buffer && buffer->ReadPixels(frame) && qf::WriteFramePNG(path.c_str(), frame);
    if (written)
        qf::log::info.GetStream() << "Screenshot written to " << path << "\n";
    else
        qf::log::error.GetStream() << "Screenshot could not be written to " << path << "\n";
    return written;
}
