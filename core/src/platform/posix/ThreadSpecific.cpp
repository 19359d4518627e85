// ThreadSpecific on a POSIX thread-specific key.
#include "qf/ThreadSpecific.h"

#include <pthread.h>

namespace qf {

struct ThreadSpecificImpl {
    pthread_key_t key;
};

ThreadSpecific::ThreadSpecific()
    : m_Impl(new ThreadSpecificImpl)
{
    // The process has a fixed number of keys; without one the slot stays
    // empty rather than reading or writing another object's key.
    if (pthread_key_create(&m_Impl->key, nullptr) != 0) {
        delete m_Impl;
        m_Impl = nullptr;
    }
}

ThreadSpecific::~ThreadSpecific()
{
    if (!m_Impl)
        return;
    pthread_key_delete(m_Impl->key);
    delete m_Impl;
}

void ThreadSpecific::Set(void* value)
{
    if (m_Impl)
        pthread_setspecific(m_Impl->key, value);
}

void* ThreadSpecific::Get() const
{
    return m_Impl ? pthread_getspecific(m_Impl->key) : nullptr;
}

} // namespace qf
