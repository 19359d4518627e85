/*
 * Builds the two-button rows, places their views from a layout and turns button presses into calls
 * on the row's listener. The base cell owns the shared labels and buttons and wires each button to
 * a method; the request and challenge cells override the first and second button's methods, so a
 * press reaches the override. Each press asks for the listener under the delegate type it needs
 * and does nothing when there is none. Texts are looked up by key name, in initialize and again,
 * for some buttons, in viewWillAppear.
 */
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"

#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

// Shared by the base cell's two buttons and the request cell's profile button; it sets the title
// of the Normal state only.
void SetTwoBtnTitle(qf::ui::Button& button, const std::string& text)
{
    button.setTitle(KOTAN_ShownText(text), qf::ui::ControlState::Normal);
}

} // namespace

// The frames given here are starting positions in a row 80 high; takeLayout moves the views when a
// layout supplies their outlets.
KOTAN_TwoBtnUserDescriptionCell::KOTAN_TwoBtnUserDescriptionCell(std::string reuseIdentifier)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, 80))
{
    m_UserNameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(70, 8, 100, 18));
    m_MessageLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(175, 8, 110, 18));
    m_DecorationLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(180, 28, 60, 16));
    m_CloseBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(290, 4, 26, 26));
    m_FirstBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(70, 46, 80, 28));
    m_SecondBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(160, 46, 80, 28));
    m_UserNameLblView->setFont(KOTAN_ArialFont(13.0f));
    m_MessageLblView->setFont(KOTAN_ArialFont(13.0f));
    m_DecorationLblView->setFont(KOTAN_ArialFont(11.0f));
    for (const auto& label : {m_UserNameLblView, m_MessageLblView, m_DecorationLblView})
        addSubview(label);
    for (const auto& button : {m_CloseBtnView, m_FirstBtnView, m_SecondBtnView}) {
        button->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
        addSubview(button);
    }
    // The actions capture a bare this, so they must not run after the cell is gone. The calls for
    // the first and second button are virtual and resolve when pressed, which lets the derived
    // cells supply the behaviour.
    m_CloseBtnView->addAction([this](qf::ui::Button&) { closeBtnPressed(); });
    m_FirstBtnView->addAction([this](qf::ui::Button&) { firstBtnPressed(); });
    m_SecondBtnView->addAction([this](qf::ui::Button&) { secondBtnPressed(); });
}

KOTAN_TwoBtnUserDescriptionCell::~KOTAN_TwoBtnUserDescriptionCell() = default;

void KOTAN_TwoBtnUserDescriptionCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mUserNameLblView", *m_UserNameLblView);
    placeOutlet(source, "mMessageLblView", *m_MessageLblView);
    placeOutlet(source, "mDecorationLblView", *m_DecorationLblView);
    placeOutlet(source, "mCloseBtnView", *m_CloseBtnView);
    placeOutlet(source, "mFirstBtnView", *m_FirstBtnView);
    placeOutlet(source, "mSecondBtnView", *m_SecondBtnView);
}

// Fits the name's frame to its text, then shifts the message and decoration by the same whole
// number of points. It works from the current frames rather than the laid-out ones, so it can run
// again on a reused row.
void KOTAN_TwoBtnUserDescriptionCell::setUserName(const std::string& text)
{
    m_UserNameLblView->setText(KOTAN_ShownText(text));
    const qf::ui::Rect name = m_UserNameLblView->frame();
    const qf::ui::Rect message = m_MessageLblView->frame();
    const int gap = static_cast<int>(message.origin.x - (name.origin.x + name.size.width));
    // A scratch label with the same font and text does the measuring, and the huge width offered
    // keeps the name from being wrapped or cut. The text must already be set on the real label, as
    // it is copied from there.
    qf::ui::Label measured(name);
    measured.setFont(m_UserNameLblView->font());
    measured.setText(m_UserNameLblView->text());
    const float width = measured.sizeThatFits(qf::ui::Size{1.0e6f, name.size.height}).width;
    m_UserNameLblView->setFrame(qf::ui::MakeRect(name.origin.x, name.origin.y, width, name.size.height));
    // The cast drops the fraction. With the constructor's frames the gap is 175 - (70 + 100) = 5;
    // a name 62.5 wide gives 70 + 62.5 + 5 - 175 = -37.5, so the shift is -37 and the message
    // starts at 138.
    const int shift = static_cast<int>(name.origin.x + width + static_cast<float>(gap) - message.origin.x);
    // The width changes by the opposite of the shift, which holds the right edge still: 138 + 147
    // is 285, as 175 + 110 was, short of the close button at 290.
    m_MessageLblView->setFrame(qf::ui::MakeRect(message.origin.x + static_cast<float>(shift), message.origin.y,
                                                message.size.width - static_cast<float>(shift), message.size.height));
    const qf::ui::Rect decoration = m_DecorationLblView->frame();
    // The decoration only moves; its width stays as it was.
    m_DecorationLblView->setFrame(qf::ui::MakeRect(decoration.origin.x + static_cast<float>(shift),
                                                   decoration.origin.y, decoration.size.width,
                                                   decoration.size.height));
}

void KOTAN_TwoBtnUserDescriptionCell::setMessage(const std::string& text)
{
    m_MessageLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_TwoBtnUserDescriptionCell::setFirstBtnTitle(const std::string& text)
{
    SetTwoBtnTitle(*m_FirstBtnView, text);
}

void KOTAN_TwoBtnUserDescriptionCell::setSecondBtnTitle(const std::string& text)
{
    SetTwoBtnTitle(*m_SecondBtnView, text);
}

void KOTAN_TwoBtnUserDescriptionCell::closeBtnPressed()
{
    if (auto* listener = listenerAs<KOTAN_TwoBtnUserDescDelegate>())
        listener->twoBtnCellClosed(indexPathOrFirst());
}

void KOTAN_TwoBtnUserDescriptionCell::reportUserWithMessage(const std::string& message)
{
    if (auto* listener = listenerAs<KOTAN_TwoBtnUserDescDelegate>())
        listener->reportUserAtIndex(indexPathOrFirst(), message);
}

void KOTAN_TwoBtnUserDescriptionCell::blockUser()
{
    if (auto* listener = listenerAs<KOTAN_TwoBtnUserDescDelegate>())
        listener->blockUserAtIndex(indexPathOrFirst());
}

// getNibName here is this class's own, which hides the base's, so the cell is reused under its own
// name.
KOTAN_FriendReqAcceptCell::KOTAN_FriendReqAcceptCell() : KOTAN_TwoBtnUserDescriptionCell(getNibName())
{
    m_ProfileButton = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(250, 46, 60, 28));
    m_ProfileButton->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    m_ProfileButton->addAction([this](qf::ui::Button&) { profilePressed(); });
    addSubview(m_ProfileButton);
}

KOTAN_FriendReqAcceptCell::~KOTAN_FriendReqAcceptCell() = default;

void KOTAN_FriendReqAcceptCell::takeLayout(const KOTAN_LayoutSource& source)
{
    // The base places the six shared outlets; only the profile button is left to this class.
    KOTAN_TwoBtnUserDescriptionCell::takeLayout(source);
    placeOutlet(source, "mProfileButton", *m_ProfileButton);
}

void KOTAN_FriendReqAcceptCell::initialize()
{
    KOTAN_TwoBtnUserDescriptionCell::initialize();
    setFirstBtnTitle(KOTAN_TextOf("KOTAN_NEWS_ACCEPT_STR"));
    setSecondBtnTitle(KOTAN_TextOf("KOTAN_NEWS_REJECT_STR"));
    setMessage(KOTAN_TextOf("KOTAN_NEWS_FRIEND_REQUEST_STR"));
    SetTwoBtnTitle(*m_ProfileButton, KOTAN_TextOf("KOTAN_NEWS_PROFILE_STR"));
}

// Looks the three button titles up again in the current language; the message keeps the text it
// got in initialize.
void KOTAN_FriendReqAcceptCell::viewWillAppear(bool)
{
    setFirstBtnTitle(KOTAN_TextOf("KOTAN_NEWS_ACCEPT_STR"));
    setSecondBtnTitle(KOTAN_TextOf("KOTAN_NEWS_REJECT_STR"));
    SetTwoBtnTitle(*m_ProfileButton, KOTAN_TextOf("KOTAN_NEWS_PROFILE_STR"));
}

void KOTAN_FriendReqAcceptCell::firstBtnPressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendReqAcceptDelegate>())
        listener->acceptFriend(indexPathOrFirst());
}

void KOTAN_FriendReqAcceptCell::secondBtnPressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendReqAcceptDelegate>())
        listener->rejectFriend(indexPathOrFirst());
}

void KOTAN_FriendReqAcceptCell::profilePressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendReqAcceptDelegate>())
        listener->profileFriendPressed(indexPathOrFirst());
}

// Index 1 repeats the accept through firstBtnPressed, so the listener gets acceptFriend for this
// row once more. The popup is closed whatever the index.
bool KOTAN_FriendReqAcceptCell::errorPopupClickedButtonAtIndex(int index)
{
    if (index == 1)
        firstBtnPressed();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

void KOTAN_FriendChallengeAcceptCell::initialize()
{
    KOTAN_TwoBtnUserDescriptionCell::initialize();
    setFirstBtnTitle(KOTAN_TextOf("KOTAN_NEWS_ACCEPT_STR"));
    setSecondBtnTitle(KOTAN_TextOf("KOTAN_NEWS_IGNORE_STR"));
}

// Refreshes the second title only: setting the first here would undo the choice made by showGetIt.
void KOTAN_FriendChallengeAcceptCell::viewWillAppear(bool)
{
    setSecondBtnTitle(KOTAN_TextOf("KOTAN_NEWS_IGNORE_STR"));
}

// Call it after initialize, which sets the first title back to the accept text.
void KOTAN_FriendChallengeAcceptCell::showGetIt(bool getIt)
{
    setFirstBtnTitle(KOTAN_TextOf(getIt ? "KOTAN_NEWS_GET_IT_STR" : "KOTAN_NEWS_ACCEPT_STR"));
}

// Sends the same call whether the button reads accept or get it; telling the two apart is left to
// the listener.
void KOTAN_FriendChallengeAcceptCell::firstBtnPressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendChallengeAcceptDelegate>())
        listener->launchFriendChallenge(indexPathOrFirst());
}

void KOTAN_FriendChallengeAcceptCell::secondBtnPressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendChallengeAcceptDelegate>())
        listener->ignoreFriendChallenge(indexPathOrFirst());
}

} // namespace zorb
