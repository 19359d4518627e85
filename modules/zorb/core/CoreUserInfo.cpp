// The process's one user info record.
#include "zorb/core/CoreUserInfo.h"

namespace zorb {

CoreUserInfo& mtxUserInfo() {
    static CoreUserInfo info;
    return info;
}

} // namespace zorb
