// A friend found on the social network: their names, picture address and
// network id, and the SDK user they match. Copies are plain value copies.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct FacebookUser {
    std::string facebookId;
    SocialUser socialUser;
    std::string first_name{};
    std::string last_name{};
    std::string full_name{};
    // The address of the square picture.
    std::string pic_square{};
    // 0 male, 1 female, 2 other or not given.
    int gender = IdentityUserProfile::GenderNotSet;
    // Whether the friend plays this app (a SocialFlag).
    int is_app_user = SocialFlagUnknown;

    // A user dictionary of the social network's graph; null values count as
    // absent.
    static FacebookUser initWithFacebookDictionaryContents(const Value& dictionary);
};

} // namespace zorb
