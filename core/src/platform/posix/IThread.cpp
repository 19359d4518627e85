// IThread on POSIX threads: detached threads, kernel thread ids, nanosleep
// and pthread names.
#include "qf/IThread.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace qf {

struct ThreadImpl {
    static void* start(void* argument)
    {
        IThread* thread = static_cast<IThread*>(argument);
        IThread::SetName("qf::IThread");
        thread->Run();
        return nullptr;
    }
};

bool IThread::Start()
{
    // Detached, so the thread's resources go back to the system when Run()
    // returns; nobody would ever join it.
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, &ThreadImpl::start, this);
    pthread_attr_destroy(&attributes);
    return result == 0;
}

int32_t IThread::GetCurrentThreadID()
{
    // The kernel's id fits 32 bits and differs between live threads, which a
    // cut-down pthread_t does not promise.
    return static_cast<int32_t>(gettid());
}

void IThread::Sleep(float seconds)
{
    SleepTime split = SplitSleepTime(seconds);
    if (split.seconds == 0 && split.nanoseconds == 0)
        return;
    struct timespec request;
    request.tv_sec = static_cast<time_t>(split.seconds);
    request.tv_nsec = static_cast<long>(split.nanoseconds);
    nanosleep(&request, nullptr);
}

void IThread::ApplyName(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace qf
