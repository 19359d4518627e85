// The Linux half of the platform object: the kernel release as the device
// version, and the debugger trap under a real tracer.
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PlatformLinux, DeviceVersionIsTheKernelRelease)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(qf::Platform::GetPlatform()->GetDeviceVersion(), qf::StringFromCString(names.release));
}

TEST(PlatformLinux, DebuggerBreakWithoutADebuggerDoesNothing)
{
    // A trap without a tracer would end this process.
    qf::Platform::DebuggerBreak();
    qf::Platform::DebuggerBreak();
    SUCCEED();
}

TEST(PlatformLinux, DebuggerBreakTrapsAtMostOnceUnderATracer)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(77);
        raise(SIGSTOP); // let the parent see that it traces us
        qf::Platform::DebuggerBreak();
        qf::Platform::DebuggerBreak();
        _exit(0);
    }
    int traps = 0;
    int status = 0;
    for (;;) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFSTOPPED(status))
            break;
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP)
            ++traps;
        // Swallow the stop and the trap, as a debugger would.
        int forwarded = (signal == SIGSTOP || signal == SIGTRAP) ? 0 : signal;
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(forwarded)));
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "tracing is not permitted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(traps, 1);
}

} // namespace
