// One user as the social cache keeps them: ids, names and what the overlay
// shows. An empty text is an id or name not known. The social module fills
// in the rest of its records.
#pragma once

#include "zorb/core/IdentityAvatar.h"

#include <cstdint>
#include <string>

namespace zorb {

struct SocialUser {
    std::string nodusId;
    std::string vnmobileUserId;
    std::string username;
    std::string displayname;
    std::string firstName;
    std::string lastName;
    std::string ruckusUserId;
    std::string ruckusApplicationUserId;
    std::string personaId;
    std::string facebookId;
    std::string email;
    IdentityAvatar avatar;
    // Whether `avatar` holds the picture the server has for the user.
    bool isAvatarFetched = false;
    // Whether the user is the current user's friend: 0 not known, 1 no, 2 yes.
    int is_friend = 0;
    // Whether the server was already asked for these, so an empty one is
    // known to have none rather than not fetched yet.
    bool isUsernameFetched = false;
    bool isVnmobileUserIdFetched = false;
    // Whether the games the user owns were fetched in this run.
    bool isGamesOwnedFetched = false;
    // A friends' scores entry: the score, the rank as the back-end sends it
    // and the score's metadata.
    int64_t score = 0;
    std::string rank;
    std::string metadata;

    // Display names without regard to case: below 0 when this one sorts
    // first, 0 when they read the same, above 0 otherwise.
    int compareDisplayname(const SocialUser& other) const;
};

} // namespace zorb
