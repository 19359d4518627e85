// The render framework's resource and render-command queues, guarded by a
// spin lock because submitting is short and happens on any thread.
#include "qf/prism/Renderer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace qf::prism {

namespace {

struct QueueEntry {
    void (*m_Job)(void* payload);
    std::unique_ptr<std::max_align_t[]> m_Payload;
};

struct CommandQueue {
    explicit CommandQueue(bool exists) : m_Exists(exists) {}

    std::atomic_flag m_SpinLock = ATOMIC_FLAG_INIT;
    std::vector<QueueEntry> m_Entries;
    // Only the render-command queue can be absent: while no renderer exists.
    bool m_Exists;
};

CommandQueue& GetQueue()
{
    static CommandQueue s_Queue(true);
    return s_Queue;
}

CommandQueue& GetRenderCommandQueue()
{
    static CommandQueue s_Queue(false);
    return s_Queue;
}

class SpinLockHold {
public:
    explicit SpinLockHold(std::atomic_flag& flag)
        : m_Flag(flag)
    {
        while (m_Flag.test_and_set(std::memory_order_acquire))
            m_Flag.wait(true, std::memory_order_relaxed);
    }
    ~SpinLockHold()
    {
        m_Flag.clear(std::memory_order_release);
        m_Flag.notify_one();
    }
    SpinLockHold(const SpinLockHold&) = delete;
    SpinLockHold& operator=(const SpinLockHold&) = delete;

private:
    std::atomic_flag& m_Flag;
};

// Records `job` with a zeroed payload of `payloadSize` bytes in `queue`;
// null, allocating nothing, when the queue is absent, and null when memory
// ran out.
void* RecordInQueue(CommandQueue& queue, size_t payloadSize, void (*job)(void*))
{
    if (job == nullptr)
        return nullptr;
    size_t units = (payloadSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    SpinLockHold hold(queue.m_SpinLock);
    if (!queue.m_Exists)
        return nullptr;
    std::unique_ptr<std::max_align_t[]> payload(new (std::nothrow) std::max_align_t[units > 0 ? units : 1]());
    if (!payload)
        return nullptr;
    void* memory = payload.get();
    queue.m_Entries.push_back(QueueEntry{job, std::move(payload)});
    return memory;
}

} // namespace

void* Renderer::SubmitResource(size_t payloadSize, ResourceJob job)
{
    return RecordInQueue(GetQueue(), payloadSize, job);
}

size_t Renderer::GetResourceJobCount()
{
    CommandQueue& queue = GetQueue();
    SpinLockHold hold(queue.m_SpinLock);
    return queue.m_Entries.size();
}

void* Renderer::Submit(size_t payloadSize, CommandFunction invoke)
{
    size_t padded = (payloadSize + 3) & ~static_cast<size_t>(3);
    return RecordInQueue(GetRenderCommandQueue(), padded, invoke);
}

bool Renderer::Create()
{
    CommandQueue& queue = GetRenderCommandQueue();
    SpinLockHold hold(queue.m_SpinLock);
    if (queue.m_Exists)
        return false;
    queue.m_Exists = true;
    return true;
}

void Renderer::Destroy()
{
    std::vector<QueueEntry> dropped;
    CommandQueue& queue = GetRenderCommandQueue();
    SpinLockHold hold(queue.m_SpinLock);
    queue.m_Exists = false;
    dropped.swap(queue.m_Entries);
}

bool Renderer::Exists()
{
    CommandQueue& queue = GetRenderCommandQueue();
    SpinLockHold hold(queue.m_SpinLock);
    return queue.m_Exists;
}

size_t Renderer::RunCommands()
{
    std::vector<QueueEntry> commands;
    {
        CommandQueue& queue = GetRenderCommandQueue();
        SpinLockHold hold(queue.m_SpinLock);
        commands.swap(queue.m_Entries);
    }
    // Run outside the lock: a command may submit further commands.
    for (QueueEntry& command : commands)
        command.m_Job(command.m_Payload.get());
    return commands.size();
}

} // namespace qf::prism
