// One user as the social cache keeps them: ids, names and what the overlay
// shows. The social module fills in the rest of its records.
#pragma once

#include <string>

namespace zorb {

struct SocialUser {
    std::string nodusId;
    std::string vnmobileUserId;
    std::string username;
    std::string displayname;
    std::string firstName;
    std::string lastName;
};

} // namespace zorb
