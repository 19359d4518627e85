// A friend found on the social network: their network id and the SDK user
// they match. Copies are plain value copies. The social module fills in how
// they are fetched and matched.
#pragma once

#include "zorb/core/SocialUser.h"

#include <string>

namespace zorb {

struct FacebookUser {
    std::string facebookId;
    SocialUser socialUser;
};

} // namespace zorb
