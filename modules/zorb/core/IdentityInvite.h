// Friend invitations the player sent or received, each naming the other
// user. The social module fills in how they are fetched and answered.
#pragma once

#include "zorb/core/SocialUser.h"

namespace zorb {

struct IdentitySentInvite {
    SocialUser user;
};

struct IdentityReceivedInvite {
    SocialUser user;
};

} // namespace zorb
