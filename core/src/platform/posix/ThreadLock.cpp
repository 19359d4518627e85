// ThreadLock on a POSIX recursive mutex.
#include "qf/ThreadLock.h"

#include <pthread.h>

namespace qf {

struct ThreadLockImpl {
    pthread_mutex_t mutex;
};

ThreadLock::ThreadLock()
    : m_Mutex(new ThreadLockImpl)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

ThreadLock::~ThreadLock()
{
    pthread_mutex_destroy(&m_Mutex->mutex);
    delete m_Mutex;
}

void ThreadLock::Lock()
{
    pthread_mutex_lock(&m_Mutex->mutex);
}

void ThreadLock::Unlock()
{
    // A recursive mutex answers EPERM to a thread that does not own it and
    // stays as it was.
    pthread_mutex_unlock(&m_Mutex->mutex);
}

bool ThreadLock::TryLock()
{
    return pthread_mutex_trylock(&m_Mutex->mutex) == 0;
}

} // namespace qf
