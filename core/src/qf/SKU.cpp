// "@" marks a path of the platform's own file system.
#include "qf/SKU.h"

namespace qf {

CString SKU::GetFileSystemPath(const CString& path)
{
    if (!path.empty() && path[0] == '@')
        return path.substr(1);
    return path;
}

} // namespace qf
