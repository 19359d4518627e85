// The game's start-up reads its definitions from databases whose loaders
// report nothing back; this names each missing one on the error channel so a
// broken content tree is visible, while loading goes on without it.
#pragma once

#include "qf/String.h"

namespace qf::app {

// True when `path` names a file of the virtual file system; otherwise logs
// it on the error channel and returns false.
bool CheckStartupDatabase(const CString& path);

} // namespace qf::app
