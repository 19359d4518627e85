/*
 * Picks, loads and announces the picture of one search result, and turns the record into a Value
 * and back. An image that was set wins over the encoded bytes, and those win over the default
 * avatar. Loading asks the picture cache, and both the immediate answer and a later delivery end
 * in setMPicture, which tells the listener. The shared m_Alive pointer ties a pending delivery to
 * the life of the record that asked for it.
 */
#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"

#include "zorb/overlay/KOTAN_PictureImages.h"

#include "viewkit/ImageView.h"

namespace zorb {

KOTAN_SocialUserSearchResult::KOTAN_SocialUserSearchResult()
    : m_Alive(std::make_shared<KOTAN_SocialUserSearchResult*>(this))
{
}

KOTAN_SocialUserSearchResult::~KOTAN_SocialUserSearchResult() = default;

// Runs the default constructor first so that the copy gets an m_Alive holding its own address.
// Copying that member would let deliveries meant for one record follow the other's lifetime.
KOTAN_SocialUserSearchResult::KOTAN_SocialUserSearchResult(const KOTAN_SocialUserSearchResult& other)
    : KOTAN_SocialUserSearchResult()
{
    copyFields(other);
}

KOTAN_SocialUserSearchResult& KOTAN_SocialUserSearchResult::operator=(const KOTAN_SocialUserSearchResult& other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

// A new field must be added here by hand, and in toValue and fromValue as well. m_PictureDelegate
// and m_Alive are left out on purpose, so an assigned-to record keeps its own.
void KOTAN_SocialUserSearchResult::copyFields(const KOTAN_SocialUserSearchResult& other)
{
    mDisplayName = other.mDisplayName;
    mFriendStatus = other.mFriendStatus;
    mPictureUrl = other.mPictureUrl;
    mPicture = other.mPicture;
    mEmail = other.mEmail;
    mMobileNo = other.mMobileNo;
    mNodusId = other.mNodusId;
    mVNMobileId = other.mVNMobileId;
    mFacebookId = other.mFacebookId;
    mTwitterId = other.mTwitterId;
    mGmailId = other.mGmailId;
    m_PictureImage = other.m_PictureImage;
}

std::shared_ptr<qf::ui::Image> KOTAN_SocialUserSearchResult::getMPicture() const
{
    if (m_PictureImage)
        return m_PictureImage;
    // The decoded image is not stored, so each call decodes the bytes again. Bytes that do not
    // decode fall through to the avatar.
    if (!mPicture.empty())
        if (auto decoded = qf::ui::Image::imageWithData(mPicture.data(), mPicture.size()))
            return decoded;
    return KOTAN_DefaultAvatar();
}

void KOTAN_SocialUserSearchResult::setMPicture(const std::shared_ptr<qf::ui::Image>& picture)
{
    m_PictureImage = picture;
    if (picture && m_PictureDelegate != nullptr)
        m_PictureDelegate->userDidChangePicture(*this);
}

void KOTAN_SocialUserSearchResult::loadSocialUserPicture()
{
    if (m_PictureImage) {
        if (m_PictureDelegate != nullptr)
            m_PictureDelegate->userDidChangePicture(*this);
        return;
    }
    if (mPictureUrl.empty()) {
        setMPicture(KOTAN_DefaultAvatar());
        return;
    }
    // The callback holds a weak pointer instead of `this`, because a download may finish after the
    // record is destroyed.
    std::weak_ptr<KOTAN_SocialUserSearchResult*> alive = m_Alive;
    const PictureRef cached = PictureImageCache::sharedPictureImageCache().cachedImageWithID(
        mPictureUrl + "_thumb", mPictureUrl, [alive](const PictureIdDelivery& delivery) {
            if (auto record = alive.lock())
                (*record)->imageLoadingDone(delivery);
        });
    // When the cache's answer yields no image, this passes null, which tells nobody;
    // imageLoadingDone then announces the picture once it arrives.
    setMPicture(KOTAN_ImageOfPicture(cached));
}

void KOTAN_SocialUserSearchResult::imageLoadingDone(const PictureIdDelivery& delivery)
{
    setMPicture(KOTAN_ImageOfPicture(delivery.image));
}

Value KOTAN_SocialUserSearchResult::toValue() const
{
    Value value = Value::MakeDictionary();
    value.SetText("mDisplayName", mDisplayName);
    value.SetNumber("mFriendStatus", mFriendStatus);
    value.SetText("mPictureUrl", mPictureUrl);
    // The key is left out for empty bytes, and fromValue leaves mPicture empty when it is missing,
    // so the round trip agrees. An image given to setMPicture is not carried over.
    if (!mPicture.empty())
        value.Set("mPicture", Value::MakeData(mPicture));
    value.SetText("mEmail", mEmail);
    value.SetText("mMobileNo", mMobileNo);
    value.SetText("mNodusId", mNodusId);
    value.SetText("mVNMobileId", mVNMobileId);
    value.SetText("mFacebookId", mFacebookId);
    value.SetText("mTwitterId", mTwitterId);
    value.SetText("mGmailId", mGmailId);
    return value;
}

KOTAN_SocialUserSearchResult KOTAN_SocialUserSearchResult::fromValue(const Value& value)
{
    KOTAN_SocialUserSearchResult result;
    result.mDisplayName = value.TextOf("mDisplayName");
    // Without the key the status keeps its default of 0.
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
    result.mTwitterId = value.TextOf("mTwitterId");
    result.mGmailId = value.TextOf("mGmailId");
    return result;
}

} // namespace zorb
