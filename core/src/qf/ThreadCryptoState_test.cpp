// A thread's crypto state is gone once the thread releases it, before the
// thread ends: nothing is left for the process's exit to race with.
#include "qf/ThreadCryptoState.h"

#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The crypto library's allocations, counted in live bytes. A size header in
// front of each block lets a free know what it gives back.
std::atomic<long> s_CryptoLiveBytes{ 0 };
constexpr size_t kHeader = 16;

void* CountedMalloc(size_t size, const char*, int)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    s_CryptoLiveBytes += static_cast<long>(size);
    return block + kHeader;
}

void CountedFree(void* pointer, const char*, int)
{
    if (pointer == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    s_CryptoLiveBytes -= static_cast<long>(size);
    std::free(block);
}

void* CountedRealloc(void* pointer, size_t size, const char* file, int line)
{
    if (pointer == nullptr)
        return CountedMalloc(size, file, line);
    void* moved = CountedMalloc(size, file, line);
    if (moved == nullptr)
        return nullptr;
    size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(pointer) - kHeader, sizeof old);
    std::memcpy(moved, pointer, old < size ? old : size);
    CountedFree(pointer, file, line);
    return moved;
}

// Leaves an error on the calling thread's queue and clears it: the queue
// stays allocated for the thread.
void UseErrorQueue()
{
    ERR_raise(ERR_LIB_USER, ERR_R_PASSED_NULL_PARAMETER);
    ERR_clear_error();
}

// In a fresh process (the allocator can only be set before the library's
// first allocation): the bytes a thread still holds once it has used the
// library, released its state or not, and is waiting to end.
long BytesLeftByAWaitingThread(bool release)
{
    if (CRYPTO_set_mem_functions(CountedMalloc, CountedRealloc, CountedFree) == 0) {
        std::fprintf(stderr, "the crypto library allocated before the test could count\n");
        std::_Exit(2);
    }
    // The library's own one-time set-up is not the thread's.
    UseErrorQueue();
    const long before = s_CryptoLiveBytes.load();

    std::mutex lock;
    std::condition_variable changed;
    bool used = false;
    bool mayEnd = false;
    std::thread thread([&] {
        UseErrorQueue();
        if (release)
            qf::ReleaseThreadCryptoState();
        std::unique_lock<std::mutex> guard(lock);
        used = true;
        changed.notify_all();
        changed.wait(guard, [&] { return mayEnd; });
    });
    long left = 0;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return used; });
        left = s_CryptoLiveBytes.load() - before;
        mayEnd = true;
        changed.notify_all();
    }
    thread.join();
    return left;
}

} // namespace

TEST(ThreadCryptoState, AThreadThatReleasesItsStateHoldsNothingWhileItWaitsToEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fault it guards against, shown once: without the release the
    // thread holds its error queue until its very end.
    EXPECT_EXIT(std::_Exit(BytesLeftByAWaitingThread(false) > 0 ? 0 : 1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const long left = BytesLeftByAWaitingThread(true);
            if (left != 0)
                std::fprintf(stderr, "%ld bytes left\n", left);
            std::_Exit(left == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
