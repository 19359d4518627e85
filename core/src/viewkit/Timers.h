// Timers and delayed calls for the view kit's controllers, fired on the main
// thread by its queue (whose clock tests set by hand).
#pragma once

#include "qf/MainThreadQueue.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::ui {

// A scheduled timer: the queue keeps it alive until it is invalidated or,
// without repeats, has fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduledTimer(double seconds, bool repeats, std::function<void(Timer&)> work);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // It fires no more; calling it again, or from its own work, is harmless.
    void invalidate();
    bool isValid() const;
    double timeInterval() const { return m_Interval; }

private:
    Timer(double seconds, bool repeats, std::function<void(Timer&)> work);

    MainThreadQueue::TimerId m_Id = 0;
    double m_Interval;
    bool m_Repeats;
    std::function<void(Timer&)> m_Work;
};

// The calls an owner asked to run later; the owner cancels them all at once,
// and its end cancels those still waiting.
class DelayedCalls {
public:
    DelayedCalls() = default;
    ~DelayedCalls();
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    void performAfterDelay(double seconds, std::function<void()> work);
    void cancelAll();
    // The calls still waiting.
    size_t pending() const;

private:
    std::vector<MainThreadQueue::TimerId> m_Ids;
};

} // namespace qf::ui
