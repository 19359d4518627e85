/*
 * Defines the process-wide log-in state, which starts logged out with user id 0.
 */
#include "zorb/core/KotanUserInfo.h"

namespace zorb {

bool g_LoggedIn = false;
KotanUserInfo g_UserInfo;

} // namespace zorb
