// ThreadMonitor on a POSIX mutex and condition variable guarding the integer
// condition.
#include "qf/ThreadMonitor.h"

#include <pthread.h>

namespace qf {

struct ThreadMonitorImpl {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    int32_t condition;
};

ThreadMonitor::ThreadMonitor(int32_t condition)
    : m_Impl(new ThreadMonitorImpl)
{
    pthread_mutex_init(&m_Impl->mutex, nullptr);
    pthread_cond_init(&m_Impl->changed, nullptr);
    m_Impl->condition = condition;
}

ThreadMonitor::~ThreadMonitor()
{
    pthread_cond_destroy(&m_Impl->changed);
    pthread_mutex_destroy(&m_Impl->mutex);
    delete m_Impl;
}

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

} // namespace qf
