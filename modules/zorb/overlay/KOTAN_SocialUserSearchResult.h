// One person in a friend search's result lists: a user of the service, a
// Facebook friend, a web-mail contact or an address-book contact.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct KOTAN_SocialUserSearchResult {
    std::string mDisplayName;
    // 0 not a friend, 1 not on the platform (a contact to invite), 3 a
    // friend already, 4 the current user.
    int mFriendStatus = 0;
    std::string mPictureUrl;
    // The contact's picture as encoded image bytes (address-book contacts).
    Value::Bytes mPicture;
    std::string mEmail;
    std::string mMobileNo;
    std::string mNodusId;
    std::string mVNMobileId;
    std::string mFacebookId;
    std::string mGmailId;

    // The form the screens receive, one key per field.
    Value toValue() const;
    static KOTAN_SocialUserSearchResult fromValue(const Value& value);
};

} // namespace zorb
