// The main controller's entry points: deep links, the account flow, the
// automatic login's result, the cancelled loading popup and the composers.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"
#include "zorb/ui/KOTAN_FriendsViewController.h"
#include "zorb/ui/RegistrationViewController.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace zorb {

namespace {

// String keys.
constexpr int kLinkDismissKey = 60;
constexpr int kLinkErrorTitleKey = 78;
constexpr int kLinkNavWelcomeKey = 319;
constexpr int kLinkTextUnsupportedKey = 342;
constexpr int kLinkMailNotSetUpKey = 343;
constexpr int kLinkJoinKey = 356;
constexpr int kLinkJoinTitleKey = 390;
constexpr int kLinkInviteSubjectKey = 411;

// The pointer is dereferenced without a test, so the shared popup manager has to exist whenever an
// entry point here runs.
KOTAN_PopupMessageManager& LinkPopups()
{
    return *KOTAN_PopupMessageManager::getSharedInstance();
}

std::string LinkText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// Gives -1 for a character that is no hex digit, which the decoder tests with `< 0`. Letters count
// from ten in either case: 'b' and 'B' both give 1 + 10 = 11.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 are left out because they could only begin overlong two-byte forms,
        // so this length needs no range test after the loop.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        // Tested before the loop below reads ahead, so a sequence cut off by the end of the text
        // is refused and not read past.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            // Each continuation byte adds six bits. E2 82 AC starts as 2, becomes 2 * 64 + 2 =
            // 130, then 130 * 64 + 44 = 8364, which is U+20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0 and is overlong, ED A0
        // 80 gives the surrogate D800, and F4 90 80 80 gives 110000, past the last code point.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// The scheme and authority of an address ("http://127.0.0.1:8080").
std::string SiteOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return {};
    const size_t path = address.find('/', scheme + 3);
    return path == std::string::npos ? address : address.substr(0, path);
}

} // namespace

// Works on bytes and checks the encoding only at the end, since one character may be spread over
// several escapes: "%C3%A9" passes as a whole, while "%C3" alone is refused. A plus sign is copied
// unchanged.
std::optional<std::string> DecodeOverlayLink(const std::string& link)
{
    std::string decoded;
    decoded.reserve(link.size());
    for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] != '%') {
            decoded += link[i];
            continue;
        }
        // A missing digit counts as -1, just like a bad one, so "%2" at the end of a link fails
        // without reading past it. "%2F" gives 2 * 16 + 15 = 47, a slash.
        const int high = i + 1 < link.size() ? HexDigit(link[i + 1]) : -1;
        const int low = i + 2 < link.size() ? HexDigit(link[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own increment steps over the percent sign.
        i += 2;
    }
    if (!IsUtf8(decoded))
        return std::nullopt;
    return decoded;
}

std::string GetHTMLMessage()
{
    // The logo lies with the services the overlay's friends come from.
    const std::string logo = SiteOf(GetFriendsServerAddress()) + "/kotan/logo.png";
    return " <!DOCTYPE html><html><head><title></title></head><body><h1>" + LinkText(kLinkJoinTitleKey) + "</h1><p>" +
           LinkText(kLinkJoinKey) + "</p><p><img src=\"" + logo + "\" alt=\"" + "Velora" + "\"></p></body> ";
}

// --- deep links ------------------------------------------------------------------------

void KOTANUIMainViewController::landOnKOTANScreen(const std::string& link)
{
    // A hidden overlay is brought up first. In one already showing, an open composer is marked
    // closed, so that its late answer does not disturb the screen the link leads to.
    if (!isKOTANUIShowing())
        showKOTANUI();
    else if (mComposing)
        closeMailOrSMSViewcontroller();
    if (link.empty()) {
        goToAddFriends();
    } else if (!m_Sdk->IsLoggingIn() || mECurrentScreen != 0) {
        // The link is followed at once when no login is running or a screen other than 0 is
        // current. Otherwise it waits in mLandingPage, where a later link replaces an earlier one,
        // until handleAutoLoginDone takes it.
        handleLandOnKOTANScreen(link);
    } else {
        // Applied when the login ends.
        mLandingPage = link;
    }
}

void KOTANUIMainViewController::handleLandOnKOTANScreen(const std::string& link)
{
    // The decoded link is compared whole and case-sensitively, so a trailing slash or an added
    // query already leads to the friend finder.
    const std::optional<std::string> decoded = DecodeOverlayLink(link);
    // A link that does not decode matches no row: the friend finder.
    const std::string shown = decoded.value_or(std::string());
    if (shown == "vnvelora://feeds/updates")
        goToNewsFeed();
    else if (shown == "vnvelora://feeds/invites")
        goToNewsFeedInvites();
    else if (shown == "vnvelora://friends/myfriends")
        goToFriendsWithForceToMyFriends(true);
    else if (shown == "vnvelora://friends/addfriends")
        goToAddFriends();
    else if (shown == "vnvelora://profile/myprofile")
        goToProfile();
    else if (shown == "vnvelora://profile/settings")
        goToProfileSettings(nullptr);
    else if (shown == "vnvelora://login") {
        if (m_Sdk->IsLoggedIn())
            goToFriends();
        else
            showRegistrationUI();
    } else {
        goToAddFriends();
    }
}

// --- the account flow ---------------------------------------------------------------------

void KOTANUIMainViewController::showRegistrationUI()
{
    // Returning while the flow is on screen lets callers such as handleAutoLoginDone call this
    // without checking first.
    if (m_Sdk->IsVeloraUIDisabled() || isRegUIShowing())
        return;
    view();
    LinkPopups().closePopupErrorMessage();
    mCatBar()->setNewsBadgeCounter(0);
    // A flow that still exists is reused: it keeps its delegate and is not started a second time.
    if (mRegController) {
        gotoScreen(0, Value());
        mCatBar()->selectCat(0);
        mRegController->viewWillAppear(false);
    } else {
        InstallRegistrationFormScreen();
        mRegController = std::make_shared<RegistrationController>();
        // The delegate is set and the view placed before start(), so the flow has someone to
        // report to and a frame from its first step.
        mRegController->setDelegate(this);
        // Framed for the UI mode and added to the main view.
        m_Layout->placeAccountFlowView(mRegController->view());
        mRegController->start(mKOTANSource);
        gotoScreen(0, Value());
        mCatBar()->selectCat(0);
    }
    mNavBar()->setTitle(LinkText(kLinkNavWelcomeKey));
}

void KOTANUIMainViewController::closeRegistrationUI()
{
    if (!mRegController)
        return;
    // The view is asked for only when it is loaded. Dropping the pointer afterwards makes
    // isRegUIShowing() false and a second call harmless.
    if (mRegController->isViewLoaded())
        mRegController->view()->removeFromSuperview();
    mRegController.reset();
}

// Having a controller is not enough: its view must be loaded and attached to a parent. The
// layout's getAccountFlowView() relies on the same answer.
bool KOTANUIMainViewController::isRegUIShowing()
{
    return mRegController && mRegController->isViewLoaded() && mRegController->view()->superview() != nullptr;
}

// 0 is also the answer when there is no account flow.
int KOTANUIMainViewController::getRegistrationCurrentScreen()
{
    return mRegController ? mRegController->getCurrentScreen() : 0;
}

// Ends the account flow before moving to a screen: the news feed for a user with friends, the
// friend finder for one without. The badge timer and the game info request follow for new and
// existing accounts alike.
void KOTANUIMainViewController::authenticationDone(bool newAccount)
{
    closeRegistrationUI();
    LinkPopups().closePopupMessage();
    if (mFriends)
        mFriends->resetInfoForPrivacy();
    fetchPermissionTemplates();
    if (m_Sdk->HasFriends())
        goToNewsFeed();
    else
        goToAddFriends();
    // A new account gets the success popup in place of the invites request.
    if (newAccount)
        showPopupRegSuccess();
    else
        fetchInvites();
    startUpdateInvitesBadgeCountTimer();
    mKotanExited = false;
    m_Sdk->GetOwnGameInfo();
}

void KOTANUIMainViewController::handleAutoLoginDone(const qf::Notification& notification)
{
    mAutoLoggingDone = true;
    LinkPopups().closePopupMessage();
    // The pointer form of any_cast gives null for a payload of another type and does not throw.
    // Such a payload, or text that is not a number, counts as result 0, a failed login.
    const auto* info = std::any_cast<Value>(&notification.userInfo);
    const int result = info ? std::atoi(info->TextOf("notifyAutoLoginDone").c_str()) : 0;
    const bool loggedIn = m_Sdk->IsLoggedIn();
    // With the overlay hidden, a successful login only starts the background requests. No screen
    // changes, and a waiting link stays in mLandingPage.
    if (!isKOTANUIShowing()) {
        if (result != 0 && loggedIn) {
            fetchInvites();
            startUpdateInvitesBadgeCountTimer();
            fetchPermissionTemplates();
        }
        return;
    }
    // A non-zero result is not enough; the SDK must also report the user as logged in.
    if (result == 0 || !loggedIn) {
        // A flow already on screen is resumed here, since showRegistrationUI() then returns at
        // once. Without one, that call builds it.
        if (mRegController)
            mRegController->resumingView();
        showRegistrationUI();
        mKotanExited = false;
        return;
    }
    if (result == 2)
        mNeedsToShowWelcomeFlag = true;
    fetchInvites();
    startUpdateInvitesBadgeCountTimer();
    fetchPermissionTemplates();
    // A user already on a screen other than 0 stays there and it is merely resumed. After an exit
    // this holds only if mShowUIFullExpand is set; otherwise a landing screen is chosen below.
    if (mCurrentViewController && mECurrentScreen != 0 && (!mKotanExited || mShowUIFullExpand)) {
        mCurrentViewController->resumingView();
        return;
    }
    if (mRegController) {
        // Loading is cancelled first because closeRegistrationUI() drops the controller.
        mRegController->cancelLoading();
        closeRegistrationUI();
    }
    if (mLandingPage) {
        // The exchange empties mLandingPage before the link is followed, so one link is applied
        // only once.
        const std::string link = *std::exchange(mLandingPage, std::nullopt);
        handleLandOnKOTANScreen(link);
    } else if (m_Sdk->HasFriends()) {
        goToNewsFeed();
    } else {
        goToAddFriends();
    }
    mKotanExited = false;
}

void KOTANUIMainViewController::resultsLoadingCancelled()
{
    KOTAN_DataManager::getSharedInstance()->cancelAllPendingNetworkRequests();
    LinkPopups().closePopupMessage();
    if (m_Sdk->IsAutoLoggingIn()) {
        m_Sdk->CancelNetworkRequest(m_Sdk->AutoLoginRequestId());
        // With mAutoLoggingCancelledFlag set, the exit is left to the block below, which also
        // clears the flag. That block runs even when no automatic login is under way.
        if (!mAutoLoggingCancelledFlag)
            exitAndGoToGamePlay();
    }
    if (mAutoLoggingCancelledFlag) {
        mAutoLoggingCancelledFlag = false;
        exitAndGoToGamePlay();
    }
}

// --- composers -------------------------------------------------------------------------

void KOTANUIMainViewController::openSMSClient(const std::optional<std::string>& recipient,
                                              const std::optional<std::string>& text)
{
    const std::shared_ptr<qf::ui::MessageComposer> composer = qf::ui::MessageComposer::installed();
    // Leaves before mComposing is set, so a device that cannot send texts shows the popup and
    // keeps its state.
    if (!composer || !composer->canSendText()) {
        LinkPopups().showPopupErrorMessage(LinkText(kLinkErrorTitleKey), LinkText(kLinkTextUnsupportedKey), this, LinkText(kLinkDismissKey),
                                       std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
        return;
    }
    qf::ui::TextMessage message;
    // An empty recipient is passed on as it is.
    if (recipient)
        message.recipients.emplace_back(recipient->data(), recipient->size());
    // Only absent text brings in the default invitation; an empty string is sent as an empty body.
    const std::string body = text ? *text : GetHTMLMessage();
    message.body = qf::StringFromCString(qf::CString(body.data(), body.size()));
    // Set before compose(), because the finish handler ignores a result that arrives while this is
    // false.
    mComposing = true;
    openComposerFrame();
    // The callback holds a weak pointer, so an open composer does not keep the controller alive
    // and an answer after its end is dropped.
    std::weak_ptr<KOTANUIMainViewController> self = m_Self;
    composer->compose(message, [self](qf::ui::ComposeResult result) {
        if (auto controller = self.lock())
            controller->messageComposeViewControllerDidFinishWithResult(result);
    });
}

void KOTANUIMainViewController::openEmailClient(const std::optional<std::string>& recipient,
                                                const std::optional<std::string>& text)
{
    const std::shared_ptr<qf::ui::MailComposer> composer = qf::ui::MailComposer::installed();
    if (!composer || !composer->canSendMail()) {
        LinkPopups().showPopupErrorMessage(LinkText(kLinkErrorTitleKey), LinkText(kLinkMailNotSetUpKey), this, LinkText(kLinkDismissKey),
                                       std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
        return;
    }
    qf::ui::MailMessage message;
    const std::string subject = LinkText(kLinkInviteSubjectKey);
    message.subject = qf::StringFromCString(qf::CString(subject.data(), subject.size()));
    // An empty recipient gives a mail without one.
    if (recipient && !recipient->empty())
        message.recipients.emplace_back(recipient->data(), recipient->size());
    const std::string body = text ? *text : GetHTMLMessage();
    message.body = qf::StringFromCString(qf::CString(body.data(), body.size()));
    // Holds for the caller's own text too, so that text is read as markup.
    message.isHTML = true;
    mComposing = true;
    openComposerFrame();
    std::weak_ptr<KOTANUIMainViewController> self = m_Self;
    composer->compose(message, [self](qf::ui::ComposeResult result) {
        if (auto controller = self.lock())
            controller->mailComposeControllerDidFinishWithResult(result);
    });
}

void KOTANUIMainViewController::messageComposeViewControllerDidFinishWithResult(qf::ui::ComposeResult result)
{
    // An answer counts only while a composer is marked open, so one that comes after
    // closeMailOrSMSViewcontroller() changes nothing.
    if (!mComposing)
        return;
    mComposing = false;
    // Only a failure is reported; any other result closes quietly.
    if (result == qf::ui::ComposeResult::Failed)
        LinkPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
    autoRotateToOrientation(qf::ui::Device::statusBarOrientation());
}

void KOTANUIMainViewController::mailComposeControllerDidFinishWithResult(qf::ui::ComposeResult result)
{
    if (!mComposing)
        return;
    mComposing = false;
    if (result == qf::ui::ComposeResult::Failed)
        LinkPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
    autoRotateToOrientation(qf::ui::Device::statusBarOrientation());
}

void KOTANUIMainViewController::closeMailOrSMSViewcontroller()
{
    // The host's composer ends by itself; its answer then finds none open.
    mComposing = false;
    // Lays the overlay out again for the status bar's orientation, since openComposerFrame() had
    // given the container the window's bounds.
    autoRotateToOrientation(qf::ui::Device::statusBarOrientation());
}

} // namespace zorb
