// The Linux half of the platform object: the kernel release as the device
// version, the debugger trap under a real tracer, the machine's defaults,
// languages, case mapping and clocks.
#include "qf/Platform.h"

#include "TestProcess.h"
#include "platform/linux/PlatformImpl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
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

TEST(PlatformLinux, MachineDefaults)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(platform->GetPhysicalDeviceType(), qf::DetectDevicePlatform(names.machine));
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(platform->GetDeviceName(), qf::StringFromCString(host));
    // A 768 by 1024 screen reads as a tablet.
    EXPECT_EQ(qf::Platform::GetUserInterfaceIdiom(), 1);
    EXPECT_EQ(platform->GetPhysicalName(), qf::String(L"iPad"));
    EXPECT_EQ(platform->GetDefaultContentScale(), 1);
    EXPECT_EQ(platform->GetContentScale(1), 1);
    EXPECT_EQ(platform->GetOrientation(), 3);
    EXPECT_TRUE(qf::Platform::IsMultitaskingSupported());
    EXPECT_EQ(platform->GetMusicPlayerState(), 1); // no music of the user's plays

    // The screen never dims while the game runs, unless asked to.
    EXPECT_FALSE(qf::Platform::GetScreenDimEnabled());
    EXPECT_TRUE(qf::PlatformImpl::Get().IsIdleTimerDisabled());
    qf::Platform::SetScreenDimEnabled(true);
    EXPECT_FALSE(qf::PlatformImpl::Get().IsIdleTimerDisabled());
    qf::Platform::SetScreenDimEnabled(false);
    EXPECT_TRUE(qf::PlatformImpl::Get().IsIdleTimerDisabled());
}

TEST(PlatformLinux, PreferredLanguagesFollowTheEnvironment)
{
    zt::RunInChildProcess([] {
        setenv("LANGUAGE", "fr_CA.UTF-8@euro:de", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        qf::Platform* platform = qf::Platform::GetPlatform();
        EXPECT_EQ(platform->GetPreferredLanguages(), (std::vector<qf::String>{L"fr-CA", L"fr", L"de"}));
        unsetenv("LANGUAGE");
        EXPECT_EQ(platform->GetPreferredLanguages(), (std::vector<qf::String>{L"en-US", L"en"}));
    });
}

TEST(PlatformLinux, CaseMappingAndClocks)
{
    EXPECT_EQ(qf::Platform::StringToUpperCase(L"stra\u00DFe"), qf::String(L"STRASSE"));
    EXPECT_EQ(qf::Platform::StringToLowerCase(L"\u00C9T\u00C9"), qf::String(L"\u00E9t\u00E9"));

    // The bounds come from the precise real-time clock: time() may lag it by
    // a tick, which put a reading just past a second boundary out of bounds.
    auto realTimeMilliseconds = [] {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    };
    int64_t before = realTimeMilliseconds();
    int64_t milliseconds = qf::Platform::GetTime();
    int64_t microseconds = qf::Platform::GetCPUTicks();
    int64_t after = realTimeMilliseconds();
    EXPECT_GE(milliseconds, before);
    EXPECT_LE(milliseconds, after);
    EXPECT_GE(microseconds / 1000, milliseconds);
    EXPECT_LE(microseconds / 1000, after);
    EXPECT_EQ(qf::Platform::GetCPUTicksPerSecond(), 1000000);

    uint64_t first = qf::Platform::GetMachAbsoluteTime();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t reference = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    uint64_t second = qf::Platform::GetMachAbsoluteTime();
    EXPECT_LE(first, reference);
    EXPECT_LE(reference, second);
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
