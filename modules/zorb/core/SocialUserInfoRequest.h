// Which fields a friend-list request wants of each user besides names and
// device-user ids. The social module fills in the rest of its records.
#pragma once

namespace zorb {

struct SocialUserInfoRequest {
    bool displayname = false;
    bool username = false;
    bool vnmobileUserId = false;
    bool ruckusUserId = false;
    bool avatar = false;
    bool is_app_user = false;
    bool lastLogin = false;
    bool personaId = false;
};

} // namespace zorb
