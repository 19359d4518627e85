// Which fields a friend-list request wants of each user besides names and
// device-user ids.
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

    // The usual request: names, user id, last login and persona id.
    static SocialUserInfoRequest init()
    {
        SocialUserInfoRequest request;
        request.displayname = request.username = request.vnmobileUserId = true;
        request.lastLogin = request.personaId = true;
        return request;
    }
    // Nothing asked for.
    void clear() { *this = SocialUserInfoRequest(); }
};

} // namespace zorb
