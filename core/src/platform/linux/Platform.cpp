// The Linux half of the platform object: kernel queries for the version and
// for a tracing debugger.
#include "qf/Platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

namespace qf {

namespace {

std::atomic<bool> s_DebuggerBreakDone{false};

// The process id of the tracing debugger from /proc/self/status, 0 when the
// process is not traced or the file cannot be read.
long ReadTracerPid()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    long tracer = 0;
    char line[256];
    while (std::fgets(line, sizeof(line), file)) {
        static const char key[] = "TracerPid:";
        if (std::strncmp(line, key, sizeof(key) - 1) == 0) {
            tracer = std::strtol(line + sizeof(key) - 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return tracer;
}

} // namespace

void Platform::ImplInit() {}

String Platform::GetDeviceVersion() const
{
    struct utsname names;
    if (uname(&names) != 0)
        return String();
    return StringFromCString(names.release);
}

void Platform::DebuggerBreak()
{
    if (ReadTracerPid() == 0)
        return;
    if (s_DebuggerBreakDone.exchange(true))
        return;
    std::raise(SIGTRAP);
}

void Platform::RegisterErrorHandler() {}

void Platform::UnregisterErrorHandler() {}

} // namespace qf
