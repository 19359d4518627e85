// The loader's diagnostics: what it dropped or refused and why, written to
// its warning channel one whole line at a time, so that loaders on several
// threads never interleave or race on the channel.
#pragma once

namespace qf {
namespace m3g {

// Writes one printf-style line (a newline is added) to the loader's
// warning channel.
void LogLoaderWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace m3g
} // namespace qf
