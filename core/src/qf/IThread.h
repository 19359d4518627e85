// The base of every engine thread body, with the static thread services:
// identity, sleeping and naming of the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

class IThread {
public:
    // The thread body; the thread ends when it returns.
    virtual void Run() = 0;
    virtual ~IThread();

    // Starts a new thread that names itself "qf::IThread" and calls Run().
    // The thread is detached: nobody joins it, and the object must outlive
    // it. False when the thread could not be created. Each call starts
    // another thread on the same object.
    bool Start();

    // The calling thread's identity, unique among the process's running threads.
    static int32_t GetCurrentThreadID();
    // Suspends the calling thread; an interrupted sleep is not resumed.
    // Zero, negative and NaN durations return at once.
    static void Sleep(float seconds);
    // Names the calling thread (null is ignored). Names longer than the
    // system allows are cut at a character boundary.
    static void SetName(const char* name);

    // The whole seconds and nanoseconds that Sleep(seconds) waits for.
    struct SleepTime {
        int64_t seconds;
        int64_t nanoseconds;
    };
    static SleepTime SplitSleepTime(float seconds);

    // Longest thread name in bytes (without the terminating NUL).
    static constexpr size_t kMaxNameBytes = 15;
    // How many leading bytes of `name` fit in a thread name without splitting
    // a UTF-8 character.
    static size_t NameBytesKept(const char* name);

private:
    // Hands an already shortened name to the system.
    static void ApplyName(const char* name);
};

} // namespace qf
