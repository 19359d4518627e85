/*
 * Gives a new account its user name: it proposes one, checks it with the server and signs the user
 * in with it. setParameters stores the account data and asks for a free name; answers return
 * through handleEventCallBackWithEvent, which fills the field, starts another check or moves the
 * flow on. Availability, document and login answers count when their id matches the stored one.
 * Once the user has begun editing, suggestions are listed under the field instead of replacing its
 * text. The license text is kept after its first fetch.
 */
#include "zorb/ui/SetupAccountViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/AccountLoginSdk.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextField.h"

namespace zorb {

namespace {

// Event numbers that handleEventCallBackWithEvent switches on. They are case labels of one switch,
// so two equal values would not compile.
constexpr int kSetupNamesFound = 198;
constexpr int kSetupNoNames = 199;
constexpr int kSetupAvailabilityDone = 196;
constexpr int kSetupAvailabilityFailed = 197;
constexpr int kSetupDocumentDone = 207;
constexpr int kSetupDocumentFailed = 206;
constexpr int kSetupLoginDone = 169;
constexpr int kSetupLoginError = 168;
// Compared with the "errorCode" inside a login error's data, not with the event number.
constexpr int kSetupNameNotAllowedCode = -20052;

// The literal frames in loadView are laid out for this size: the widest labels end at 10 + 300 =
// 310 of 320, and the lowest control, the setup button, ends at 305 + 40 = 345 of 416.
const qf::ui::Size kSetupDefaultSize{320, 416};

std::string SetupText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

std::shared_ptr<qf::ui::Label> SetupLabel(const std::shared_ptr<qf::ui::View>& parent, const KOTAN_LayoutSource& source,
                                          const char* outlet, const qf::ui::Rect& fallback, float size)
{
    auto label = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
    label->setFont(KOTAN_ArialFont(size));
    label->setNumberOfLines(0);
    parent->addSubview(label);
    return label;
}

// The caller's action takes no arguments, so it is wrapped in a lambda that drops the button
// passed to it. The wrapper owns the action, but what the action captures, here the controller's
// this, is not kept alive by it.
std::shared_ptr<qf::ui::Button> SetupButton(const std::shared_ptr<qf::ui::View>& parent,
                                            const KOTAN_LayoutSource& source, const char* outlet,
                                            const qf::ui::Rect& fallback, std::function<void()> action)
{
    auto button = std::make_shared<qf::ui::Button>(source.frame(outlet, fallback));
    button->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    button->addAction([action = std::move(action)](qf::ui::Button&) { action(); });
    parent->addSubview(button);
    return button;
}

// The texts of an answer's "suggestedUsernames"; anything else counts as
// no suggestion.
std::vector<std::string> SetupSuggestions(const Value& data)
{
    std::vector<std::string> names;
    const Value* list = data.Find("suggestedUsernames");
    if (list == nullptr || !list->IsArray())
        return names;
    // Empty or non-text entries are skipped, so a non-empty result has a usable name at the front.
    // The event handler puts front() straight into the field.
    for (const Value& name : list->Elements())
        if (name.IsText() && !name.AsText().empty())
            names.push_back(name.AsText());
    return names;
}

// A missing key counts as false, so an answer without "available" is treated as a taken name.
bool SetupIsTrue(const Value& data, std::string_view key)
{
    const Value* value = data.Find(key);
    return value != nullptr && value->AsBool(false);
}

} // namespace

SetupAccountViewController::SetupAccountViewController() = default;

// The web view holds a plain pointer to this object and is shared, so it may outlive the
// controller; the delegate is cleared first. The license page hangs in a view above this screen,
// so it would stay visible unless removed here. isViewLoaded keeps view() from being asked for a
// page that was never shown.
SetupAccountViewController::~SetupAccountViewController()
{
    // The same-length assign writes zeros over the characters before clear, which by itself only
    // sets the length to zero.
    mPassword.assign(mPassword.size(), '\0');
    mPassword.clear();
    if (mTosWebView)
        mTosWebView->setDelegate(nullptr);
    if (mWebViewController && mWebViewController->isViewLoaded())
        mWebViewController->view()->removeFromSuperview();
}

void SetupAccountViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kSetupDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    // Same size as the layout's view but with its origin at 0,0, so the layout lies exactly over
    // the root whatever position it was given.
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, size.width, size.height);
    auto root = std::make_shared<qf::ui::View>(whole);
    source.view()->setFrame(whole);
    root->addSubview(source.view());
    // Below everything else: a tap beside the field ends the typing.
    mHideKeyboardBtn = SetupButton(root, source, "m_btnHideKeyboard", whole, [this] { hideKeyboard(); });
    mTitleLbl = SetupLabel(root, source, "m_lblSetupAccountTitle", {10, 10, 300, 24}, 17.0f);
    mMessageLbl = SetupLabel(root, source, "m_lblSetupAccountMessage", {10, 40, 300, 60}, 14.0f);
    mVNIDLbl = SetupLabel(root, source, "m_lblVNID", {10, 105, 300, 20}, 13.0f);
    mUsernameField = std::make_shared<qf::ui::TextField>(source.frame("m_txtUsername", {10, 128, 260, 32}));
    root->addSubview(mUsernameField);
    mUsernameOkImg = std::make_shared<qf::ui::ImageView>(source.frame("m_imvUsernameOk", {280, 132, 24, 24}));
    root->addSubview(mUsernameOkImg);
    // The suggestions after a taken name go under the field.
    mSuggestionsLbl = SetupLabel(root, source, "m_lblSuggestions", {10, 162, 300, 32}, 12.0f);
    mMessageBottomLbl = SetupLabel(root, source, "m_lblSetupAccountMessageBottom", {10, 196, 300, 20}, 13.0f);
    mTosBtn = SetupButton(root, source, "m_BtnTOS", {10, 222, 24, 24}, [this] { tosClicked(); });
    mTosWebView = std::make_shared<qf::ui::WebView>(source.frame("m_TOSWebView", {40, 220, 270, 30}));
    mTosWebView->setFont(KOTAN_ArialFont(13.0f));
    root->addSubview(mTosWebView);
    mAllowTextLbl = SetupLabel(root, source, "m_lblAllowText", {10, 255, 300, 40}, 11.0f);
    mCompleteSetupBtn =
        SetupButton(root, source, "m_btnCompleteSetup", {60, 305, 200, 40}, [this] { actionSetupAccount(); });
    setView(root);
}

void SetupAccountViewController::viewDidLoad()
{
    mTitleLbl->setText(KOTAN_ShownText(SetupText(251)));
    mMessageLbl->setText(KOTAN_ShownText(SetupText(193)));
    mVNIDLbl->setText(KOTAN_ShownText(SetupText(306)));
    mAllowTextLbl->setText(KOTAN_ShownText(SetupText(376)));
    mCompleteSetupBtn->setTitle(KOTAN_ShownText(SetupText(54)), qf::ui::ControlState::Normal);
    mTosWebView->setDelegate(this);
    mTosWebView->loadHTMLString(std::string("<html><head><style>body{font-family:'Arial',sans-serif;font-size:45px;"
                                            "color:#666666;}</style></head><body>I agree to the <a href=\"") +
                                    kLicenseMarker + "\">VN License</a></body></html>",
                                "");
    if (mTosWebView->scrollView())
        mTosWebView->scrollView()->setScrollEnabled(false);
    mTosWebView->setBackgroundColor(qf::Color(0, 0, 0, 0));
    // The terms start as agreed. The flag and the picture are set together here and in tosClicked;
    // changing one alone would make the box show the wrong state.
    mTosOn = true;
    mTosBtn->setImage(qf::ui::Image::imageNamed("checked.png"), qf::ui::ControlState::Normal);
    mUsernameHasBeenEditedByUser = false;
}

// The password is gone once the screen leaves, so a login request must have been given it before
// then; setParameters fills it again.
void SetupAccountViewController::viewWillDisappear(bool)
{
    mPassword.assign(mPassword.size(), '\0');
    mPassword.clear();
}

// Null parameters leave the stored account untouched and start no request. Otherwise the name
// lookup starts at once, and its answer arrives as kSetupNamesFound or kSetupNoNames.
void SetupAccountViewController::setParameters(const Value* parameters)
{
    if (parameters == nullptr)
        return;
    // Called for its effect, with the result dropped: the name field is created in loadView, and
    // showUsername writes to it without a null check.
    view();
    mEmail = AccountEventText(*parameters, "email");
    mPassword = AccountEventText(*parameters, "password");
    mNodusId = AccountEventText(*parameters, "nodusId");
    callGetAvailableUsername(mNodusId);
}

// Gives an empty name before the view has loaded, when there is no field yet.
std::string SetupAccountViewController::username() const
{
    return mUsernameField ? KOTAN_Utf8(mUsernameField->text()) : std::string();
}

// The text before the first '@'. Without one, find returns npos and substr yields the whole e-mail
// text; an empty e-mail gives an empty name.
std::string SetupAccountViewController::localPart() const
{
    return mEmail.substr(0, mEmail.find('@'));
}

void SetupAccountViewController::showUsername(const std::string& name)
{
    mUsernameField->setText(KOTAN_ShownText(name));
}

void SetupAccountViewController::callGetAvailableUsername(const std::string& nodusId)
{
    GetAccountLoginSdk().GetAvailableUsername(nodusId);
}

// Each call overwrites the stored request id, which makes answers to earlier checks stale. The
// name is also written into the field, so the user sees exactly what is being checked.
void SetupAccountViewController::callIsUsernameAvailable(const std::string& name)
{
    // checkLocalPart passes a reference to the string held in this very member, so the member must
    // not be reset before the last use of name. The self-assignment leaves the text as it is.
    mUsernameBeingChecked = name;
    showUsername(name);
    mMostRecentIsUsernameAvailableRequestId = GetAccountLoginSdk().IsUsernameAvailable(name);
}

void SetupAccountViewController::checkLocalPart()
{
    mUsernameBeingChecked = localPart();
    callIsUsernameAvailable(*mUsernameBeingChecked);
}

void SetupAccountViewController::actionUsernameEditDidBegin()
{
    mUsernameHasBeenEditedByUser = true;
}

void SetupAccountViewController::actionUsernameEditDidFinish()
{
    callIsUsernameAvailable(username());
}

void SetupAccountViewController::hideKeyboard()
{
    mUsernameField->resignFirstResponder();
}

// Ends a check: the name being checked is forgotten and old suggestions vanish. The caller must
// already have put the accepted name into the field, since this does not touch it.
void SetupAccountViewController::usernameIsAvailable()
{
    mUsernameMark = kAvailableMark;
    mUsernameOkImg->setImage(qf::ui::Image::imageNamed(kAvailableMark));
    mUsernameBeingChecked.reset();
    mSuggestions.clear();
    mSuggestionsLbl->setText(qf::String());
}

void SetupAccountViewController::usernameIsNotAvailable(const std::vector<std::string>& suggestions)
{
    // If the field was emptied while the check ran, the rejected name is put back, so that the
    // taken mark has a name beside it.
    if (mUsernameField->text().empty() && mUsernameBeingChecked)
        showUsername(*mUsernameBeingChecked);
    mUsernameMark = kTakenMark;
    mUsernameOkImg->setImage(qf::ui::Image::imageNamed(kTakenMark));
    mSuggestions = suggestions;
    mSuggestionsLbl->setText(KOTAN_ShownText(suggestionsText()));
}

// Each name follows a comma, the first included: for "ann1" and "ann2" the result is the kTryKey
// text, then ", ann1, ann2.". No suggestions give an empty string, which blanks the label.
std::string SetupAccountViewController::suggestionsText() const
{
    if (mSuggestions.empty())
        return {};
    std::string text = SetupText(kTryKey);
    for (const std::string& name : mSuggestions)
        text += ", " + name;
    return text + ".";
}

void SetupAccountViewController::tosClicked()
{
    mTosOn = !mTosOn;
    mTosBtn->setImage(qf::ui::Image::imageNamed(mTosOn ? "checked.png" : "checkbox.png"), qf::ui::ControlState::Normal);
}

// Sends the name as it stands in the field, whatever the last availability answer was; a refused
// name comes back as kSetupLoginError. Without agreement to the terms there is an alert and no
// request.
void SetupAccountViewController::actionSetupAccount()
{
    if (mRoot == nullptr)
        return;
    if (!mTosOn) {
        mRoot->showAlert(SetupText(kMustAgreeKey));
        return;
    }
    mLoginRequestId = GetAccountLoginSdk().AuthenticateNodusOnlyUser(mEmail, mPassword, username());
    mRoot->showLoadingAlert(SetupText(kSettingUpKey), mLoginRequestId);
}

// A license fetched earlier is shown without a request, even when there is no root. Otherwise the
// page opens later, when kSetupDocumentDone arrives with this id.
void SetupAccountViewController::actionLicense()
{
    if (mLicenseText) {
        displayHTMLModalView(*mLicenseText);
        return;
    }
    if (mRoot == nullptr)
        return;
    mDocumentRequestId = GetAccountLoginSdk().GetDocument("license");
    mRoot->showLoadingAlert(SetupText(kRetrievingKey), mDocumentRequestId);
}

bool SetupAccountViewController::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                                   qf::ui::WebViewNavigationType)
{
    // The marker is also matched with a trailing slash, since a web view may add one to an address
    // without a path. Returning false keeps the marker from being loaded as a page; other loads go
    // through.
    if (address == kLicenseMarker || address == std::string(kLicenseMarker) + "/") {
        actionLicense();
        return false;
    }
    return true;
}

void SetupAccountViewController::displayHTMLModalView(const std::string& html)
{
    // The previous page is taken out of the view tree before it is released, so repeated taps do
    // not stack pages.
    if (mWebViewController) {
        if (mWebViewController->isViewLoaded())
            mWebViewController->view()->removeFromSuperview();
        mWebViewController.reset();
    }
    mWebViewController = HTMLDocumentViewController::initFromNib();
    // Over the whole flow: the parent of the view that holds the screen.
    qf::ui::View* flowView = view()->superview();
    // Goes two levels up if it can, else one. A screen that is in no parent view gives null, and
    // then the page is made but not attached.
    qf::ui::View* holder = flowView != nullptr && flowView->superview() != nullptr ? flowView->superview() : flowView;
    if (holder != nullptr)
        holder->addSubview(mWebViewController->view());
    qf::ui::Rect frame = mWebViewController->view()->frame();
    if (RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr) {
        const int mode = main->getKOTANUIMode();
        // In these modes the page is moved right by this screen's own x and takes the main area's
        // height. With the screen at x = 100 and the page at x = 0, the page ends up at x = 100.
        if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
            frame.origin.x += view()->frame().origin.x;
            frame.size.height = main->getMainRect().size.height;
        }
    }
    mWebViewController->view()->setFrame(frame);
    mWebViewController->displayHTML(html);
}

void SetupAccountViewController::handleEventCallBackWithEvent(int event, int requestId, const Value& data)
{
    if (mRoot == nullptr)
        return;
    RegistrationViewControllerProtocol* root = mRoot;
    switch (event) {
    case kSetupNamesFound:
    case kSetupNoNames: {
        // Once the user has touched the field, the server's proposal no
        // longer replaces it.
        if (mUsernameHasBeenEditedByUser)
            return;
        const std::vector<std::string> suggestions = SetupSuggestions(data);
        // A name the server calls available is accepted without a further check. A false flag, an
        // empty list or kSetupNoNames falls back to checking the e-mail's local part.
        if (event == kSetupNamesFound && SetupIsTrue(data, "available") && !suggestions.empty()) {
            showUsername(suggestions.front());
            usernameIsAvailable();
        } else {
            checkLocalPart();
        }
        return;
    }
    case kSetupAvailabilityDone: {
        // Only the latest check counts: the user typed on since the others.
        if (requestId != mMostRecentIsUsernameAvailableRequestId)
            return;
        PRINT_LOG("IsUsernameAvailableDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        const std::vector<std::string> suggestions = SetupSuggestions(data);
        if (SetupIsTrue(data, "available")) {
            // Three outcomes: a free name is marked; a taken one is marked as taken and
            // alternatives are listed if the user has edited or there are none; otherwise the
            // first suggestion replaces the name and counts as available without another request.
            usernameIsAvailable();
        } else if (mUsernameHasBeenEditedByUser || suggestions.empty()) {
            usernameIsNotAvailable(suggestions);
        } else {
            showUsername(suggestions.front());
            usernameIsAvailable();
        }
        return;
    }
    case kSetupAvailabilityFailed: {
        if (requestId != mMostRecentIsUsernameAvailableRequestId)
            return;
        const std::string code = AccountEventText(data, "errorCode");
        PRINT_LOG("IsUsernameAvailableError, resultCode(" + code + ")");
        root->showGenericNetworkAlertWithErrorCode(code);
        return;
    }
    case kSetupDocumentDone: {
        // Zero means that no document is awaited. The id is cleared before the answer is handled,
        // so a repeated answer is ignored and cannot open the page twice.
        if (mDocumentRequestId == 0 || requestId != mDocumentRequestId)
            return;
        mDocumentRequestId = 0;
        root->dismissLoadingAlert();
        const Value* content = data.Find("content");
        // An answer without text content is reported as an error and not stored, so the next tap
        // on the link asks again.
        if (content == nullptr || !content->IsText()) {
            root->showGenericNetworkAlertWithErrorCode(AccountEventText(data, "resultCode"));
            return;
        }
        mLicenseText = content->AsText();
        displayHTMLModalView(*mLicenseText);
        return;
    }
    case kSetupDocumentFailed: {
        if (mDocumentRequestId == 0 || requestId != mDocumentRequestId)
            return;
        mDocumentRequestId = 0;
        const std::string code = AccountEventText(data, "errorCode");
        PRINT_LOG("GetDocumentError, resultCode(" + code + ")");
        root->dismissLoadingAlert();
        root->showGenericNetworkAlertWithErrorCode(code);
        return;
    }
    case kSetupLoginDone:
        if (mLoginRequestId == 0 || requestId != mLoginRequestId)
            return;
        // Clearing the id first means a second login answer cannot log the funnel events or change
        // the screen again.
        mLoginRequestId = 0;
        root->dismissLoadingAlert();
        root->logKOTANTrackingFunnelEvent("UsernameSet_Success", 3, "2a");
        root->logKOTANTrackingFunnelEvent("SignIn_Success", 4, "2");
        root->gotoScreen(RegistrationController::kDecisionScreen, nullptr);
        return;
    case kSetupLoginError: {
        if (mLoginRequestId == 0 || requestId != mLoginRequestId)
            return;
        mLoginRequestId = 0;
        // A missing error code reads as 0, which does not match, so the user gets the general
        // login message. The screen stays open in both cases for another try.
        const bool refusedName = AccountEventInt(data.Find("errorCode"), 0) == kSetupNameNotAllowedCode;
        root->dismissLoadingAlert();
        root->showAlert(SetupText(refusedName ? kUsernameNotAllowedKey : kLoginFailedKey));
        return;
    }
    default: return;
    }
}

} // namespace zorb
