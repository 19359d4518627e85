// The renderer state: the recording and executing queues, the resource lock
// and the frame hand-over to the render thread.
#include "qf/prism/Renderer.h"

#include "qf/prism/RenderBackend.h"
#include "qf/prism/RenderThread.h"

#include <atomic>
#include <cstring>
#include <memory>

namespace qf::prism {

namespace {

// Room for a few hundred small commands before the first growth.
constexpr int32_t kInitialQueueCapacity = 16 * 1024;

// The queues form two pairs: recorders fill m_FrameQueue and m_ResourceQueue while the executing
// pair is run, and HandOver swaps the pairs. That lets recording go on during a frame without
// copying any records.
struct RendererStateData {
    RenderCommandQueue m_FrameQueue{kInitialQueueCapacity};
    RenderCommandQueue m_ResourceQueue{kInitialQueueCapacity};
    RenderCommandQueue m_ExecutingFrameQueue{kInitialQueueCapacity};
    RenderCommandQueue m_ExecutingResourceQueue{kInitialQueueCapacity};
    // 0 is free and 1 is held. It guards m_ResourceQueue, which several threads fill; the frame
    // queue has a single recording thread and goes without it.
    std::atomic<int32_t> m_ResourceLock{0};
    bool m_ThreadRunning = false;
};

// Both empty until the renderer is started.
std::atomic<RendererStateData*> s_State{nullptr};
// Points into the state object, so it is valid only as long as that object.
std::atomic<std::atomic<int32_t>*> s_ResourceLock{nullptr};

class ResourceLockHold {
public:
    explicit ResourceLockHold(std::atomic<int32_t>& word) : m_Word(word)
    {
        // Holders only reserve and copy a record, so the wait is short.
        int32_t expected = 0;
        // A failed exchange writes the value it saw into `expected`. Without the reset to 0, the
        // next try would swap 1 for 1 and enter a lock that another thread holds. The acquire
        // pairs with the release in the destructor, so a holder sees the records written before
        // it.
        while (!m_Word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            expected = 0;
    }
    ~ResourceLockHold() { m_Word.store(0, std::memory_order_release); }
    ResourceLockHold(const ResourceLockHold&) = delete;
    ResourceLockHold& operator=(const ResourceLockHold&) = delete;

private:
    std::atomic<int32_t>& m_Word;
};

// Makes the recorded queues the executing ones and gives the recorders the
// emptied ones. The executing queues are empty here: every frame ran them.
void HandOver(RendererStateData& state)
{
    // The lock keeps a resource recorder from reserving in a queue while it is being swapped.
    ResourceLockHold hold(state.m_ResourceLock);
    state.m_FrameQueue.Swap(state.m_ExecutingFrameQueue);
    state.m_ResourceQueue.Swap(state.m_ExecutingResourceQueue);
}

} // namespace

bool Renderer::IsInit()
{
    return s_State.load(std::memory_order_acquire) != nullptr;
}

void* Renderer::Submit(size_t payloadSize, CommandFunction function)
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state == nullptr)
        return nullptr;
    // The payload comes back unfilled. Fill it before the next Submit, since a growth of the queue
    // can move the block.
    return state->m_FrameQueue.Reserve(payloadSize, function);
}

bool Renderer::SubmitResource(CommandFunction function, const void* payload, size_t payloadSize)
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    // A null payload is accepted only with a size of 0, for commands that carry no data.
    if (state == nullptr || function == nullptr || (payload == nullptr && payloadSize > 0))
        return false;
    ResourceLockHold hold(*s_ResourceLock.load(std::memory_order_acquire));
    void* record = state->m_ResourceQueue.Reserve(payloadSize, function);
    if (record == nullptr)
        return false;
    if (payloadSize > 0)
        std::memcpy(record, payload, payloadSize);
    return true;
}

void Renderer::InternalRenderFrame()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    InternalBeginFrame();
    if (state != nullptr) {
        // Running a queue also empties it, which the next HandOver relies on.
        state->m_ExecutingFrameQueue.Execute();
        if (state->m_ExecutingResourceQueue.GetCount() != 0)
            state->m_ExecutingResourceQueue.Execute();
    }
    InternalEndFrame();
}

bool Renderer::Create()
{
    if (IsInit())
        return false;
    auto* state = new RendererStateData;
    // The back end exists before s_State is published, and so does the lock pointer, so a thread
    // that sees a state also finds both. Destroy takes them down in the reverse order.
    internal::CreateBackend();
    s_ResourceLock.store(&state->m_ResourceLock, std::memory_order_release);
    s_State.store(state, std::memory_order_release);
    return true;
}

void Renderer::Destroy()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state == nullptr)
        return;
    if (state->m_ThreadRunning) {
        // The last frame runs what is still recorded; then the thread stops.
        rendererState.SetStop(true);
        rendererState.GetMonitor().Wait(RenderThread::kIdle, RenderThread::kIdle);
        HandOver(*state);
        rendererState.GetMonitor().Set(RenderThread::kHandedOver);
        // The thread reports kStopped as its last step, after the stop hook, so it no longer uses
        // the queues when they are deleted.
        rendererState.GetMonitor().Wait(RenderThread::kStopped, RenderThread::kIdle);
        state->m_ThreadRunning = false;
    }
    s_State.store(nullptr, std::memory_order_release);
    s_ResourceLock.store(nullptr, std::memory_order_release);
    delete state;
    internal::DestroyBackend();
}

bool Renderer::StartRenderThread(void (*onStart)(void*), void (*onStop)(void*), void* data)
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state == nullptr || state->m_ThreadRunning)
        return false;
    // The thread object is global and reused: a stop flag left set by an earlier Destroy would end
    // the new thread after one frame. Flag, hooks and monitor are all set before Start because Run
    // reads them.
    rendererState.SetStop(false);
    rendererState.SetHooks(onStart, onStop, data);
    rendererState.GetMonitor().Set(RenderThread::kIdle);
    if (!rendererState.Start())
        return false;
    // Set only after a successful start; otherwise PresentFrame would wait for a thread that does
    // not exist.
    state->m_ThreadRunning = true;
    return true;
}

bool Renderer::IsRenderThreadRunning()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    return state != nullptr && state->m_ThreadRunning;
}

void Renderer::PresentFrame()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state == nullptr)
        return;
    if (!state->m_ThreadRunning) {
        HandOver(*state);
        InternalRenderFrame();
        return;
    }
    ThreadMonitor& monitor = rendererState.GetMonitor();
    // The thread owns the executing queues until it reports kIdle, so the swap must wait. At most
    // one frame is therefore in flight: a second call blocks until the first call's frame is
    // finished.
    monitor.Wait(RenderThread::kIdle, RenderThread::kIdle);
    HandOver(*state);
    monitor.Set(RenderThread::kHandedOver);
}

void Renderer::WaitForFrame()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state != nullptr && state->m_ThreadRunning)
        rendererState.GetMonitor().Wait(RenderThread::kIdle, RenderThread::kIdle);
}

size_t Renderer::RunCommands()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    // With a render thread running, executing here would compete with it for the same queues, so
    // nothing is run.
    if (state == nullptr || state->m_ThreadRunning)
        return 0;
    HandOver(*state);
    size_t ran = static_cast<size_t>(state->m_ExecutingFrameQueue.Execute());
    ran += static_cast<size_t>(state->m_ExecutingResourceQueue.Execute());
    return ran;
}

size_t Renderer::GetResourceCommandCount()
{
    RendererStateData* state = s_State.load(std::memory_order_acquire);
    if (state == nullptr)
        return 0;
    // Counts the recording side only; records already handed over are not included.
    ResourceLockHold hold(state->m_ResourceLock);
    return static_cast<size_t>(state->m_ResourceQueue.GetCount());
}

} // namespace qf::prism
