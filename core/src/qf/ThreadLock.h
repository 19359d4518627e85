// The engine's recursive mutual-exclusion lock. An Unlock() by a thread that
// does not own the lock returns without effect; the application framework
// relies on that.
#pragma once

namespace qf {

struct ThreadLockImpl;

class ThreadLock {
public:
    ThreadLock();
    ~ThreadLock();
    ThreadLock(const ThreadLock&) = delete;
    ThreadLock& operator=(const ThreadLock&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken; false at once when another thread owns it.
    bool TryLock();

private:
    ThreadLockImpl* m_Mutex;
};

// Holds a ThreadLock for a scope.
class ScopedThreadLock {
public:
    explicit ScopedThreadLock(ThreadLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ScopedThreadLock() { m_Lock.Unlock(); }
    ScopedThreadLock(const ScopedThreadLock&) = delete;
    ScopedThreadLock& operator=(const ScopedThreadLock&) = delete;

private:
    ThreadLock& m_Lock;
};

} // namespace qf
