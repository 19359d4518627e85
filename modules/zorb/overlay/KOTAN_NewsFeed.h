// One entry of the news, challenges or invitations lists as the news screen
// shows it.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct KOTAN_NewsFeed {
    std::string mUserName;
    std::string mMessage;
    // The creation date as the screen shows it.
    std::string mCreatedTime;
    std::string mPictureLink;
    // 5 challenge, 6 received invitation, 7 to 12 news by category, 0 other.
    int mFeedType = 0;
    bool mChallengeable = false;
    std::string mTargetLink;
    std::string mNewsFeedId;
    std::string mMetadata;
    std::string mSellId;
    std::string mProductId;
    std::string mConfluoId;
    std::string mNodusId;
    std::string mTitle;

    // The form the screens receive, one key per field.
    Value toValue() const;
    static KOTAN_NewsFeed fromValue(const Value& value);
};

} // namespace zorb
