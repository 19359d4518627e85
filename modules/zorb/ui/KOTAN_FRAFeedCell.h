// The row of something a friend did, with challenge, dismiss and profile
// buttons whose titles shrink to fit; the Friends screen's action row is
// made of it with a remove-friend button in place of dismiss.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class Image;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_FRAFeedCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FRAFeedCell"; }
    explicit KOTAN_FRAFeedCell(std::string reuseIdentifier = getNibName());
    ~KOTAN_FRAFeedCell() override;

    void initialize() override;
    // The name's label takes the name's width, at most its width as first
    // loaded; the message and decoration keep the laid-out gap after it.
    void setUserName(const std::string& text);
    void setMessage(const std::string& text);
    void setChallengeText(const std::string& text);
    void setDismissText(const std::string& text);
    void setProfileText(const std::string& text);
    // False hides the challenge button and puts the profile button in its
    // place.
    void setMIsChallengeable(bool challengeable);
    bool getMIsChallengeable() const { return mIsChallengeable; }
    // Shows the challenge button with the profile button 10 points after it.
    void setMIsAppUser(int appUser);
    int getMIsAppUser() const { return mIsAppUser; }
    void challengeAction();
    void dismissAction();
    void profileAction();
    void feedCloseAction();

    const std::shared_ptr<qf::ui::Label>& mUserNameLblView() const { return m_UserNameLblView; }
    const std::shared_ptr<qf::ui::Label>& mMessageLblView() const { return m_MessageLblView; }
    const std::shared_ptr<qf::ui::Label>& mDecorationLblView() const { return m_DecorationLblView; }
    const std::shared_ptr<qf::ui::Button>& mCloseBtnView() const { return m_CloseBtnView; }
    const std::shared_ptr<qf::ui::Button>& mChallengeBtnView() const { return m_ChallengeBtnView; }
    const std::shared_ptr<qf::ui::Button>& mDismissBtnView() const { return m_DismissBtnView; }
    const std::shared_ptr<qf::ui::Button>& mProfileBtnView() const { return m_ProfileBtnView; }
    float getUserNameOriginalWidth() const { return userNameOriginalWidth; }
    // The "Arial" sizes the titles were last given.
    float challengeFontSize() const { return m_ChallengeFontSize; }
    float dismissFontSize() const { return m_DismissFontSize; }
    float profileFontSize() const { return m_ProfileFontSize; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_UserNameLblView;
    std::shared_ptr<qf::ui::Label> m_MessageLblView;
    std::shared_ptr<qf::ui::Label> m_DecorationLblView;
    std::shared_ptr<qf::ui::Button> m_CloseBtnView;
    std::shared_ptr<qf::ui::Button> m_ChallengeBtnView;
    std::shared_ptr<qf::ui::Button> m_DismissBtnView;
    std::shared_ptr<qf::ui::Button> m_ProfileBtnView;
    int mIsAppUser = 0;
    bool mIsChallengeable = false;
    float userNameOriginalWidth = 0.0f;
    float m_ChallengeFontSize = 0.0f;
    float m_DismissFontSize = 0.0f;
    float m_ProfileFontSize = 0.0f;
};

class KOTAN_FriendActionCell : public KOTAN_FRAFeedCell {
public:
    static const char* getNibName() { return "KOTAN_FriendActionCell"; }
    KOTAN_FriendActionCell() : KOTAN_FRAFeedCell("CellFriendAction") {}
    void initialize() override;
};

// The own profile's banner picture.
class KOTAN_FeedBannerCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FeedBannerCell"; }
    KOTAN_FeedBannerCell();
    ~KOTAN_FeedBannerCell() override;
    void setImage(const std::shared_ptr<qf::ui::Image>& image);
    // Tells a listener that answers it.
    void bannerClicked();
    const std::shared_ptr<qf::ui::ImageView>& mBannerImgView() const { return m_BannerImgView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::ImageView> m_BannerImgView;
    std::shared_ptr<qf::ui::Button> m_BannerButton;
};

} // namespace zorb
