// The error code and login switch every future of the social network module
// carries beside its own result fields.
#pragma once

#include <cstdint>

namespace qf::facebook {

// The failures the module's futures end with; meaningful only once the
// future has failed.
enum Error : int32_t {
    Error_None = 0,
    Error_TokenInvalid = 1,
    Error_PermissionDenied = 2,
    Error_OAuth = 3,
    Error_UserCancelled = 4,
    Error_LoginIncomplete = 5,
    Error_GeneralError = 6,
};

// Mixed into the module's futures; the staged login finds it by a cast of
// its parent future.
struct ResultInfo {
    int32_t m_Error = Error_None;
    // A login that would need the authorisation screen fails instead.
    bool m_NoAuthorise = false;
};

} // namespace qf::facebook
