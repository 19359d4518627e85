// The launch check the bridge runs once at start-up: a first launch after
// installation, a launch after an update, or an ordinary launch (plain, from
// a notification or from a link), reported as an SDK telemetry event. The
// last launched version is kept in "/var/last_version.txt".
#pragma once

#include "qf/String.h"

namespace qf::zorb {

// The version file holds at most this many bytes; what is read is compared
// whole with the current version.
inline constexpr int kMaxVersionFileBytes = 256;

void InitVersionCheck();
// The check for a launch of `currentVersion` with the platform's launch
// link and notification kind ("remote", or empty for a plain launch).
void RunVersionCheck(const String& currentVersion, const String& launchURL, const CString& launchSource);
// Writes `version` as UTF-8 at `path` of the virtual file system; a file
// that cannot be opened is logged the first time and otherwise left.
void WriteVersion(const CString& path, const String& version);

} // namespace qf::zorb
