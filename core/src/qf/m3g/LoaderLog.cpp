// Serialises the loader's warnings: the channel's stream is not safe to
// write from two threads at once.
#include "qf/m3g/LoaderLog.h"

#include "qf/m3g/Loader.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qf {
namespace m3g {

namespace {

constexpr size_t kMaxLineLength = 256;

std::mutex& WarningLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

} // namespace

void LogLoaderWarning(const char* format, ...)
{
    char line[kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> guard(WarningLock());
    warning.GetStream() << "m3g::Loader: " << line << '\n';
    warning.GetStream().flush();
}

} // namespace m3g
} // namespace qf
