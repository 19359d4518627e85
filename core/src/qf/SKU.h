// Turns the engine's "@" paths (paths of the platform's own file system) into
// the platform's path.
#pragma once

#include "qf/String.h"

namespace qf {

class SKU {
public:
    // "@/abs/file" gives "/abs/file"; any other path comes back unchanged.
    static CString GetFileSystemPath(const CString& path);
};

} // namespace qf
