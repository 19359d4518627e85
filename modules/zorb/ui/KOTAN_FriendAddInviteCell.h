// A person found by a friend search: an avatar, the name and, by the
// person's relation to the player, an add or invite button, a pending
// button or the already-added text.
#pragma once

#include "zorb/core/PictureImageCache.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_FriendAddInviteCell : public KOTAN_TableViewCell,
                                  public KOTAN_SocialUserSearchResultDelegate,
                                  public KOTAN_PopupErrorMessageViewControllerDelegate {
public:
    static const char* getNibName() { return "KOTAN_FriendAddInviteCell"; }
    KOTAN_FriendAddInviteCell();
    ~KOTAN_FriendAddInviteCell() override;

    // Never highlights; shows a person to add.
    void initialize() override;
    // The buttons and the message of a friend status (0 add, 1 invite,
    // 2 pending, 3 already added, anything else nothing).
    void setType(int type);
    int getType() const { return mType; }
    // Lets go of the previous result (which no longer tells this row of its
    // picture) and shows `user`.
    void setCellUser(const std::shared_ptr<KOTAN_SocialUserSearchResult>& user);
    const std::shared_ptr<KOTAN_SocialUserSearchResult>& getCellUser() const { return cellUser; }
    void userDidChangePicture(KOTAN_SocialUserSearchResult& user) override;
    void setName(const std::string& text);
    void setMessage(const std::string& text);
    // A URL text, or a map whose "url" entry is one; anything else is
    // refused with a debug line. The avatar stays until the picture comes.
    void setIconUrl(const Value& url);
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    void addInviteBtnPressed();
    bool errorPopupClickedButtonAtIndex(int index) override;

    const std::shared_ptr<qf::ui::ImageView>& mIconImgView() const { return m_IconImgView; }
    const std::shared_ptr<qf::ui::Label>& mUserNameLblView() const { return m_UserNameLblView; }
    const std::shared_ptr<qf::ui::Label>& mMessageLblView() const { return m_MessageLblView; }
    const std::shared_ptr<qf::ui::Button>& mAddInviteBtnView() const { return m_AddInviteBtnView; }
    const std::shared_ptr<qf::ui::Button>& mPendingBtnView() const { return m_PendingBtnView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    void letGoOfUser();

    std::shared_ptr<qf::ui::ImageView> m_IconImgView;
    std::shared_ptr<qf::ui::Label> m_UserNameLblView;
    std::shared_ptr<qf::ui::Label> m_MessageLblView;
    std::shared_ptr<qf::ui::Button> m_AddInviteBtnView;
    std::shared_ptr<qf::ui::Button> m_PendingBtnView;
    int mType = 0;
    std::shared_ptr<KOTAN_SocialUserSearchResult> cellUser;
};

} // namespace zorb
