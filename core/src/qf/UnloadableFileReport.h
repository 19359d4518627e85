// Names a content file that is there but does not load, once: its owner goes
// on with empty data, so this one line is all the content author gets to see,
// however many owners open the file or however often they try.
#pragma once

#include "qf/String.h"

namespace qf {

class VFS;

namespace log {
class LogBuffer;
} // namespace log

// Writes "<kind> <path> does not load: <fault>" to `channel` unless this
// file, at its present size and time, was named with this fault before in
// this process; a file put in its place later is named again. Whether it
// wrote the line. Any thread.
bool ReportUnloadableFile(log::LogBuffer& channel, const char* kind, VFS& vfs, const CString& path,
                          const char* fault);

} // namespace qf
