// One person in a friend search's result lists: a user of the service, a
// Facebook friend, a web-mail contact or an address-book contact, with the
// picture a result row shows (the default avatar until one is at hand).
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/core/Value.h"

#include <memory>
#include <string>

namespace qf::ui {
class Image;
}

namespace zorb {

struct KOTAN_SocialUserSearchResult;

// Told when a result's picture changes.
class KOTAN_SocialUserSearchResultDelegate {
public:
    virtual ~KOTAN_SocialUserSearchResultDelegate() = default;
    virtual void userDidChangePicture(KOTAN_SocialUserSearchResult&) {}
};

struct KOTAN_SocialUserSearchResult {
    KOTAN_SocialUserSearchResult();
    ~KOTAN_SocialUserSearchResult();
    // A copy has the picture but neither the listener nor the pending
    // delivery of the original.
    KOTAN_SocialUserSearchResult(const KOTAN_SocialUserSearchResult& other);
    KOTAN_SocialUserSearchResult& operator=(const KOTAN_SocialUserSearchResult& other);

    std::string mDisplayName;
    // 0 not a friend, 1 not on the platform (a contact to invite), 2 a
    // friend request sent, 3 a friend already, 4 the current user.
    int mFriendStatus = 0;
    std::string mPictureUrl;
    // The contact's picture as encoded image bytes (address-book contacts).
    Value::Bytes mPicture;
    std::string mEmail;
    std::string mMobileNo;
    std::string mNodusId;
    std::string mVNMobileId;
    std::string mFacebookId;
    std::string mTwitterId;
    std::string mGmailId;

    // The picture at hand (the contact's own bytes decoded when nothing
    // else was set), else the default avatar; null only without the
    // overlay's images.
    std::shared_ptr<qf::ui::Image> getMPicture() const;
    // Keeps `picture` (null forgets it); a new picture tells the listener.
    void setMPicture(const std::shared_ptr<qf::ui::Image>& picture);
    // Not owned: a row sets itself and clears itself when it lets go.
    void setPictureDelegate(KOTAN_SocialUserSearchResultDelegate* delegate) { m_PictureDelegate = delegate; }
    KOTAN_SocialUserSearchResultDelegate* pictureDelegate() const { return m_PictureDelegate; }
    // With a picture at hand the listener hears of it; else the picture of
    // the URL comes from the picture cache (now, or when downloaded), and
    // without a URL the default avatar is set.
    void loadSocialUserPicture();
    void imageLoadingDone(const PictureIdDelivery& delivery);

    // The form the screens receive, one key per field.
    Value toValue() const;
    static KOTAN_SocialUserSearchResult fromValue(const Value& value);

private:
    void copyFields(const KOTAN_SocialUserSearchResult& other);

    std::shared_ptr<qf::ui::Image> m_PictureImage;
    KOTAN_SocialUserSearchResultDelegate* m_PictureDelegate = nullptr;
    // A delivery that arrives after the record is gone finds this expired.
    std::shared_ptr<KOTAN_SocialUserSearchResult*> m_Alive;
};

} // namespace zorb
