/*
 * Builds the e-mail entry screen and sends the player on from it. Each showing asks for the
 * welcome and registration messages, and pressing the button checks the address and asks which
 * users have it. The replies arrive in handleEventCallBackWithEvent, which fills the message view,
 * or leads to sign-in for a known address and to registration for a new one. Two values from the
 * messages are kept for later: the welcome message's id for the event log and the registration
 * text for the next screen.
 */
#include "zorb/ui/EnterEmailViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationSdk.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextField.h"
#include "viewkit/WebView.h"

#include <cmath>
#include <cstdlib>

namespace zorb {

namespace {

constexpr int kEmailTextKeyType = 15;
constexpr int kEmailNumberKeyType = 18;

constexpr int kRegistrationMessagesDone = 242;
constexpr int kRegistrationMessagesFailed = 243;
constexpr int kEmailUsersDone = 193;
constexpr int kEmailUsersFailed = 192;
constexpr int kServerUnavailable = 57;

constexpr int kWelcomeMessageType = 10;
constexpr int kRegistrationMessageType = 11;
constexpr int kWelcomeShownEvent = 80032;
constexpr int kEmailEnteredEvent = 80033;

const qf::ui::Size kEmailDefaultSize{320, 416};

std::string EmailText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

std::shared_ptr<qf::ui::Label> MakeLabel(const KOTAN_LayoutSource& source, const char* outlet,
                                         const qf::ui::Rect& fallback, float size)
{
    auto label = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
    label->setFont(KOTAN_ArialFont(size));
    label->setNumberOfLines(0);
    return label;
}

// The view's box in its window's coordinates.
qf::ui::Rect WindowRect(const std::shared_ptr<qf::ui::View>& view)
{
    // Starts at 0, 0 and adds the frame origin of the view and of each view above it. A view at
    // (10, 20) in a parent at (0, 32) gives (10, 52). Only frames are added up, so a scroll offset
    // on the way is not taken into account.
    qf::ui::Rect rect = qf::ui::MakeRect(0, 0, view->frame().size.width, view->frame().size.height);
    for (const qf::ui::View* at = view.get(); at != nullptr; at = at->superview()) {
        rect.origin.x += at->frame().origin.x;
        rect.origin.y += at->frame().origin.y;
    }
    return rect;
}

} // namespace

// Gives a field as text whether the server sent text or a number: 42 becomes "42" and 3.7 becomes
// "3". A missing field, another kind of value or a number out of range gives an empty string, so a
// caller cannot tell these from empty text.
std::string AccountEventText(const Value& data, std::string_view key)
{
    const Value* value = data.Find(key);
    if (value == nullptr)
        return {};
    if (value->IsText())
        return value->AsText();
    // The checks come before the cast, as converting a NaN or a too large double to an integer is
    // undefined. Below 1e15 a double also holds whole numbers exactly.
    if (value->IsNumber() && std::isfinite(value->AsNumber()) && std::fabs(value->AsNumber()) < 1e15)
        return std::to_string(static_cast<long long>(value->AsNumber()));
    return {};
}

// Accepts a number or a text that is a number from start to end: "42" gives 42, while "42x", an
// empty text and a null `value` give `fallback`.
int AccountEventInt(const Value* value, int fallback)
{
    if (value == nullptr)
        return fallback;
    if (value->IsNumber()) {
        const double number = value->AsNumber();
        // The limit of 2e9 lies just inside the range of a 32-bit int, so the cast cannot
        // overflow. A fraction is cut off: -3.7 gives -3.
        return std::isfinite(number) && std::fabs(number) < 2e9 ? static_cast<int>(number) : fallback;
    }
    if (value->IsText()) {
        const std::string& text = value->AsText();
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so an end before the terminator means
        // trailing text. For an empty text the end is the terminator itself, which is why that
        // case is tested separately.
        if (text.empty() || end == nullptr || *end != '\0' || std::labs(number) > 2000000000L)
            return fallback;
        return static_cast<int>(number);
    }
    return fallback;
}

void EnterEmailViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kEmailDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    mScrollView = std::make_shared<qf::ui::ScrollView>(
        source.frame("m_ScrollView", qf::ui::MakeRect(0, 0, size.width, size.height)));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    // The layout's own view is added first and so lies under the outlets, which are added to the
    // same scroll view after it.
    mScrollView->addSubview(source.view());
    mPageTitleLbl = MakeLabel(source, "m_lblPageTitle", qf::ui::MakeRect(10, 10, 300, 24), 17.0f);
    mMessageView = std::make_shared<qf::ui::WebView>(source.frame("m_wvMessage", qf::ui::MakeRect(10, 40, 300, 120)));
    mMessageView->setFont(KOTAN_ArialFont(13.0f));
    mEnterEmailLbl = MakeLabel(source, "m_lblEnterEmail", qf::ui::MakeRect(10, 170, 300, 40), 14.0f);
    mEmailLbl = MakeLabel(source, "m_lblEmail", qf::ui::MakeRect(10, 215, 300, 20), 13.0f);
    mEmailField = std::make_shared<qf::ui::TextField>(source.frame("m_txfEmail", qf::ui::MakeRect(10, 240, 300, 32)));
    mEmailField->setDelegate(this);
    mContinueBtn = std::make_shared<qf::ui::Button>(source.frame("m_btnContinue", qf::ui::MakeRect(60, 290, 200, 40)));
    mContinueBtn->titleLabel()->setFont(KOTAN_ArialFont(15.0f));
    mContinueBtn->addAction([this](qf::ui::Button&) { actionOk(); });
    // Below everything else: a tap beside the field ends the typing.
    mHideKeyboardBtn = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(0, 0, size.width, size.height));
    // Off until typing begins: didStartKeyboard turns it on and hideKeyboard turns it off again.
    mHideKeyboardBtn->setEnabled(false);
    mHideKeyboardBtn->addAction([this](qf::ui::Button&) { hideKeyboard(); });
    mScrollView->addSubview(mHideKeyboardBtn);
    for (const std::shared_ptr<qf::ui::View>& outlet :
         std::initializer_list<std::shared_ptr<qf::ui::View>>{mPageTitleLbl, mMessageView, mEnterEmailLbl, mEmailLbl,
                                                             mEmailField, mContinueBtn})
        mScrollView->addSubview(outlet);
    root->addSubview(mScrollView);
    setView(root);
}

void EnterEmailViewController::viewDidLoad()
{
    // Kept before any height is added. viewWillAppear and orientationChanged both start from this
    // size, so the extra height does not pile up over repeated showings or turns.
    mOriginalScrollViewContentSize = mScrollView->frame().size;
    setTexts();
    mEmailField->setPlaceholder(KOTAN_ShownText(EmailText(kPlaceholderKey)));
}

void EnterEmailViewController::setTexts()
{
    mEmailLbl->setText(KOTAN_ShownText(EmailText(kEmailCaptionKey)));
    mEnterEmailLbl->setText(KOTAN_ShownText(EmailText(kInstructionKey)));
    mPageTitleLbl->setText(KOTAN_ShownText(EmailText(kTitleKey)));
}

void EnterEmailViewController::viewWillAppear(bool)
{
    // Called for its effect only: it makes sure the view is loaded, because the outlets used below
    // are created in loadView.
    view();
    const qf::String title = KOTAN_ShownText(EmailText(kContinueKey));
    for (qf::ui::ControlState state : {qf::ui::ControlState::Normal, qf::ui::ControlState::Highlighted,
                                       qf::ui::ControlState::Disabled, qf::ui::ControlState::Selected})
        mContinueBtn->setTitle(title, state);
    qf::ui::Size content = mOriginalScrollViewContentSize;
    if (RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr) {
        const int mode = main->getKOTANUIMode();
        if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
            const qf::ui::Rect main_rect = main->getMainRect();
            const qf::ui::Rect r = WindowRect(mScrollView);
            // Adds the distance between the scroll view's right edge and the main rectangle's
            // height. With an edge at 320 and a height of 480, 160 is added, and a content height
            // of 416 becomes 576.
            content.height += std::fabs(r.origin.x + r.size.width - main_rect.size.height);
        }
    }
    mScrollView->setContentSize(content);
    setTexts();
    // The welcome message is asked again on every showing; no popup waits.
    GetRegistrationSdk().GetRegistrationMessages(std::to_string(kWelcomeMessageType) + "," +
                                                 std::to_string(kRegistrationMessageType));
}

void EnterEmailViewController::orientationChanged()
{
    RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr;
    if (main == nullptr || main->getKOTANUIMode() != 3)
        return;
    // Upright, the original size is used unchanged, which also takes back what a turn to landscape
    // had added.
    qf::ui::Size content = mOriginalScrollViewContentSize;
    if (KOTAN_UniversalUtilities::sharedInstance()->isLandscape())
        content.height += std::fabs(363.0f - main->getMainRect().size.height);
    // The frame ends at 32 + 331 = 363, the number used in the landscape sum above: a main
    // rectangle 320 high adds 363 - 320 = 43. Change the frame and that number together.
    mScrollView->setFrame(qf::ui::MakeRect(0, 32, 320, 331));
    mScrollView->setContentSize(content);
}

void EnterEmailViewController::setWelcomeMessage(const std::string& html)
{
    mMessageView->loadHTMLString(html, "");
    if (mMessageView->scrollView())
        mMessageView->scrollView()->setScrollEnabled(false);
    mMessageView->setBackgroundColor(qf::Color(0, 0, 0, 0));
}

void EnterEmailViewController::didStartKeyboard()
{
    mHideKeyboardBtn->setEnabled(true);
}

EnterEmailViewController::~EnterEmailViewController()
{
    // The field holds a bare pointer to this controller and can outlive it through other owners,
    // such as the view tree. It is null if the view was never loaded.
    if (mEmailField)
        mEmailField->setDelegate(nullptr);
}

void EnterEmailViewController::textFieldDidBeginEditing(qf::ui::TextField&)
{
    didStartKeyboard();
}

// Undoes didStartKeyboard: besides ending the typing, it switches off the button behind the
// controls. Both the tap beside the field and actionOk come through here.
void EnterEmailViewController::hideKeyboard()
{
    mEmailField->resignFirstResponder();
    mHideKeyboardBtn->setEnabled(false);
}

std::string EnterEmailViewController::enteredEmail() const
{
    // Empty as long as the view is not loaded; the handler of the look-up's answer stops at an
    // empty address.
    return mEmailField ? KOTAN_Utf8(mEmailField->text()) : std::string();
}

void EnterEmailViewController::actionOk()
{
    if (mRoot == nullptr)
        return;
    hideKeyboard();
    RegistrationSdk& sdk = GetRegistrationSdk();
    // Asked before the address is checked, so a player who cannot log in anyway is told that and
    // not that the address is invalid.
    if (sdk.IsLoginDisabled()) {
        mRoot->showAlert(EmailText(kLoginDisabledKey));
        return;
    }
    const std::string email = enteredEmail();
    if (!mRoot->validateEmail(email)) {
        mRoot->showAlert(EmailText(kInvalidEmailKey));
        return;
    }
    sdk.LogEvent(kEmailEnteredEvent, kEmailNumberKeyType, std::to_string(mMessageId), kEmailTextKeyType, mRoot->getKotanSource());
    // The request's id goes to the loading alert. The alert stays up until one of the event cases
    // below dismisses it, as the answer does not come back through this method.
    const int request = sdk.GetRegisteredUsersByEmail({email});
    mRoot->showLoadingAlert(EmailText(kCheckingEmailKey), request);
}

void EnterEmailViewController::actionCancel()
{
    if (mRoot != nullptr)
        mRoot->gotoScreen(RegistrationController::kDecisionScreen, nullptr);
}

// The event's number alone picks the case; the request id is not looked at. Without a root there
// is nowhere to show a result or go next, and the event is dropped.
void EnterEmailViewController::handleEventCallBackWithEvent(int event, int, const Value& data)
{
    if (mRoot == nullptr)
        return;
    RegistrationViewControllerProtocol* root = mRoot;
    switch (event) {
    case kRegistrationMessagesDone: {
        const Value* list = data.Find("registrationMessagesData");
        // A missing list, or one that is no array, counts as empty: the loop is skipped and the
        // showing is still logged.
        const size_t count = list && list->IsArray() ? list->Size() : 0;
        PRINT_LOG("Event_GetRegistrationMessagesDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        PRINT_LOG("Event_GetRegistrationMessagesDone, messageArray(" + std::to_string(count) + ")");
        // Cleared first, so that an answer without a welcome message logs -1 and not the id from
        // an earlier showing. The registration text is not cleared and keeps its last value.
        mMessageId = -1;
        for (size_t index = 0; index < count; ++index) {
            const Value* message = list->At(index);
            if (message == nullptr || !message->IsDictionary())
                continue;
            const int type = AccountEventInt(message->Find("type"), 0);
            // If the list has several messages of one type, the last one wins, as each overwrites
            // the text and id before it.
            if (type == kWelcomeMessageType) {
                setWelcomeMessage(AccountEventText(*message, "message"));
                mMessageId = AccountEventInt(message->Find("messageId"), -1);
            } else if (type == kRegistrationMessageType) {
                mRegistrationMessage = AccountEventText(*message, "message");
            }
        }
        GetRegistrationSdk().LogEvent(kWelcomeShownEvent, kEmailNumberKeyType, std::to_string(mMessageId), kEmailTextKeyType,
                                      root->getKotanSource());
        return;
    }
    case kRegistrationMessagesFailed:
        PRINT_LOG("GetRegistrationMessagesError, resultCode(" + AccountEventText(data, "errorCode") + ")");
        GetRegistrationSdk().LogEvent(kWelcomeShownEvent, kEmailNumberKeyType, "", kEmailTextKeyType, root->getKotanSource());
        return;
    case kEmailUsersDone: {
        const std::string email = enteredEmail();
        if (email.empty())
            return;
        const Value* users = data.Find("registeredUsersData");
        const size_t count = users && users->IsArray() ? users->Size() : 0;
        PRINT_LOG("GetRegisteredUsersByEmailDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        PRINT_LOG("GetRegisteredUsersByEmailDone, users(" + std::to_string(count) + ")");
        // Personal data stays out of the log: only whether it came.
        PRINT_LOG(std::string("UserInfo: ") + (count > 0 ? "present" : "none"));
        // Taken down before the answer is judged, so neither an error alert nor the next screen
        // appears with the loading alert still up.
        root->dismissLoadingAlert();
        const Value* user = count > 0 ? users->At(0) : nullptr;
        // An answer without its list, or with a user that is no record, is
        // a failed look-up rather than a new address.
        if (users == nullptr || !users->IsArray() || (user != nullptr && !user->IsDictionary())) {
            root->showGenericNetworkAlertWithErrorCode(AccountEventText(data, "resultCode"));
            return;
        }
        if (user != nullptr) {
            const Value* device = user->Find("vnmobileUserId");
            PRINT_LOG(std::string("Vnmobile Id: ") + (device ? "present" : "none"));
            // A device id that is missing, unreadable or 0 reads as 0 and makes the user
            // Nodus-only; "7" or 7 gives 7 and does not.
            const bool nodusOnly = AccountEventInt(device, 0) < 1;
            Value parameters = Value::MakeDictionary();
            parameters.SetText("email", email);
            parameters.Set("isNodusOnly", Value::MakeBool(nodusOnly));
            parameters.SetText("displayname", AccountEventText(*user, "displayname"));
            // Without an id the key is left out altogether, so the sign-in screen finds no entry
            // rather than an empty one.
            if (const std::string nodusId = AccountEventText(*user, "nodusId"); !nodusId.empty())
                parameters.SetText("nodusId", nodusId);
            // Nothing after this call touches a member, so the change of screen may release this
            // controller. Keep it the last step, as in the branch below.
            root->gotoScreen(RegistrationController::kSignInScreen, &parameters);
        } else {
            PRINT_LOG("Email ID: present");
            Value parameters = Value::MakeDictionary();
            parameters.SetText("email", email);
            // The text is there only if a registration message has arrived since this screen was
            // created; otherwise the registration screen gets the address alone.
            if (mRegistrationMessage)
                parameters.SetText("regMessage", *mRegistrationMessage);
            root->gotoScreen(RegistrationController::kRegistrationScreen, &parameters);
        }
        return;
    }
    case kEmailUsersFailed: {
        const std::string code = AccountEventText(data, "errorCode");
        PRINT_LOG("GetRegisteredUsersByEmailError, resultCode(" + code + ")");
        root->dismissLoadingAlert();
        root->showGenericNetworkAlertWithErrorCode(code);
        return;
    }
    case kServerUnavailable:
        root->dismissLoadingAlert();
        // This event's own data is not read; a fixed code takes the place of the server's in the
        // alert.
        root->showGenericNetworkAlertWithErrorCode(std::to_string(-70002));
        return;
    default: return;
    }
}

} // namespace zorb
