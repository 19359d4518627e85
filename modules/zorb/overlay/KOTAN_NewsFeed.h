// One row of the news screen: a story of the updates tab, a challenge or a
// friend request of the invites tab, or the placeholder that stands for
// loading the next page. A plain value holder that the data layer fills;
// its identity is the story's server id.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>
#include <string>

namespace zorb {

struct KOTAN_NewsFeed {
    // The kinds of row (mFeedType).
    enum : int {
        kFeedTypeUpdate = 0,
        kFeedTypeChallenge = 5,
        kFeedTypeFriendRequest = 6,
        kFeedTypePromotion = 7,
        kFeedTypeScore = 8,
        kFeedTypeAchievement = 9,
        kFeedTypeNews = 10,
        kFeedTypeInfo = 11,
        kFeedTypeGameplay = 12,
        kFeedTypeLoadMore = 13,
    };

    // Text fields in declaration order; an empty text is a field that was
    // never set.
    std::string mNewsFeedId;
    std::string mUserName;
    std::string mPictureLink;
    std::string mMessage;
    // The creation date as the screen shows it.
    std::string mCreatedTime;
    int mFeedType = kFeedTypeUpdate;
    std::string mTargetLink;
    std::string mNodusId;
    std::string mConfluoId;
    std::string mSellId;
    std::string mProductId;
    std::string mMetadata;
    std::string mTitle;
    bool mChallengeable = false;

    // The feed type of a story's category label, by exact comparison; 0 for
    // any label that is not one of the six of the platform.
    static int feedTypeOfCategory(const std::string& categoryLabel);
    // The load-more placeholder the news screen puts last: only its type.
    static KOTAN_NewsFeed loadMorePlaceholder();

    // This very record, or a record of the same story (the same server id);
    // a record without an id (the placeholder, a friend request) equals
    // only itself, so lists can hold several of them and still find each.
    bool isEqual(const KOTAN_NewsFeed& other) const;
    bool isEqualNewsFeed(const KOTAN_NewsFeed& other) const { return isEqual(other); }
    // The fourteen fields in declaration order, for logs; a field never set
    // prints as "(null)".
    std::string description() const;

    // The form the screens receive, one key per field.
    Value toValue() const;
    static KOTAN_NewsFeed fromValue(const Value& value);
};

// A hash consistent with isEqual: records of one story hash alike; records
// without an id all hash to one value, which is harmless since each equals
// only itself.
struct KOTAN_NewsFeedHash {
    size_t operator()(const KOTAN_NewsFeed& feed) const;
};

} // namespace zorb
