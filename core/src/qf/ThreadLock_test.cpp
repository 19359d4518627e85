// The recursive lock: re-entry by the owner, TryLock from other threads and
// unlocks by threads that do not own it.
#include "qf/ThreadLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// TryLock from a second thread; the lock is released again when it was taken.
bool TryLockElsewhere(qf::ThreadLock& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryLock();
        if (taken)
            lock.Unlock();
    });
    other.join();
    return taken;
}

TEST(ThreadLock, TryLockSucceedsForOwnerAndFailsAtOnceForOthers)
{
    qf::ThreadLock lock;
    EXPECT_TRUE(TryLockElsewhere(lock));
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    EXPECT_FALSE(TryLockElsewhere(lock));
    lock.Unlock();
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(ThreadLock, StaysHeldUntilEveryLevelIsReleased)
{
    qf::ThreadLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    EXPECT_FALSE(TryLockElsewhere(lock));
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(ThreadLock, UnlockByAThreadThatDoesNotOwnItHasNoEffect)
{
#if defined(ZT_THREAD_SANITIZER)
    GTEST_SKIP() << "unlocking a mutex that another thread owns is the misuse under test, and the thread "
                    "sanitizer stops the process at it";
#endif
    qf::ThreadLock lock;
    lock.Lock();
    bool takenAfterForeignUnlock = true;
    std::thread other([&] {
        lock.Unlock();
        takenAfterForeignUnlock = lock.TryLock();
        if (takenAfterForeignUnlock)
            lock.Unlock();
    });
    other.join();
    EXPECT_FALSE(takenAfterForeignUnlock);
    // Still exactly one level held by this thread.
    lock.Unlock();
    EXPECT_TRUE(TryLockElsewhere(lock));
}

TEST(ThreadLock, ScopedLockReleasesAtScopeEnd)
{
    qf::ThreadLock lock;
    {
        qf::ScopedThreadLock guard(lock);
        EXPECT_FALSE(TryLockElsewhere(lock));
    }
    EXPECT_TRUE(TryLockElsewhere(lock));
}

} // namespace
