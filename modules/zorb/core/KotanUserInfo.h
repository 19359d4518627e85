// The social module's own view of who is logged in, as the core and its
// chains read it. Main thread only. The social module's identity log-in
// sets them.
#pragma once

#include <cstdint>
#include <string>

namespace zorb {

struct KotanUserInfo {
    int64_t nodusId = 0;
    std::string userId;
};

extern bool g_LoggedIn;
extern KotanUserInfo g_UserInfo;

} // namespace zorb
