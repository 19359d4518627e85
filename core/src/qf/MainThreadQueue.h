// Work handed to the main thread: run at once when the caller already is the
// main thread, else queued until the main thread pumps the queue, and, when
// asked, waited for.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qf {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // The calling thread becomes the main thread.
    void SetMainThread();
    // Makes the calling thread the main thread unless one was chosen before.
    void SetMainThreadIfUnset();
    // False while no main thread has been chosen.
    bool IsMainThread() const;

    // Runs `work` now on the main thread; elsewhere queues it and, with
    // `wait`, blocks until the main thread has run it.
    void Run(std::function<void()> work, bool wait);

    // On the main thread: runs the work queued so far, in order, and returns
    // how many ran. Work queued meanwhile waits for the next pump. Elsewhere
    // it runs nothing and returns 0.
    size_t Pump();

    // The process's queue.
    static MainThreadQueue& Get();

private:
    struct Entry {
        std::function<void()> m_Work;
        // Set when a caller waits for the work; guarded by m_Lock.
        std::shared_ptr<bool> m_Done;
    };

    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    std::deque<Entry> m_Entries;
    std::thread::id m_MainThread;
};

} // namespace qf
