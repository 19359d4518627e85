// A contact from the player's mail account: their address and the SDK user
// they match. The social module fills in how they are fetched and matched.
#pragma once

#include "zorb/core/SocialUser.h"

#include <string>

namespace zorb {

struct GoogleUser {
    std::string email;
    SocialUser socialUser;
};

} // namespace zorb
