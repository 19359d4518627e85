// The loader's warnings, one whole line each, so that loads on several
// threads never mix their reasons.
#include "qf/m3g/LoaderLog.h"

#include "qf/m3g/Loader.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace qf {
namespace m3g {

namespace {

constexpr size_t kMaxLineLength = 256;

} // namespace

void LogLoaderWarning(const char* format, ...)
{
    char line[kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    std::ostream& stream = warning.GetStream();
    stream << "m3g::Loader: " << line << '\n';
    stream.flush();
}

} // namespace m3g
} // namespace qf
