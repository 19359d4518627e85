// The scene-graph application driven headless through its life cycle: a view
// that records what it is shown, frames drawn through the layer stack and
// presented, renderer jobs handed over from another thread, and a frame
// skipped while the UI thread holds the application.
#include "qf/m3gapplication/M3GApplication.h"

#include "GLRecorder.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"

#include "qf/IPlatformDelegate.h"
#include "qf/IViewM3G.h"
#include "qf/Platform.h"
#include "qf/ThreadLock.h"
#include "qf/debug/DebugGraph.h"
#include "qf/debug/DebugMenu.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "qf/prism/IRenderBuffer.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What happened, in order, with a condition to wait on.
class Journal {
public:
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Entries.push_back(what);
        m_Changed.notify_all();
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Entries;
    }
    size_t Count(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return static_cast<size_t>(std::count(m_Entries.begin(), m_Entries.end(), what));
    }
    // Runs the main thread's queued work until `done` holds; false after 30 s.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            qf::Platform::PumpMainThreadQueue();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait_for(lock, 2ms);
        }
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Entries;
};

// The GL view stands in: a drawable of a chosen size, and the buffers shown.
// Binds a stand-in context: only a recording GL layer may then take calls.
class FakeContextBinder : public qf::gles::ContextBinder {
public:
    void Bind() override { qf::gles::SetCurrentContext(&m_Token); }
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}

private:
    char m_Token = 0;
};

class RecordingView : public qf::IViewM3G {
public:
    RecordingView(Journal& journal, int width, int height)
        : m_Journal(journal), m_Buffer(std::make_shared<qf::m3g::RenderBufferGLES>(7, width, height)), m_Width(width),
          m_Height(height)
    {
    }
    qf::ViewHandle GetViewHandle() override { return {}; }
    void SetSize(int width, int height) override
    {
        m_Width = width;
        m_Height = height;
    }
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }
    int GetScreenID() override { return 0; }
    void ClearInput() override {}
    qf::IEventListener* GetListener() override { return nullptr; }
    std::shared_ptr<qf::m3g::IRenderBuffer> GetRenderBuffer() const override { return m_Buffer; }
    void Present(const std::shared_ptr<qf::m3g::IRenderBuffer>& buffer) override
    {
        m_Journal.Note(buffer == m_Buffer ? "Present" : "PresentOther");
    }
    // No GL context unless a test asks for a stand-in one: the renderer's
    // buffers stay plain objects.
    qf::gles::ContextBinder* GetContextBinder() override { return s_WithFakeContext ? &m_FakeBinder : nullptr; }

    // Whether views made from now on bind a stand-in context (which the GL
    // layer counts as current) on the frame loop's thread.
    static inline std::atomic<bool> s_WithFakeContext{false};

private:
    Journal& m_Journal;
    FakeContextBinder m_FakeBinder;
    std::shared_ptr<qf::m3g::RenderBufferGLES> m_Buffer;
    int m_Width;
    int m_Height;
};

class RecordingLayer : public qf::Layer {
public:
    explicit RecordingLayer(Journal& journal) : Layer("Recording"), m_Journal(journal) {}
    void OnPrepare(const boost::intrusive_ptr<m3g::Renderer>&) override { m_Journal.Note("Prepare"); }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override
    {
        m_Journal.Note(renderer ? "Draw" : "DrawWithoutRenderer");
    }

private:
    Journal& m_Journal;
};

class TestApplication : public qf::M3GApplication {
public:
    TestApplication(Journal& journal, int samples) : m_Journal(journal), m_Samples(samples) {}
    // The ticks call into this class: they end before its members go.
    ~TestApplication() override
    {
        if (!IsDestroyed())
            OnDestroyThreadUnsafe();
    }

    std::shared_ptr<qf::IViewM3G> CreateM3GView() override
    {
        return std::make_shared<RecordingView>(m_Journal, 320, 200);
    }
    int GetMaxSamples() override { return m_Samples; }
    void CreateApplicationView() override
    {
        // Pushed first, so that the view's size reaches it.
        m_Layer = std::make_shared<RecordingLayer>(m_Journal);
        m_LayerStack->Push(m_Layer);
        M3GApplication::CreateApplicationView();
    }
    void OnUpdate() override
    {
        M3GApplication::OnUpdate();
        m_Journal.Note("Update");
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> hold(m_HookMutex);
            hook.swap(m_Hook);
        }
        if (hook)
            hook();
    }
    bool UpdateAndRender() override
    {
        const bool drawn = M3GApplication::UpdateAndRender();
        m_Journal.Note(drawn ? "Drawn" : "Skipped");
        return drawn;
    }
    // Runs `hook` on the run-loop thread inside the next update.
    void RunInNextUpdate(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> hold(m_HookMutex);
        m_Hook = std::move(hook);
    }
    bool IsParked() const { return m_Blocked.load(); }
    qf::ThreadLock& GetApplicationLock() { return m_Lock; }
    // Whether a job handed over from another thread waits for the loop.
    bool JobWaits() { return m_RendererMonitor.Get() == 1; }
    const std::shared_ptr<RecordingLayer>& GetLayer() const { return m_Layer; }

private:
    Journal& m_Journal;
    int m_Samples;
    std::shared_ptr<RecordingLayer> m_Layer;
    std::mutex m_HookMutex;
    std::function<void()> m_Hook;
};

// Launches the application as the platform does and runs `body` once the
// first frame was presented, in a process of its own (the tick keeps the
// game's life per process).
void RunLaunched(int samples, const std::function<void(TestApplication&, Journal&)>& body)
{
    zt::RunInChildProcess([&] {
        Journal journal;
        qf::Platform* platform = qf::Platform::GetPlatform();
        auto app = std::make_unique<TestApplication>(journal, samples);
        app->Start();
        ASSERT_TRUE(journal.PumpUntil([&] { return app->IsParked(); }));
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
        ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("Present") >= 1; }));
        body(*app, journal);
        app.reset();
    });
}

TEST(M3GApplication, FramesAreDrawnIntoTheViewsBufferAndPresentedWithoutMultisampling)
{
    // Asking for 4 samples of a renderer that has none gives one target.
    for (int samples : {0, 4}) {
        RunLaunched(samples, [](TestApplication& app, Journal& journal) {
            ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("Present") >= 3; }));
            EXPECT_EQ(qf::M3GApplication::GetM3GApplication(), &app);
            ASSERT_NE(app.GetView(), nullptr);
            EXPECT_EQ(app.GetRenderTarget(), app.GetDisplayTarget());
            EXPECT_EQ(app.GetRenderTarget()->GetColorBuffer(), app.GetView()->GetRenderBuffer());
            const auto depth = app.GetRenderTarget()->GetDepthBuffer();
            ASSERT_NE(depth, nullptr);
            EXPECT_EQ(depth->GetWidth(), 320);
            EXPECT_EQ(depth->GetHeight(), 200);
            // The stack takes the view's size once the platform placed it.
            EXPECT_EQ(app.GetLayer()->GetWidth(), app.GetView()->GetWidth());
            EXPECT_EQ(app.GetLayer()->GetHeight(), app.GetView()->GetHeight());
            EXPECT_EQ(journal.Count("PresentOther"), 0u);
            EXPECT_EQ(journal.Count("DrawWithoutRenderer"), 0u);

            // Each frame: update, prepare, draw, present, in that order.
            const auto entries = journal.Get();
            const auto update = std::find(entries.begin(), entries.end(), "Update");
            const std::vector<std::string> frame(update, update + 5);
            EXPECT_EQ(frame, (std::vector<std::string>{"Update", "Prepare", "Draw", "Present", "Drawn"}));
        });
    }
}

TEST(M3GApplication, WithTheDeveloperSwitchEachFrameFeedsTheStandardGraphs)
{
    using qf::debug::DebugGraph;
    const int ids[] = {DebugGraph::kFrameTime, DebugGraph::kUpdateTime, DebugGraph::kRenderTime};
    for (bool enabled : {false, true}) {
        // Set before the launch, so the child process starts with them.
        qf::debug::DebugMenu::SetEnabled(enabled);
        DebugGraph::Init();
        RunLaunched(0, [&](TestApplication& app, Journal& journal) {
            ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("Present") >= 3; }));
            // The graphs belong to the loop thread: read them there.
            std::atomic<int> counts[3] = {-1, -1, -1};
            std::atomic<bool> read{false};
            app.RunInNextUpdate([&] {
                for (int i = 0; i < 3; ++i)
                    counts[i] = DebugGraph::GetGraph(ids[i])->SampleCount();
                read = true;
            });
            ASSERT_TRUE(journal.PumpUntil([&] { return read.load(); }));
            if (!enabled) {
                for (const auto& count : counts)
                    EXPECT_EQ(count.load(), 0) << "the shipped build measures nothing";
                return;
            }
            // Three frames presented: two frame times between their starts,
            // and the update of the reading frame itself.
            EXPECT_GE(counts[0].load(), 2);
            EXPECT_GE(counts[1].load(), 3);
            EXPECT_GE(counts[2].load(), 3);
        });
        DebugGraph::Shutdown();
        qf::debug::DebugMenu::SetEnabled(false);
    }
}

TEST(M3GApplication, AJobFromAnotherThreadRunsBetweenUpdateAndDrawingAndOneOnTheLoopThreadAtOnce)
{
    RunLaunched(0, [](TestApplication& app, Journal& journal) {
        // The journal is never cleared: a frame is always under way, and
        // each job's entry has a name of its own to be found by.
        bool ranOnLoopThread = false;
        app.RunWithRenderer([&](const boost::intrusive_ptr<m3g::Renderer>& renderer) {
            ranOnLoopThread = app.InRunLoopThread() && renderer == app.GetRenderer();
            journal.Note("Job");
        });
        // The caller returns only after the job ran.
        ASSERT_EQ(journal.Count("Job"), 1u);
        EXPECT_TRUE(ranOnLoopThread);
        ASSERT_TRUE(journal.PumpUntil([&] {
            const auto entries = journal.Get();
            return std::find(std::find(entries.begin(), entries.end(), "Job"), entries.end(), "Prepare") !=
                   entries.end();
        }));
        const auto entries = journal.Get();
        const auto job = std::find(entries.begin(), entries.end(), "Job");
        ASSERT_NE(job, entries.begin()) << "launched: a frame came before";
        ASSERT_NE(job + 1, entries.end());
        EXPECT_EQ(*(job - 1), "Update");
        EXPECT_EQ(*(job + 1), "Prepare");

        // On the loop thread the job runs inside the call.
        app.RunInNextUpdate([&] {
            app.RunWithRenderer([&](const boost::intrusive_ptr<m3g::Renderer>&) { journal.Note("LoopJob"); });
            journal.Note("AfterCall");
        });
        ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("AfterCall") == 1; }));
        const auto later = journal.Get();
        const auto inside = std::find(later.begin(), later.end(), "LoopJob");
        ASSERT_NE(inside, later.end());
        ASSERT_NE(inside + 1, later.end());
        EXPECT_EQ(*(inside + 1), "AfterCall");
    });
}

TEST(M3GApplication, AJobStillWaitingWhenTheApplicationIsDestroyedIsDroppedAndItsCallerLetGo)
{
    RunLaunched(0, [](TestApplication& app, Journal& journal) {
        qf::Platform* platform = qf::Platform::GetPlatform();
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        ASSERT_TRUE(journal.PumpUntil([&] { return app.IsParked(); }));
        // The loop thread is parked: no frame takes the job.
        std::atomic<bool> returned{false};
        std::thread caller([&] {
            app.RunWithRenderer([&](const boost::intrusive_ptr<m3g::Renderer>&) { journal.Note("LateJob"); });
            returned = true;
        });
        EXPECT_TRUE(journal.PumpUntil([&] { return app.JobWaits(); }));
        EXPECT_FALSE(returned.load());
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDestroy);
        const bool letGo = journal.PumpUntil([&] { return returned.load(); });
        EXPECT_TRUE(letGo) << "the caller still waits";
        // A caller that never returns is left behind; the test has failed.
        if (letGo)
            caller.join();
        else
            caller.detach();
        EXPECT_EQ(journal.Count("LateJob"), 0u);
        // Later callers return at once.
        app.RunWithRenderer([&](const boost::intrusive_ptr<m3g::Renderer>&) { journal.Note("LateJob"); });
        EXPECT_EQ(journal.Count("LateJob"), 0u);
    });
}

TEST(M3GApplication, GLObjectsLetGoOfElsewhereAreDeletedByTheFrameLoopWithTheContextBound)
{
    // The recorder fails the test on a GL call from a thread without a
    // current context, so the deletion seen here ran with the view's context
    // bound.
    RecordingView::s_WithFakeContext = true;
    RunLaunched(0, [](TestApplication&, Journal& journal) {
        zt::GLRecorder gl;
        qf::gles::ContextBinder::DeleteBuffer(41);
        qf::gles::ContextBinder::DeleteTexture(42);
        EXPECT_TRUE(journal.PumpUntil([&] {
            return gl.CountCalls("glDeleteBuffers") > 0 && gl.CountCalls("glDeleteTextures") > 0;
        }));
        EXPECT_EQ(gl.GetCalls("glDeleteBuffers").front(),
                  zt::GLCallText("glDeleteBuffers", 1, std::vector<GLuint>{41}));
        EXPECT_EQ(gl.GetCalls("glDeleteTextures").front(),
                  zt::GLCallText("glDeleteTextures", 1, std::vector<GLuint>{42}));
    });
    RecordingView::s_WithFakeContext = false;
}

TEST(M3GApplication, WithoutAContextTheFrameLoopLeavesTheQueuedGLObjectsAlone)
{
    RunLaunched(0, [](TestApplication&, Journal& journal) {
        zt::GLRecorder gl;
        qf::gles::ContextBinder::DeleteBuffer(41);
        const size_t presented = journal.Count("Present");
        ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("Present") >= presented + 2; }));
        EXPECT_EQ(gl.CountCalls(), 0u) << "no GL call without a context";
        EXPECT_EQ(qf::gles::ContextBinder::GetGarbageCount(), 1u);
    });
}

TEST(M3GApplication, WhileTheUIThreadHoldsTheApplicationTheFrameUpdatesButIsNotDrawn)
{
    RunLaunched(0, [](TestApplication& app, Journal& journal) {
        std::mutex mutex;
        std::condition_variable changed;
        bool inUpdate = false;
        bool locked = false;
        app.RunInNextUpdate([&] {
            std::unique_lock<std::mutex> lock(mutex);
            inUpdate = true;
            changed.notify_all();
            changed.wait(lock, [&] { return locked; });
            journal.Note("Held");
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return inUpdate; }));
        }
        app.GetApplicationLock().Lock();
        {
            std::lock_guard<std::mutex> lock(mutex);
            locked = true;
            changed.notify_all();
        }
        ASSERT_TRUE(journal.PumpUntil([&] {
            const auto entries = journal.Get();
            return !entries.empty() && entries.back() == "Skipped";
        }));
        const auto entries = journal.Get();
        const auto held = std::find(entries.begin(), entries.end(), "Held");
        ASSERT_NE(held, entries.end());
        EXPECT_EQ(std::vector<std::string>(held, entries.end()), (std::vector<std::string>{"Held", "Skipped"}));
        app.GetApplicationLock().Unlock();
        const size_t presented = journal.Count("Present");
        ASSERT_TRUE(journal.PumpUntil([&] { return journal.Count("Present") > presented; }));
    });
}

} // namespace
