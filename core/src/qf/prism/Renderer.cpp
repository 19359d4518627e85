// The render framework's resource queue, guarded by a spin lock because
// submitting is short and happens on any thread.
#include "qf/prism/Renderer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace qf::prism {

namespace {

struct ResourceEntry {
    Renderer::ResourceJob m_Job;
    std::unique_ptr<std::max_align_t[]> m_Payload;
};

struct ResourceQueue {
    std::atomic_flag m_SpinLock = ATOMIC_FLAG_INIT;
    std::vector<ResourceEntry> m_Entries;
};

ResourceQueue& GetQueue()
{
    static ResourceQueue s_Queue;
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

} // namespace

void* Renderer::SubmitResource(size_t payloadSize, ResourceJob job)
{
    if (job == nullptr)
        return nullptr;
    size_t units = (payloadSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    std::unique_ptr<std::max_align_t[]> payload(new (std::nothrow) std::max_align_t[units > 0 ? units : 1]());
    if (!payload)
        return nullptr;
    void* memory = payload.get();
    ResourceQueue& queue = GetQueue();
    SpinLockHold hold(queue.m_SpinLock);
    queue.m_Entries.push_back(ResourceEntry{job, std::move(payload)});
    return memory;
}

size_t Renderer::GetResourceJobCount()
{
    ResourceQueue& queue = GetQueue();
    SpinLockHold hold(queue.m_SpinLock);
    return queue.m_Entries.size();
}

} // namespace qf::prism
