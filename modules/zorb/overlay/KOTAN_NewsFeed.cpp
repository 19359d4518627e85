#include "zorb/overlay/KOTAN_NewsFeed.h"

namespace zorb {

Value KOTAN_NewsFeed::toValue() const
{
    Value value = Value::MakeDictionary();
    value.SetText("mUserName", mUserName);
    value.SetText("mMessage", mMessage);
    value.SetText("mCreatedTime", mCreatedTime);
    value.SetText("mPictureLink", mPictureLink);
    value.SetNumber("mFeedType", mFeedType);
    value.Set("mChallengeable", Value::MakeBool(mChallengeable));
    value.SetText("mTargetLink", mTargetLink);
    value.SetText("mNewsFeedId", mNewsFeedId);
    value.SetText("mMetadata", mMetadata);
    value.SetText("mSellId", mSellId);
    value.SetText("mProductId", mProductId);
    value.SetText("mConfluoId", mConfluoId);
    value.SetText("mNodusId", mNodusId);
    value.SetText("mTitle", mTitle);
    return value;
}

KOTAN_NewsFeed KOTAN_NewsFeed::fromValue(const Value& value)
{
    KOTAN_NewsFeed feed;
    feed.mUserName = value.TextOf("mUserName");
    feed.mMessage = value.TextOf("mMessage");
    feed.mCreatedTime = value.TextOf("mCreatedTime");
    feed.mPictureLink = value.TextOf("mPictureLink");
    if (const Value* type = value.Find("mFeedType"))
        feed.mFeedType = type->AsInt();
    if (const Value* challengeable = value.Find("mChallengeable"))
        feed.mChallengeable = challengeable->AsBool();
    feed.mTargetLink = value.TextOf("mTargetLink");
    feed.mNewsFeedId = value.TextOf("mNewsFeedId");
    feed.mMetadata = value.TextOf("mMetadata");
    feed.mSellId = value.TextOf("mSellId");
    feed.mProductId = value.TextOf("mProductId");
    feed.mConfluoId = value.TextOf("mConfluoId");
    feed.mNodusId = value.TextOf("mNodusId");
    feed.mTitle = value.TextOf("mTitle");
    return feed;
}

} // namespace zorb
