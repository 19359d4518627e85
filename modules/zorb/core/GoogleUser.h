// A contact from the player's mail account: their name, address and number,
// and the SDK user they match.
#pragma once

#include "zorb/core/SocialUser.h"

#include <string>

namespace zorb {

struct GoogleUser {
    std::string email;
    SocialUser socialUser;
    // The contact's name.
    std::string title{};
    std::string mobileNumber{};
    // 0 male, 1 female, 2 other; a new contact has 0.
    int gender = 0;
    // Whether the contact plays this app (a SocialFlag).
    int is_app_user = SocialFlagUnknown;
    std::string profileIcon{};
};

} // namespace zorb
