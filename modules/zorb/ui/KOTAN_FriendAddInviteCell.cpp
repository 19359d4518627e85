/*
 * Shows one person found by a friend search and passes a press of the add or invite button to the
 * row's listener. setCellUser binds a search result, and the result's friend status goes through
 * setType, which picks what stands at the right edge: the add or invite button, the pending
 * button, or the message. Pictures arrive by two paths: the bound result reports a changed picture
 * to the row, while an icon URL goes through the picture cache. Both paths are registered with a
 * bare pointer to the row, so they have to be undone before the row goes away or takes another
 * result.
 */
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"

#include "zorb/overlay/KOTAN_PictureImages.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

qf::log::LogBuffer s_AddInviteLog("zorb", nullptr, true, false);

// Unscoped with an int base, so setType can switch on the plain int that a search result carries.
// Numbers outside 0 to 3 can still arrive and land in the default case.
enum FriendStatus : int { kNotAFriend = 0, kContact = 1, kPending = 2, kFriend = 3 };

} // namespace

KOTAN_FriendAddInviteCell::KOTAN_FriendAddInviteCell()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, 56))
{
    m_IconImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(8, 8, 40, 40));
    m_UserNameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(56, 18, 150, 20));
    m_MessageLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(210, 18, 100, 20));
    m_AddInviteBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, 14, 80, 28));
    // Takes the same frame as the add or invite button, and the message label overlaps both, so
    // setType leaves at most one of the three visible.
    m_PendingBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, 14, 80, 28));
    m_UserNameLblView->setFont(KOTAN_ArialFont(14.0f));
    m_MessageLblView->setFont(KOTAN_ArialFont(12.0f));
    for (const auto& button : {m_AddInviteBtnView, m_PendingBtnView})
        button->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_IconImgView);
    addSubview(m_UserNameLblView);
    addSubview(m_MessageLblView);
    addSubview(m_AddInviteBtnView);
    addSubview(m_PendingBtnView);
    m_AddInviteBtnView->addAction([this](qf::ui::Button&) { addInviteBtnPressed(); });
}

KOTAN_FriendAddInviteCell::~KOTAN_FriendAddInviteCell()
{
    // The cache request was made in this row's name and its callback captures the row, so a
    // delivery after destruction would reach a dead object.
    CancelGetImageFromCache(this);
    letGoOfUser();
}

void KOTAN_FriendAddInviteCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mIconImgView", *m_IconImgView);
    placeOutlet(source, "mUserNameLblView", *m_UserNameLblView);
    placeOutlet(source, "mMessageLblView", *m_MessageLblView);
    placeOutlet(source, "mAddInviteBtnView", *m_AddInviteBtnView);
    placeOutlet(source, "mPendingBtnView", *m_PendingBtnView);
}

void KOTAN_FriendAddInviteCell::initialize()
{
    mIsSelectable = false;
    setType(kNotAFriend);
}

void KOTAN_FriendAddInviteCell::setType(int type)
{
    mType = type;
    // Hidden up front for every status; the pending case alone shows it again.
    m_PendingBtnView->setHidden(true);
    switch (type) {
    case kNotAFriend:
    case kContact:
        m_AddInviteBtnView->setHidden(false);
        m_AddInviteBtnView->setTitle(
            KOTAN_ShownText(KOTAN_TextOf(type == kNotAFriend ? "KOTAN_FRIENDS_ADD_STR" : "KOTAN_FRIENDS_INVITE_STR")),
            qf::ui::ControlState::Normal);
        m_MessageLblView->setHidden(true);
        break;
    case kPending:
        m_AddInviteBtnView->setHidden(true);
        m_PendingBtnView->setHidden(false);
        m_PendingBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_PENDING_STR")),
                                   qf::ui::ControlState::Normal);
        m_MessageLblView->setHidden(true);
        break;
    case kFriend:
        m_AddInviteBtnView->setHidden(true);
        m_MessageLblView->setHidden(false);
        m_MessageLblView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_ALREADY_ADDED_STR")));
        break;
    default:
        // The player: nothing to do about oneself.
        m_AddInviteBtnView->setHidden(true);
        m_MessageLblView->setHidden(true);
        m_MessageLblView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_ALREADY_ADDED_STR")));
        break;
    }
}

void KOTAN_FriendAddInviteCell::letGoOfUser()
{
    // The result is shared, and another row may have registered on it since. Clearing the delegate
    // without this check would cut that row off from picture changes.
    if (cellUser && cellUser->pictureDelegate() == this)
        cellUser->setPictureDelegate(nullptr);
    cellUser.reset();
}

void KOTAN_FriendAddInviteCell::setCellUser(const std::shared_ptr<KOTAN_SocialUserSearchResult>& user)
{
    letGoOfUser();
    cellUser = user;
    // A null user just unbinds: name, picture and buttons keep what they last showed, and a press
    // does nothing because addInviteBtnPressed needs a user.
    if (!cellUser)
        return;
    cellUser->setPictureDelegate(this);
    m_UserNameLblView->setText(KOTAN_ShownText(cellUser->mDisplayName));
    setType(cellUser->mFriendStatus);
    m_IconImgView->setImage(cellUser->getMPicture());
}

void KOTAN_FriendAddInviteCell::userDidChangePicture(KOTAN_SocialUserSearchResult& user)
{
    m_IconImgView->setImage(user.getMPicture());
}

void KOTAN_FriendAddInviteCell::setName(const std::string& text)
{
    m_UserNameLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_FriendAddInviteCell::setMessage(const std::string& text)
{
    m_MessageLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_FriendAddInviteCell::setIconUrl(const Value& url)
{
    std::string text;
    if (url.IsText()) {
        text = url.AsText();
    } else {
        s_AddInviteLog.GetStream() << "FriendAddInviteCell setting iconURL to NON-string!\n";
        const char* kind = url.IsNull()         ? "null"
                           : url.IsNumber()     ? "a number"
                           : url.IsArray()      ? "a list"
                           : url.IsDictionary() ? "a map"
                                                : "data";
        s_AddInviteLog.GetStream() << "urlStr:(" << kind << ")\n";
        const Value* entry = url.IsDictionary() ? url.Find("url") : nullptr;
        // Returning here, before the cancel below, leaves an earlier request running. A number,
        // for instance, logs "a number" and changes nothing.
        if (entry == nullptr || !entry->IsText())
            return;
        s_AddInviteLog.GetStream() << "FriendAddInviteCell uses the map's \"url\" entry\n";
        text = entry->AsText();
    }
    // Drops the request for the former URL, so its late picture cannot replace the new one.
    CancelGetImageFromCache(this);
    GetImageFromCache(text, this, [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

void KOTAN_FriendAddInviteCell::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    // A delivery that yields no image keeps the current avatar.
    if (auto image = KOTAN_ImageOfPicture(delivery.image))
        m_IconImgView->setImage(image);
}

void KOTAN_FriendAddInviteCell::addInviteBtnPressed()
{
    auto* listener = listenerAs<KOTAN_FriendAddInviteDelegate>();
    if (listener == nullptr || !cellUser)
        return;
    // The type last given to setType decides, not the result's own status. Types 2 and 3 match
    // neither branch, so a press then reaches no listener.
    if (mType == kNotAFriend)
        listener->addFriend(indexPathOrFirst(), *cellUser);
    else if (mType == kContact)
        listener->inviteFriend(indexPathOrFirst(), *cellUser);
}

bool KOTAN_FriendAddInviteCell::errorPopupClickedButtonAtIndex(int index)
{
    // Index 1 asks for the add again whatever the row's type; other indexes go straight to closing
    // the popup.
    if (index == 1)
        if (auto* listener = listenerAs<KOTAN_FriendAddInviteDelegate>(); listener != nullptr && cellUser)
            listener->addFriend(indexPathOrFirst(), *cellUser);
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

} // namespace zorb
