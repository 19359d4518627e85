// ThreadMonitor on a POSIX mutex and condition variable guarding the integer
// condition.
#include "qf/ThreadMonitor.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace qf {

// The mutex guards the condition; each later store to it is followed by a broadcast on `changed`
// before the mutex is released.
struct ThreadMonitorImpl {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    int32_t condition;
};

ThreadMonitor::ThreadMonitor(int32_t condition)
    : m_Impl(new ThreadMonitorImpl)
{
    pthread_mutex_init(&m_Impl->mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock WaitForChange() reads for its deadline, or the two times could not be
    // compared.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_Impl->changed, &attributes);
    pthread_condattr_destroy(&attributes);
    m_Impl->condition = condition;
}

// No thread may still be waiting or hold the mutex here.
ThreadMonitor::~ThreadMonitor()
{
    pthread_cond_destroy(&m_Impl->changed);
    pthread_mutex_destroy(&m_Impl->mutex);
    delete m_Impl;
}

// The test and the store happen under one lock, so a value can be handed to a single waiter: with
// two threads in Wait(1, 2), Set(1) lets one through, and the other finds 2 and sleeps on.
void ThreadMonitor::Wait(int32_t awaited, int32_t next)
{
    pthread_mutex_lock(&m_Impl->mutex);
    while (m_Impl->condition != awaited)
        pthread_cond_wait(&m_Impl->changed, &m_Impl->mutex);
    m_Impl->condition = next;
    // Every waiter rechecks, since each may wait for a different value.
    pthread_cond_broadcast(&m_Impl->changed);
    pthread_mutex_unlock(&m_Impl->mutex);
}

// Never blocks: false can also mean that another thread held the mutex, whereas false from
// Change() always means a different value.
bool ThreadMonitor::Poll(int32_t awaited, int32_t next)
{
    if (pthread_mutex_trylock(&m_Impl->mutex) != 0)
        return false;
    bool matched = m_Impl->condition == awaited;
    if (matched) {
        m_Impl->condition = next;
        pthread_cond_broadcast(&m_Impl->changed);
    }
    pthread_mutex_unlock(&m_Impl->mutex);
    return matched;
}

void ThreadMonitor::Set(int32_t condition)
{
    pthread_mutex_lock(&m_Impl->mutex);
    m_Impl->condition = condition;
    pthread_cond_broadcast(&m_Impl->changed);
    pthread_mutex_unlock(&m_Impl->mutex);
}

int32_t ThreadMonitor::Get()
{
    pthread_mutex_lock(&m_Impl->mutex);
    const int32_t condition = m_Impl->condition;
    pthread_mutex_unlock(&m_Impl->mutex);
    return condition;
}

bool ThreadMonitor::Change(int32_t awaited, int32_t next)
{
    pthread_mutex_lock(&m_Impl->mutex);
    const bool matched = m_Impl->condition == awaited;
    if (matched) {
        m_Impl->condition = next;
        pthread_cond_broadcast(&m_Impl->changed);
    }
    pthread_mutex_unlock(&m_Impl->mutex);
    return matched;
}

// Returns the condition as it stands at the end, equal to the argument after a timeout. Zero or
// negative milliseconds only read it.
int32_t ThreadMonitor::WaitForChange(int32_t condition, int32_t milliseconds)
{
    pthread_mutex_lock(&m_Impl->mutex);
    if (milliseconds > 0 && m_Impl->condition == condition) {
        // The condition variable measures against the monotonic clock, so a
        // change of the wall clock neither cuts the wait short nor stretches it.
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        // 1500 ms from a nanosecond part of 700000000 gives 1200000000, carried to one more second
        // and 200000000. Without the carry the wait would fail with EINVAL and the loop below
        // would spin.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        // The deadline is absolute, so waking early does not lengthen the wait.
        while (m_Impl->condition == condition) {
            if (pthread_cond_timedwait(&m_Impl->changed, &m_Impl->mutex, &deadline) == ETIMEDOUT)
                break;
        }
    }
    const int32_t now = m_Impl->condition;
    pthread_mutex_unlock(&m_Impl->mutex);
    return now;
}

} // namespace qf
