// The main controller's corner logo: the button in its corner of the game's
// window with the invitations badge the data layer is polled for, the tap
// that opens the overlay, and the logo messages (the server's, welcome back
// and the password reminder) that point at the logo or at the open
// overlay's own logo, with the events the game hears about them.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"
#include "zorb/ui/KOTAN_NewsViewController.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"
#include "viewkit/Timers.h"
#include "viewkit/Window.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>

namespace zorb {

namespace {

qf::log::LogBuffer s_LogoLog("kotanlogo", nullptr, true, false);

constexpr const char* kDefaultLogoNormal = "logo_back_to_game_btn.png";
constexpr const char* kDefaultLogoPressed = "logo_back_to_game_pressed.png";
constexpr const char* kInvitesLink = "vnvelora://feeds/invites";
constexpr const char* kInvitesNotification = "DM_NEWS_INVITES_DATA_RETRIEVED";
constexpr const char* kLogoMessageNotification = "DM_GET_LOGO_MESSAGE";
constexpr const char* kWelcomeBackType = "velora_logo_welcomeback";
// The global message's type as the game hears it.
constexpr const char* kGlobalTypeForGame = "velora_logo_message";

constexpr int kEventEntered = 80041;
constexpr int kEventLogoMessageButton = 80051;
constexpr int kEventLogoMessageClosed = 80052;
constexpr int kIdKeyType = 23;
// Keys into the string manager's texts, not event ids like the 80000 numbers above.
constexpr int kWelcomeBackKey = 357;
constexpr int kPasswordReminderKey = 414;
constexpr double kWelcomeBackSeconds = 5.0;
constexpr double kPasswordReminderSeconds = 10.0;
constexpr float kAnchorPad = 20.0f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// A friend as the identity service marks one.
constexpr int kIsFriend = 2;
// ownsSellId: the user owns the game.
constexpr int kOwnsGame = 2;

// What the logo needs to know of each place: badge is the counter's origin inside the button,
// shadow the offset the shadow getters hand out.
struct LogoPlace {
    const char* name;
    qf::ui::Point badge;
    qf::ui::Point shadow;
};

// Indexed directly by the position value, so the rows must stay in the enum's order: 0 top left, 1
// top right, 2 bottom right, 3 bottom left, 4 custom. A position added to the enum needs a row
// here and a wider IsLogoPosition.
constexpr LogoPlace kLogoPlaces[] = {
    {"VELORA_LOGO_POSITION_TOP_LEFT", {21, 0}, {-10, 10}},
    {"VELORA_LOGO_POSITION_TOP_RIGHT", {-10, 0}, {10, 10}},
    {"VELORA_LOGO_POSITION_BOTTOM_RIGHT", {-10, -3}, {10, -10}},
    {"VELORA_LOGO_POSITION_BOTTOM_LEFT", {20, -3}, {-10, -10}},
    // A custom place carries its badge as the top left one does.
    {"VELORA_LOGO_POSITION_CUSTOM", {21, 0}, {0, 0}},
};

// The guard for indexing kLogoPlaces. It relies on the positions being consecutive, with top left
// first and custom last.
bool IsLogoPosition(int position)
{
    return position >= VELORA_LOGO_POSITION_TOP_LEFT && position <= VELORA_LOGO_POSITION_CUSTOM;
}

// The logo's button reacts as a touch goes down, not as it ends.
class KOTAN_LogoButton : public qf::ui::Button {
public:
    std::function<void()> mTouchDown;

    void touchesBegan(const qf::ui::Touch& touch) override
    {
        // The base class goes first, so the button's own handling of the touch is done before the
        // callback opens the overlay or passes the tap to a message.
        qf::ui::Button::touchesBegan(touch);
        if (mTouchDown)
            mTouchDown();
    }
};

KOTAN_DataManager& LogoDataManager()
{
    return *KOTAN_DataManager::getSharedInstance();
}

KOTAN_PopupMessageManager& LogoPopups()
{
    return *KOTAN_PopupMessageManager::getSharedInstance();
}

const Value* LogoUserInfo(const qf::Notification& notification)
{
    // The pointer form of any_cast gives null instead of throwing when the notification carries
    // something else, so callers must test it. The result points into the notification and is good
    // for no longer than the handler's call.
    return std::any_cast<Value>(&notification.userInfo);
}

std::string LogoText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// A decimal sell id; 0 for anything else (the feed's texts are the
// server's).
int LogoSellIdOf(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "480" gives 480, while "480x", " 480", an empty text and a
    // number too large for int give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Turns an empty text into no value, so the message's parameters can tell a missing button title
// or image address from a given one.
std::optional<std::string> LogoGiven(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The server's message of the data layer's answer: a map of the message's
// fields; anything else is no message.
std::optional<LogoMessage> LogoMessageOf(const Value* entry)
{
    if (entry == nullptr || !entry->IsDictionary())
        return std::nullopt;
    LogoMessage message;
    // Without an id in the map, the message keeps the default that LogoMessage sets.
    // showLogoMessage refuses a negative id.
    if (const Value* id = entry->Find("messageId"))
        message.m_messageId = id->AsInt();
    message.m_messageType = entry->TextOf("messageType");
    message.m_title = entry->TextOf("title");
    message.m_body = entry->TextOf("body");
    message.m_imageURL = entry->TextOf("imageURL");
    message.m_buttonTitle = entry->TextOf("buttonTitle");
    message.m_actionLink = entry->TextOf("actionLink");
    return message;
}

} // namespace

// --- the corner logo ---------------------------------------------------------------------

const char* KOTANUIMainViewController::getLogoPositionName(int position)
{
    // Accepts a position outside the enum, since the log lines print the name before or without
    // correcting the value.
    return IsLogoPosition(position) ? kLogoPlaces[position].name : "Invalid VELORA_LOGO_POSITION";
}

// Goes by originalLogoPos, the place setLogoPosition last stored. Top right, for example, gives 10
// here and 10 for y; a value outside the enum gives no offset.
float KOTANUIMainViewController::getLogoShadowXOffset()
{
    return IsLogoPosition(originalLogoPos) ? kLogoPlaces[originalLogoPos].shadow.x : 0.0f;
}

float KOTANUIMainViewController::getLogoShadowYOffset()
{
    return IsLogoPosition(originalLogoPos) ? kLogoPlaces[originalLogoPos].shadow.y : 0.0f;
}

bool KOTANUIMainViewController::isLogoButtonShowing()
{
    // Tells that the button is built and not hidden. It does not check for a window, so a logo
    // built while there was no game window counts as showing too.
    return mLogoIcon && !mLogoIcon->isHidden();
}

// Builds the button and its badge on the first call and reuses them until hideKotanLogo drops
// them. The position picks just the badge's place, and just while building; the button itself
// starts at 0,0 and is moved by setLogoPosition or changeLogoOrientation.
void KOTANUIMainViewController::showLogoButton(int position)
{
    if (!IsLogoPosition(position)) {
        // Outside the contract: the logo goes to the top left rather than
        // nowhere.
        s_LogoLog.GetStream() << getLogoPositionName(position) << " " << position << ": the logo goes top left\n";
        position = VELORA_LOGO_POSITION_TOP_LEFT;
    }
    if (!mLogoIcon) {
        installOverlayImages();
        std::shared_ptr<qf::ui::Image> normal = qf::ui::Image::imageNamed(qf::CString(mLogoIconNormal.c_str()));
        if (!normal) {
            s_LogoLog.GetStream() << "Warning!!!!!! Custom Velora logo (normal state) image could not be loaded, "
                                     "please make sure image file \""
                                  << mLogoIconNormal
                                  << "\" is included in the project. Switching to Original Velora logo image.\n";
            normal = qf::ui::Image::imageNamed(qf::CString(kDefaultLogoNormal));
        }
        std::shared_ptr<qf::ui::Image> pressed =
            qf::ui::Image::imageNamed(qf::CString(mLogoIconHighlighted.c_str()));
        if (!pressed) {
            s_LogoLog.GetStream() << "Warning!!!!!! Custom Velora logo (pressed state) image could not be loaded, "
                                     "please make sure image file \""
                                  << mLogoIconHighlighted
                                  << "\" is included in the project. Switching to Original Velora logo image.\n";
            pressed = qf::ui::Image::imageNamed(qf::CString(kDefaultLogoPressed));
        }
        auto button = std::make_shared<KOTAN_LogoButton>();
        button->setImage(normal, qf::ui::ControlState::Normal);
        button->setImage(pressed, qf::ui::ControlState::Highlighted);
        // The button lives no longer than this controller, which drops it
        // in hideKotanLogo or its end.
        button->mTouchDown = [this] { kotanLogoPressed(); };
        // The normal image sets the button's size, zero if even the default failed to load.
        // mLogoOriginalFrame keeps this unturned size, from which both setLogoPosition and
        // resetLogoFrame work, so repeated turns do not build on an already turned frame.
        const qf::ui::Size size = normal ? normal->size() : qf::ui::Size {};
        mLogoOriginalFrame = qf::ui::MakeRect(0, 0, size.width, size.height);
        button->setFrame(mLogoOriginalFrame);
        mLogoIcon = button;
        mLogoCounter = KOTAN_CounterView::counterViewFromNib();
        if (mLogoCounter) {
            const qf::ui::Point badge = kLogoPlaces[position].badge;
            const qf::ui::Size badgeSize = mLogoCounter->frame().size;
            mLogoCounter->setFrame(qf::ui::MakeRect(badge.x, badge.y, badgeSize.width, badgeSize.height));
            mLogoCounter->setLblValue(0);
            mLogoIcon->addSubview(mLogoCounter);
            mLogoCounter->setLblValue(LogoDataManager().fetchNewsInvitesBadgeCount());
        }
        if (m_Sdk->IsLoggedIn())
            startUpdateInvitesBadgeCountTimer();
    }
    // The game's window is asked for on each call and may have changed, so the logo leaves its old
    // parent before joining the current one. With no window it stays built but is attached to
    // nothing.
    mLogoIcon->removeFromSuperview();
    mLogoIcon->setHidden(false);
    if (const std::shared_ptr<qf::ui::Window> window = gameWindow())
        window->addSubview(mLogoIcon);
}

void KOTANUIMainViewController::hideKotanLogo()
{
    // Without a built logo nothing below runs, so a message pointing at the open overlay's own
    // logo is left alone.
    if (!mLogoIcon)
        return;
    mLogoIcon->removeFromSuperview();
    mLogoIcon.reset();
    mLogoCounter.reset();
    // The poll feeds the logo's badge, and the message may point at the logo, so both end with it.
    // closeLogoMessage also tells the game that the message goes.
    stopUpdateInvitesBadgeCountTimer();
    closeLogoMessage();
}

// Stores the distances that setLogoPosition and resetLogoFrame measure inward from the chosen
// corner. The logo does not move until one of those runs, so set the offset before the position.
void KOTANUIMainViewController::setLogoOffset(int position, int x, int y)
{
    char line[160];
    std::snprintf(line, sizeof line, "setLogoOffset:%s offsetX:%d offsetY:%d", getLogoPositionName(position), x, y);
    PRINT_LOG(line);
    const bool custom = position == VELORA_LOGO_POSITION_CUSTOM;
    // The four corners get a fixed margin on top of the caller's offset, so 0,0 is stored as 10,1.
    // A custom place is taken as given.
    const int placedX = custom ? x : x + 10;
    const int placedY = custom ? y : y + 1;
    // Before the logo is built its size counts as zero, so the bounds check then covers the offset
    // alone.
    const qf::ui::Size size = mLogoIcon ? mLogoIcon->frame().size : qf::ui::Size {};
    const float screenWidth = getScreenWidth();
    const float screenHeight = getScreenHeight();
    const int right = static_cast<int>(placedX + size.width);
    const int bottom = static_cast<int>(placedY + size.height);
    // The offsets run inward from the logo's corner, so this one test fits every corner. A failure
    // is just logged; the offsets are stored all the same.
    if (placedX < 0 || right > screenWidth || placedY < 0 || bottom > screenHeight) {
        const int width = static_cast<int>(size.width);
        const int height = static_cast<int>(size.height);
        const bool fromLeft = position == 0 || position == 3 || position == 4;
        const bool fromTop = position == 0 || position == 1 || position == 4;
        // Turns corner distances into screen coordinates for the log. On a 480 wide screen, a 60
        // wide logo at top right with placedX 10 has right = 70, so left prints as 480 - 70 = 410
        // and right as 410 + 60 = 470.
        const int left = fromLeft ? placedX : static_cast<int>(screenWidth) - right;
        const int top = fromTop ? placedY : static_cast<int>(screenHeight) - bottom;
        char bounds[200];
        std::snprintf(bounds, sizeof bounds,
                      "Logo rect bounds is (left=%d, top=%d, right=%d, bottom=%d) and screensize is (w=%.2f, h=%.2f)",
                      left, top, left + width, top + height, screenWidth, screenHeight);
        s_LogoLog.GetStream() << "Warning!!!!!! Velora logo position is out of bounds.\n" << bounds << "\n";
    }
    mLogoOffsetX = placedX;
    mLogoOffsetY = placedY;
    // A custom place picks its side for the expanded logo from its offset: 0 for left, 1 for
    // right. On a 480 wide screen 239 gives 0 and 240 gives 1. Once setLogoExpandedPosition has
    // been called, its choice stands.
    if (custom && !mLogoPositionExpandedAlreadySet)
        mLogoPositionExpandedValue = 2.0f * placedX >= getScreenWidth() ? 1 : 0;
}

void KOTANUIMainViewController::setLogoPosition(int position)
{
    if (!IsLogoPosition(position)) {
        s_LogoLog.GetStream() << getLogoPositionName(position) << " " << position << ": the logo goes top left\n";
        position = VELORA_LOGO_POSITION_TOP_LEFT;
    }
    // Both fields change together, and before the check for a logo, so the place is remembered
    // even when no button exists. convertToPortraitLogoMessagePosition reads mLogoPosition;
    // resetLogoFrame and the shadow getters read originalLogoPos.
    mLogoPosition = originalLogoPos = position;
    // Asked first: it builds the overlay's view, which the layout reads.
    const bool showing = isKOTANUIShowing();
    if (!mLogoIcon)
        return;
    qf::ui::Rect reference = qf::ui::MakeRect(0, 0, logoReferenceSize().width, logoReferenceSize().height);
    // With the overlay closed, a hidden logo in a landscape layout is measured against the main
    // rectangle instead of the window or screen.
    if (!showing && mLogoIcon->isHidden() && m_Layout->isLandscapeLayout())
        reference = getMainRect();
    const float width = reference.size.width;
    const float height = reference.size.height;
    const qf::ui::Size logo = mLogoOriginalFrame.size;
    const float x = static_cast<float>(mLogoOffsetX);
    const float y = static_cast<float>(mLogoOffsetY);
    qf::ui::Point origin {x, y};
    // Offsets count inward from the corner. In a 480 by 320 reference, a 60 by 40 logo with
    // offsets 10 and 1 at bottom right lands at 480 - 60 - 10 = 410 and 320 - 40 - 1 = 279. Top
    // left and custom use the offsets as they are.
    switch (position) {
    case VELORA_LOGO_POSITION_TOP_RIGHT:
        origin = {width - logo.width - x, y};
        break;
    case VELORA_LOGO_POSITION_BOTTOM_RIGHT:
        origin = {width - logo.width - x, height - logo.height - y};
        break;
    case VELORA_LOGO_POSITION_BOTTOM_LEFT:
        origin = {x, height - logo.height - y};
        break;
    default:
        break;
    }
    mLogoIcon->setFrame(qf::ui::MakeRect(origin.x, origin.y, logo.width, logo.height));
}

void KOTANUIMainViewController::setLogoExpandedPosition(int position)
{
    if (position == VELORA_LOGO_POSITION_TOP_LEFT || position == VELORA_LOGO_POSITION_BOTTOM_LEFT)
        mLogoPositionExpandedValue = 0;
    else if (position == VELORA_LOGO_POSITION_TOP_RIGHT || position == VELORA_LOGO_POSITION_BOTTOM_RIGHT)
        mLogoPositionExpandedValue = 1;
    // Set on every call, even when the position names neither side and the value stays as it was.
    // From then on setLogoOffset no longer derives the side.
    mLogoPositionExpandedAlreadySet = true;
}

// Changes names, not pictures: a button already built keeps its images until hideKotanLogo drops
// it and showLogoButton builds another. A missing or empty name leaves the current one in place.
void KOTANUIMainViewController::setCustomLogoIcon(const std::optional<std::string>& normal,
                                                  const std::optional<std::string>& highlighted)
{
    if (normal && !normal->empty())
        mLogoIconNormal = *normal;
    if (highlighted && !highlighted->empty())
        mLogoIconHighlighted = *highlighted;
}

void KOTANUIMainViewController::setShowVeloraUIFirstTimeOrientation(int orientation)
{
    showVeloraUIFirstTimeCalled = true;
    mShowVeloraUIFirstTimeOrientation = orientation;
    // An open overlay leaves the logo as it is; the orientation is recorded either way.
    if (!isKOTANUIShowing())
        changeLogoOrientation(orientation, true);
}

// Maps the interface orientation to a turn under the current mode. quarterTurn and angle must stay
// in step, since the first picks the place and the second the rotation: 1 is a quarter turn of
// kHalfPi, 2 a half turn, 3 a quarter turn of -kHalfPi.
void KOTANUIMainViewController::changeLogoOrientation(int orientation, bool onlyLogo)
{
    if (!mLogoIcon)
        return;
    int quarterTurn = 0;
    float angle = 0.0f;
    switch (mKOTANUIMode) {
    case 0:
        // Mode 0 knows just upright and upside down, so the sideways orientations 3 and 4 leave
        // the logo upright.
        if (orientation == 2) {
            quarterTurn = 2;
            angle = kPi;
        }
        break;
    case 1:
        if (orientation == 4) {
            quarterTurn = 3;
            angle = -kHalfPi;
        } else {
            // Mode 1 has no upright case: every orientation but 4 is treated like 3.
            quarterTurn = 1;
            angle = kHalfPi;
        }
        break;
    default:
        if (orientation == 2) {
            quarterTurn = 2;
            angle = kPi;
        } else if (orientation == 3) {
            quarterTurn = 1;
            angle = kHalfPi;
        } else if (orientation == 4) {
            quarterTurn = 3;
            angle = -kHalfPi;
        }
        break;
    }
    // A window already laid out sideways needs no quarter turn from the logo, which would
    // otherwise be turned twice. A half turn is kept, as the window's shape does not show it.
    if (gameWindowHoldsTheTurn() && quarterTurn % 2 == 1) {
        quarterTurn = 0;
        angle = 0.0f;
    }
    resetLogoFrame(quarterTurn, angle, onlyLogo);
    // Comes after the logo's new frame, because the bubble anchors to the logo's center.
    placeLogoMessage(orientation);
}

// Detects a game window laid out landscape on a screen that still reports portrait bounds, such as
// a 480 by 320 window on a 320 by 480 screen. Without a window, or with a square one, the answer
// is no.
bool KOTANUIMainViewController::gameWindowHoldsTheTurn()
{
    const std::shared_ptr<qf::ui::Window> window = gameWindow();
    if (!window)
        return false;
    const qf::ui::Size own = window->bounds().size;
    const qf::ui::Size screen = qf::ui::Device::screenBounds().size;
    return own.width > own.height && screen.height > screen.width;
}

// The area the logo is placed in: the window's bounds when the window holds the turn, otherwise
// the screen's.
qf::ui::Size KOTANUIMainViewController::logoReferenceSize()
{
    // A yes from gameWindowHoldsTheTurn means there was a window, which is why it is used here
    // without a check.
    if (gameWindowHoldsTheTurn())
        return gameWindow()->bounds().size;
    return qf::ui::Device::screenBounds().size;
}

// Places the turned logo so that a player holding the device turned still sees it in the chosen
// corner. The coordinates are those of the unturned reference area, so the corner on the screen
// changes with the turn.
void KOTANUIMainViewController::resetLogoFrame(int quarterTurn, float angle, bool)
{
    if (!mLogoIcon)
        return;
    mLogoIcon->setTransform(qf::ui::AffineTransform::MakeRotation(angle));
    const qf::ui::Size screen = logoReferenceSize();
    const float bw = screen.width;
    const float bh = screen.height;
    qf::ui::Size size = mLogoOriginalFrame.size;
    // A quarter turn lays the logo on its side, so a 60 by 40 image takes up 40 by 60.
    if (quarterTurn % 2 == 1)
        std::swap(size.width, size.height);
    const float w = size.width;
    const float h = size.height;
    const float x = static_cast<float>(mLogoOffsetX);
    const float y = static_cast<float>(mLogoOffsetY);
    // Columns: positions 0 and 4, 1, 2, 3.
    const int column = originalLogoPos == VELORA_LOGO_POSITION_CUSTOM ? 0 : std::clamp(originalLogoPos, 0, 3);
    // Rows are quarter turns, columns are corners. For one quarter turn at top left on a 320 by
    // 480 screen, a 60 by 40 logo has w = 40 and h = 60; offsets 10 and 1 give 320 - 40 - 1 = 279
    // and 10, near the portrait screen's top right. Note that x and y swap roles in the odd rows.
    const qf::ui::Point table[4][4] = {
        {{x, y}, {bw - w - x, y}, {bw - w - x, bh - h - y}, {x, bh - h - y}},
        {{bw - w - y, x}, {bw - w - y, bh - h - x}, {y, bh - h - x}, {y, x}},
        {{bw - w - x, bh - h - y}, {x, bh - h - y}, {x, y}, {bw - w - x, y}},
        {{y, bh - h - x}, {y, x}, {bw - w - y, x}, {bw - w - y, bh - h - x}},
    };
    const qf::ui::Point origin =
        quarterTurn >= 0 && quarterTurn <= 3 ? table[quarterTurn][column] : mLogoOriginalFrame.origin;
    mLogoIcon->setFrame(qf::ui::MakeRect(origin.x, origin.y, w, h));
}

// Runs on touch down. With the overlay closed, the tap opens the overlay, goes to the invitations
// when some are counted, or acts as the message's button when that is visible.
void KOTANUIMainViewController::kotanLogoPressed()
{
    // The overlay is already open, so the touch neither logs an entry nor opens anything.
    if (isKOTANUIShowing())
        return;
    mKOTANSource = mShowUIFullExpand ? "Game" : "Velora UI Button";
    m_Sdk->LogEvent(kEventEntered, mShowUIFullExpand ? "Game" : "Velora Corner Button", {});
    // A message without a visible button does not claim the tap, which then does what it would do
    // without a message.
    if (!mLogoMessage || !mLogoMessage->mButtonView() || mLogoMessage->mButtonView()->isHidden()) {
        if (LogoDataManager().fetchNewsInvitesBadgeCount() <= 0) {
            closeLogoMessage();
            showKOTANUI();
        } else {
            landOnKOTANScreen(kInvitesLink);
        }
        return;
    }
    // A message with its button up: the tap is the button's.
    mLogoMessage->button1Pressed();
}

// --- the invitations badge ------------------------------------------------------------------

void KOTANUIMainViewController::fetchInvites()
{
    // Checked on each poll, since the repeating timer may outlast the login.
    if (!m_Sdk->IsLoggedIn())
        return;
    // One request answers one observer.
    stopObserving(kInvitesNotification);
    // Observing starts before the request, so an answer posted during the call still finds its
    // handler.
    observe(kInvitesNotification, &KOTANUIMainViewController::handleInvitesRetrieved);
    LogoDataManager().fetchNewsInvitesBatch(false);
}

// Prunes the batch that fetchInvites asked for: invitations from senders who are not friends, and
// those for a game the user owns that cannot be challenged, are deleted and taken off the count.
// The badges are then refreshed from the data layer.
void KOTANUIMainViewController::handleInvitesRetrieved(const qf::Notification& notification)
{
    const Value* info = LogoUserInfo(notification);
    const Value* items = info ? info->Find("fetchNewsChallenges") : nullptr;
    const int challenges = LogoDataManager().getChallengesBadgeCount();
    int removed = 0;
    const std::optional<SocialUser> current = m_Sdk->CurrentUser();
    // An answer without a list skips the loop, and the count is written back unreduced.
    for (size_t i = 0; items && items->IsArray() && i < items->Size(); ++i) {
        const KOTAN_NewsFeed item = KOTAN_NewsFeed::fromValue(*items->At(i));
        const std::optional<SocialUser> sender = m_Sdk->UserImmediate(item.mConfluoId);
        // A sender who is not known at once counts as a stranger, so the invitation goes.
        const bool fromStranger = !sender || sender->is_friend != kIsFriend;
        // Without a current user, ownership cannot be told and this reason does not apply. A sell
        // id that is no number is looked up as 0.
        const bool ownedAndNotChallengeable =
            !item.mChallengeable && current && current->ownsSellId(LogoSellIdOf(item.mSellId)) == kOwnsGame;
        if (!fromStranger && !ownedAndNotChallengeable)
            continue;
        // An item without an id cannot be deleted on the server; it still
        // does not count.
        if (!item.mNewsFeedId.empty())
            LogoDataManager().deleteStory(item.mNewsFeedId);
        ++removed;
    }
    // With 5 challenges and 2 removed, 3 remain. The floor at 0 covers a batch with more removals
    // than the count held. This must precede the badge updates below, which read their number from
    // the data layer.
    LogoDataManager().setChallengesBadgeCount(std::max(0, challenges - removed));
    if (mECurrentScreen == 1 && mNews)
        mNews->setRightTabNumber(LogoDataManager().fetchNewsInvitesBadgeCount());
    updateNewsBadgeCounter();
    stopObserving(kInvitesNotification);
}

void KOTANUIMainViewController::updateNewsBadgeCounter()
{
    showBadgeNumber(LogoDataManager().fetchNewsInvitesBadgeCount());
}

// One badge is updated per call: the navigation bar's while the overlay is open, the corner logo's
// otherwise.
void KOTANUIMainViewController::showBadgeNumber(int number)
{
    if (isKOTANUIShowing()) {
        if (mCatBar())
            mCatBar()->setNewsBadgeCounter(number);
    } else if (mLogoCounter) {
        mLogoCounter->setLblValue(number);
    }
}

void KOTANUIMainViewController::startUpdateInvitesBadgeCountTimer()
{
    // Polling starts when no invitations are counted. With some already there the method leaves
    // before the stop below, so a timer already running carries on.
    if (LogoDataManager().fetchNewsInvitesBadgeCount() != 0)
        return;
    stopUpdateInvitesBadgeCountTimer();
    // The timer goes with this controller (its end invalidates it).
    mBadgeTimer = qf::ui::Timer::scheduledTimer(m_Sdk->BadgePollTimeInterval(), true,
                                                [this](qf::ui::Timer&) { fetchInvites(); });
}

void KOTANUIMainViewController::stopUpdateInvitesBadgeCountTimer()
{
    if (!mBadgeTimer)
        return;
    // Invalidated before the pointer is dropped, since afterwards nothing here could reach the
    // timer to stop it.
    mBadgeTimer->invalidate();
    mBadgeTimer.reset();
}

// --- logo messages ---------------------------------------------------------------------------

void KOTANUIMainViewController::triggerLogoMessage(const std::string& type, const Value* overrideValues)
{
    // Every type but welcome back is the server's: the request goes out and
    // handleLogoMessageRetrieved shows what comes. Welcome back is put together on the device from
    // the user's name and avatar.
    if (type != kWelcomeBackType) {
        stopObserving(kLogoMessageNotification);
        observe(kLogoMessageNotification, &KOTANUIMainViewController::handleLogoMessageRetrieved);
        LogoDataManager().fetchLogoMessage(type, overrideValues ? *overrideValues : Value());
        return;
    }
    // No welcome while a local message is up, once the welcome has been shown, or after automatic
    // login was cancelled.
    if ((mLogoMessage && mLocalLogoMessageFlag) || !mNeedsToShowWelcomeFlag || mAutoLoggingCancelledFlag)
        return;
    if (const std::optional<SocialUser> user = m_Sdk->CurrentUser())
        LogoDataManager().setUser(*user);
    const std::string avatars = KOTAN_DataManager::getNotificationTypeAsString(KOTAN_DataManager::kLoadAvatarsType);
    stopObserving(avatars);
    // The handler is in place before the data layer is told that avatars are loaded, so it hears
    // the notice that follows. It carries on to the picture and then the bubble.
    observe(avatars, &KOTANUIMainViewController::handleSetSocialUserForWelcomeBackMessage);
    LogoDataManager().notifyAvatarsLoaded();
}

void KOTANUIMainViewController::triggerGlobalLogoMessage()
{
    stopObserving(kLogoMessageNotification);
    observe(kLogoMessageNotification, &KOTANUIMainViewController::handleLogoMessageRetrieved);
    // No type is named, which sets this request apart from triggerLogoMessage's; the answer comes
    // to the same handler.
    LogoDataManager().fetchLogoMessage(std::nullopt, Value());
}

void KOTANUIMainViewController::handleLogoMessageRetrieved(const qf::Notification& notification)
{
    const Value* info = LogoUserInfo(notification);
    // Stored first because showLogoMessage reads it. An answer without a usable map leaves no
    // message, and the game hears that none will appear.
    mCurrLogoMessage = LogoMessageOf(info ? info->Find("fetchLogoMessage:overrideValues:") : nullptr);
    showLogoMessage();
    stopObserving(kLogoMessageNotification);
}

// Arrow style for a bubble over the open overlay. Mode 3 follows the layout, 1 for landscape and 2
// for portrait; otherwise mode 0 gives 2 and the rest give 1.
int KOTANUIMainViewController::overlayArrowStyle()
{
    if (mKOTANUIMode == 3)
        return m_Layout->isLandscapeLayout() ? 1 : 2;
    return mKOTANUIMode == 0 ? 2 : 1;
}

// The same choice for a bubble over the game. It differs from overlayArrowStyle for modes other
// than 0, 1 and 3, which get 2 here and 1 there.
int KOTANUIMainViewController::gameArrowStyle()
{
    if (mKOTANUIMode == 3)
        return m_Layout->isLandscapeLayout() ? 1 : 2;
    return mKOTANUIMode == 1 ? 1 : 2;
}

// Tells the game about a message, with its type as data. Global types are all reported under one
// name; without a current message the data stays empty.
void KOTANUIMainViewController::sendLogoMessageEvent(int event, bool delayed, bool withType)
{
    Value data;
    if (withType && mCurrLogoMessage) {
        const std::string& type = mCurrLogoMessage->m_messageType;
        data = Value::MakeText(IsGlobalMessageType(type) ? std::string(kGlobalTypeForGame) : type);
    }
    m_Sdk->SendGameEventWithData(event, data, delayed);
}

void KOTANUIMainViewController::placeLogoMessage(int orientation)
{
    if (!mLogoMessage)
        return;
    // A game window laid out turned holds the quarter turn already: the
    // bubble stands upright in it beside the logo, which does the same;
    // turned once more it would point off the screen with its texts.
    const bool overGame = !isKOTANUIShowing();
    if (overGame && gameWindowHoldsTheTurn() && (orientation == 3 || orientation == 4))
        orientation = 1;
    // Anchor, corner and overlay state are worked out anew on each call, so calling this again
    // after a turn is enough to bring the bubble along.
    mLogoMessage->placeLogoMessageAtAnchorPoint(getLogoMessageAnchorPoint(), kAnchorPad,
                                                convertToPortraitLogoMessagePosition(), orientation,
                                                !overGame);
}

void KOTANUIMainViewController::showLogoMessage()
{
    if (m_Sdk->IsVeloraLogoDisabled()) {
        sendLogoMessageEvent(Event_VeloraMessageWillNotAppear, true, true);
        return;
    }
    // A bubble that exists but is hidden does not count as shown and is replaced further down.
    const bool shown = mLogoMessage && mLogoMessage->isViewLoaded() && !mLogoMessage->view()->isHidden();
    if (!mCurrLogoMessage || mCurrLogoMessage->m_messageId < 0 || shown) {
        sendLogoMessageEvent(Event_VeloraMessageWillNotAppear, true, true);
        return;
    }
    KOTAN_LogoMessageParams params;
    params.setMArrowStyle(2);
    params.mButtonTitle = LogoGiven(mCurrLogoMessage->m_buttonTitle);
    params.mTitle = mCurrLogoMessage->m_title;
    params.mMessage = mCurrLogoMessage->m_body;
    params.mImageLinkUrl = LogoGiven(mCurrLogoMessage->m_imageURL);
    params.mDelegate = this;
    params.mParentView = view();
    const bool overlayShowing = isKOTANUIShowing();
    if (overlayShowing) {
        // With a popup open over the overlay, the bubble is to go beneath it. The manager's list
        // is searched for the current popup to get its view, and a view not yet loaded is not
        // forced to load.
        if (const KOTAN_PopupErrorMessageViewController* popup = LogoPopups().current()) {
            for (const auto& error : LogoPopups().errors())
                if (error.get() == popup && error->isViewLoaded())
                    params.mBelowSubView = error->view();
        }
    }
    // A hidden bubble left over goes before the new one.
    if (mLogoMessage && mLogoMessage->isViewLoaded())
        mLogoMessage->view()->removeFromSuperview();
    mLogoMessage.reset();
    if (overlayShowing) {
        params.setMArrowStyle(overlayArrowStyle());
        mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
    } else if (isLogoButtonShowing()) {
        params.setMArrowStyle(gameArrowStyle());
        // Over the game the bubble belongs to the game's window, so the controller's own view is
        // cleared as parent.
        params.mParentView = nullptr;
        params.mParentWindow = gameWindow();
        mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
    }
    // Kept so that rebuildShownLogoMessage can make the same bubble again with another arrow.
    mCurrLogoParams = params;
    placeLogoMessage(static_cast<int>(qf::ui::Device::statusBarOrientation()));
    m_Sdk->SetGlobalLogoMessageDisplayed();
    sendLogoMessageEvent(Event_VeloraMessageWillAppear, true, true);
}

void KOTANUIMainViewController::showLogoMessageWelcomeBack(const std::shared_ptr<qf::ui::Image>& image)
{
    if (m_Sdk->IsVeloraLogoDisabled())
        return;
    // Done before mCurrLogoMessage is replaced, so the closing event carries the old message's
    // type, not the welcome's.
    closeLogoMessage();
    if ((mLogoMessage && mLocalLogoMessageFlag) || !mNeedsToShowWelcomeFlag)
        return;
    // Holds just the type, for the events that report this message; its texts go straight into the
    // parameters.
    LogoMessage welcome;
    welcome.m_messageType = kWelcomeBackType;
    mCurrLogoMessage = welcome;
    const std::optional<SocialUser> user = m_Sdk->CurrentUser();
    KOTAN_LogoMessageParams params;
    params.mMessage = KOTAN_StringManager::getSharedInstance()->getStringWithKeyAndData(
        kWelcomeBackKey, "%USERNAME%", user ? std::optional<std::string>(user->displayname) : std::nullopt);
    params.mDelegate = this;
    params.mParentView = view();
    params.mImage = image;
    if (isKOTANUIShowing()) {
        params.setMArrowStyle(overlayArrowStyle());
        mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
    } else if (isLogoButtonShowing()) {
        params.setMArrowStyle(gameArrowStyle());
        params.mParentView = nullptr;
        params.mParentWindow = gameWindow();
        mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
    }
    // The first flag marks the bubble as local, which lets its timer close it. The second is
    // cleared so that a later avatar notice or picture does not show the welcome again.
    mLocalLogoMessageFlag = true;
    mNeedsToShowWelcomeFlag = false;
    mCurrLogoParams = params;
    placeLogoMessage(static_cast<int>(qf::ui::Device::statusBarOrientation()));
    // One local message's timer at a time: an older one must not close a
    // newer message early.
    if (mLocalLogoMessageTimer)
        mLocalLogoMessageTimer->invalidate();
    mLocalLogoMessageTimer =
        qf::ui::Timer::scheduledTimer(kWelcomeBackSeconds, false, [this](qf::ui::Timer&) { closeWelcomeBack(); });
}

// The reminder belongs to the overlay: it takes the overlay's parent view and arrow style without
// asking whether the overlay is open, and is placed with that answer fixed to true.
void KOTANUIMainViewController::showLogoMessageEnterPassword()
{
    if (m_Sdk->IsVeloraLogoDisabled())
        return;
    closeLogoMessage();
    if (mLogoMessage && mLocalLogoMessageFlag)
        return;
    KOTAN_LogoMessageParams params;
    params.mMessage = LogoText(kPasswordReminderKey);
    params.mDelegate = this;
    params.mParentView = view();
    params.setMArrowStyle(overlayArrowStyle());
    mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(params);
    mCurrLogoParams = params;
    mLogoMessage->placeLogoMessageAtAnchorPoint(getLogoMessageAnchorPoint(), kAnchorPad,
                                                convertToPortraitLogoMessagePosition(),
                                                static_cast<int>(qf::ui::Device::statusBarOrientation()), true);
    mLocalLogoMessageFlag = true;
    // The timer is shared with the welcome message, so one still running would otherwise cut this
    // reminder's ten seconds short.
    if (mLocalLogoMessageTimer)
        mLocalLogoMessageTimer->invalidate();
    mLocalLogoMessageTimer = qf::ui::Timer::scheduledTimer(kPasswordReminderSeconds, false,
                                                           [this](qf::ui::Timer&) { closeEnterPasswordLogoMessage(); });
}

void KOTANUIMainViewController::handleSetSocialUserForWelcomeBackMessage(const qf::Notification&)
{
    const std::optional<SocialUser> user = m_Sdk->CurrentUser();
    // Without a user or a picture address the welcome is shown at once, with no image.
    if (user && !user->avatar.imageUrl.empty())
        getLogoMessageWelcomeBackIcon(user->avatar.imageUrl);
    else
        showLogoMessageWelcomeBack(nullptr);
}

void KOTANUIMainViewController::getLogoMessageWelcomeBackIcon(const std::string& address)
{
    // Requests are keyed by this controller. Dropping the earlier one keeps a late picture from
    // arriving after the new one.
    m_Sdk->CancelGetImageFromCache(this);
    // This controller's end cancels the request.
    m_Sdk->GetImageFromCache(address, this, [this](const PictureDelivery& delivery) {
        logoMessageWelcomBackIconUrlDoneLoading(KOTAN_ImageFromPicture(delivery.image));
    });
}

void KOTANUIMainViewController::logoMessageWelcomBackIconUrlDoneLoading(const std::shared_ptr<qf::ui::Image>& image)
{
    // The picture may come much later than it was asked for, so the flag is checked again: the
    // welcome may have been shown meanwhile.
    if (mNeedsToShowWelcomeFlag)
        showLogoMessageWelcomeBack(image);
}

void KOTANUIMainViewController::closeWelcomeBack()
{
    // The timer is not stopped when a bubble is closed early. closeLogoMessage clears the flag, so
    // if a server message has come up since, the late timer leaves it alone.
    if (mLogoMessage && mLocalLogoMessageFlag)
        closeLogoMessage();
}

void KOTANUIMainViewController::closeEnterPasswordLogoMessage()
{
    if (mLogoMessage && mLocalLogoMessageFlag)
        closeLogoMessage();
}

bool KOTANUIMainViewController::isLogoMessageShowing()
{
    // True for any bubble held, even one hidden or not yet loaded; showLogoMessage's own test is
    // stricter.
    return mLogoMessage != nullptr;
}

// Takes the bubble down and tells the game. mCurrLogoMessage is kept on purpose of its later
// readers: the event here and logoMessageButtonPressed's link. With no bubble it returns early, so
// repeated calls send no second event.
void KOTANUIMainViewController::closeLogoMessage()
{
    if (!mLogoMessage)
        return;
    if (mLogoMessage->isViewLoaded())
        mLogoMessage->view()->removeFromSuperview();
    mLogoMessage.reset();
    // While a local message was up, the avatar notice may have gone to the welcome handler.
    // Closing hands it back to handleAvatarsLoaded.
    if (mLocalLogoMessageFlag) {
        mLocalLogoMessageFlag = false;
        const std::string avatars =
            KOTAN_DataManager::getNotificationTypeAsString(KOTAN_DataManager::kLoadAvatarsType);
        stopObserving(avatars);
        observe(avatars, &KOTANUIMainViewController::handleAvatarsLoaded);
    }
    sendLogoMessageEvent(Event_VeloraMessageWillDisappear, false, true);
}

void KOTANUIMainViewController::logoMessageButtonPressed()
{
    mKOTANSource = "Logo Message";
    m_Sdk->LogTypedEvent(kEventLogoMessageButton, kIdKeyType, std::to_string(logoMessageId()));
    m_Sdk->LogEvent(kEventEntered, "Logo Message", {});
    // The bubble goes before the overlay moves to its screen. The link can still be read on the
    // next line because closing leaves mCurrLogoMessage in place; without a message the link is
    // empty.
    closeLogoMessage();
    landOnKOTANScreen(mCurrLogoMessage ? mCurrLogoMessage->m_actionLink : std::string());
}

// Closing by the player is logged under its own event and, unlike the button, leads to no screen.
void KOTANUIMainViewController::logoMessageDismissed()
{
    m_Sdk->LogTypedEvent(kEventLogoMessageClosed, kIdKeyType, std::to_string(logoMessageId()));
    closeLogoMessage();
}

int KOTANUIMainViewController::logoMessageId() const
{
    return mCurrLogoMessage ? mCurrLogoMessage->m_messageId : 0;
}

// The point the bubble's arrow aims at, tried in order: the visible corner logo, the portrait
// navigation bar's logo image, then the middle of the logo frame the layout gives.
qf::ui::Point KOTANUIMainViewController::getLogoMessageAnchorPoint()
{
    if (isLogoButtonShowing())
        return mLogoIcon->center();
    if (isPortraitLayout() && mNavBar() && mNavBar()->mLogoImgView())
        return mNavBar()->mLogoImgView()->center();
    const qf::ui::Rect& frame = m_Layout->getMCatLogoFrame();
    return {frame.origin.x + frame.size.width * 0.5f, frame.origin.y + frame.size.height * 0.5f};
}

// Gives the corner, 0 to 3 in the order of kLogoPlaces, from which the bubble is laid out. Over
// the open overlay it is top right or top left, depending on the side of the navigation bar.
int KOTANUIMainViewController::convertToPortraitLogoMessagePosition()
{
    if (isKOTANUIShowing())
        return m_Layout->getMRightNavBar() ? 1 : 0;
    if (mLogoPosition != VELORA_LOGO_POSITION_CUSTOM)
        return mLogoPosition;
    // A custom place is sorted into a quarter of the screen. On 480 by 320, offsets 300 and 50 are
    // right and top, giving 1; an offset at exactly half counts as right or bottom.
    const bool left = 2.0f * mLogoOffsetX < getScreenWidth();
    const bool top = 2.0f * mLogoOffsetY < getScreenHeight();
    if (left)
        return top ? 0 : 3;
    return top ? 1 : 2;
}

void KOTANUIMainViewController::placeShownLogoMessage(int orientation)
{
    placeLogoMessage(orientation);
}

// Swaps the arrow by making the bubble anew from the stored parameters, so texts, picture and
// parent stay the same. No event is sent and the local flag and timer are untouched, so a welcome
// or reminder still closes on time.
void KOTANUIMainViewController::rebuildShownLogoMessage(int arrowStyle)
{
    if (!mLogoMessage || !mCurrLogoParams)
        return;
    mCurrLogoParams->setMArrowStyle(arrowStyle);
    if (mLogoMessage->isViewLoaded())
        mLogoMessage->view()->removeFromSuperview();
    mLogoMessage = KOTAN_LogoMessageViewController::createLogoMessageViewController(*mCurrLogoParams);
    placeLogoMessage(KOTAN_UniversalUtilities::sharedInstance()->getOrientation());
}

} // namespace zorb
