#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"

namespace zorb {

Value KOTAN_SocialUserSearchResult::toValue() const
{
    Value value = Value::MakeDictionary();
    value.SetText("mDisplayName", mDisplayName);
    value.SetNumber("mFriendStatus", mFriendStatus);
    value.SetText("mPictureUrl", mPictureUrl);
    if (!mPicture.empty())
        value.Set("mPicture", Value::MakeData(mPicture));
    value.SetText("mEmail", mEmail);
    value.SetText("mMobileNo", mMobileNo);
    value.SetText("mNodusId", mNodusId);
    value.SetText("mVNMobileId", mVNMobileId);
    value.SetText("mFacebookId", mFacebookId);
    value.SetText("mGmailId", mGmailId);
    return value;
}

KOTAN_SocialUserSearchResult KOTAN_SocialUserSearchResult::fromValue(const Value& value)
{
    KOTAN_SocialUserSearchResult result;
    result.mDisplayName = value.TextOf("mDisplayName");
    if (const Value* status = value.Find("mFriendStatus"))
        result.mFriendStatus = status->AsInt();
    result.mPictureUrl = value.TextOf("mPictureUrl");
    if (const Value* picture = value.Find("mPicture"))
        result.mPicture = picture->AsData();
    result.mEmail = value.TextOf("mEmail");
    result.mMobileNo = value.TextOf("mMobileNo");
    result.mNodusId = value.TextOf("mNodusId");
    result.mVNMobileId = value.TextOf("mVNMobileId");
    result.mFacebookId = value.TextOf("mFacebookId");
    result.mGmailId = value.TextOf("mGmailId");
    return result;
}

} // namespace zorb
