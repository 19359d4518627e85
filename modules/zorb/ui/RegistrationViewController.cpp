/*
 * Runs the sign-up form from its layout to the finished account. loadView builds the controls and
 * viewDidLoad measures their distances; from then on moveDownRemainingFields recomputes the rows
 * from the user name downwards whenever a label changes height or optional rows arrive. Answers to
 * the form's requests come in through handleEventCallBackWithEvent and are matched by request id
 * where a late one could do harm. actionSignIn checks the entries and sendRegistration sends them,
 * if need be after waiting for the version of the terms. Success leads to the decision screen, by
 * way of a profile update when optional rows were asked for.
 */
#include "zorb/ui/RegistrationViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RegistrationFormSdk.h"
#include "zorb/ui/RegistrationOptionalFields.h"
#include "zorb/ui/RegistrationSdk.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Timers.h"
#include "viewkit/Window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zorb {

namespace {

// SDK events of the form's requests.
constexpr int kRegFormUsernameDone = 196;
constexpr int kRegFormUsernameFailed = 197;
constexpr int kRegFormDocumentFailed = 206;
constexpr int kRegFormDocumentDone = 207;
constexpr int kRegFormOptionalDone = 244;
constexpr int kRegFormOptionalFailed = 245;
constexpr int kRegFormProfileDone = 252;
constexpr int kRegFormProfileFailed = 253;
constexpr int kRegFormRegisterFailed = 256;
constexpr int kRegFormRegisterDone = 257;
constexpr int kRegFormCountryDone = 290;

// These telemetry events carry two typed values: the failure event a reason label and the flow's
// source, the profile event a field number and whether that field was filled in.
constexpr int kRegFormTelemetryFailed = 80036;
constexpr int kRegFormTelemetryProfile = 80035;
constexpr int kRegFormTextKeyType = 15;
constexpr int kRegFormFieldKeyType = 24;

// String keys.
constexpr int kRegFormEmailKey = 69;
constexpr int kRegFormUsernameKey = 306;
constexpr int kRegFormPasswordKey = 183;
constexpr int kRegFormConfirmKey = 44;
constexpr int kRegFormAgeKey = 381;
constexpr int kRegFormTitleKey = 55;
constexpr int kRegFormUpdatesKey = 405;
constexpr int kRegFormSearchableKey = 376;
constexpr int kRegFormSignUpKey = 262;
constexpr int kRegFormCancelKey = 36;
constexpr int kRegFormTermsSentenceKey = 371;
constexpr int kRegFormRetrievingKey = 230;
constexpr int kRegFormMultipleKey = 372;
constexpr int kRegFormRegisteringKey = 219;
constexpr int kRegFormUserRestrictionsKey = 312;
constexpr int kRegFormUserNotAllowedKey = 409;
constexpr int kRegFormUseSuggestionKey = 369;
constexpr int kRegFormTryKey = 298;
constexpr int kRegFormPwdRestrictionsKey = 187;
constexpr int kRegFormPwdSpacesKey = 282;
constexpr int kRegFormPwdInvalidKey = 392;
constexpr int kRegFormPwdMismatchKey = 275;
constexpr int kRegFormValidAgeKey = 388;
constexpr int kRegFormAgeRequirementKey = 406;
constexpr int kRegFormBirthRequiredKey = 7;
constexpr int kRegFormAgreeKey = 329;
constexpr int kRegFormEnterUserKey = 194;
constexpr int kRegFormUserTakenKey = 313;
constexpr int kRegFormRealNameCharsKey = 416;
constexpr int kRegFormRealNameLongKey = 415;
// Characters of a first or of a last name.
constexpr size_t kRegFormRealNameLimit = 64;

// Extra scroll height while the keyboard is up: this margin in modes 0, 1 and 3, the tablet margin
// in mode 2 when upright. Sideways the tablet margin is the strip of the screen counted as
// covered.
constexpr float kRegFormPhoneMargin = 165.0f;
constexpr float kRegFormTabletMargin = 352.0f;
// Seconds a scroll waits before it starts, so that several requests made in one go end in a single
// movement.
constexpr double kRegFormScrollDelay = 0.1;

const qf::ui::Size kRegFormDefaultSize{320, 440};

const qf::Color kRegFormRed(255, 0, 0, 255);
const qf::Color kRegFormBlack(0, 0, 0, 255);

std::string RegFormText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// Characters, not bytes: the limits count what the player sees.
size_t RegFormLength(std::string_view text)
{
    // In UTF-8 the second and later bytes of a character look like 10xxxxxx, so counting the other
    // bytes counts characters: "é" has two bytes, 0xC3 0xA9, and counts as 1.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Works on a copy and changes y alone, so a row placed from the row above also takes over its x,
// width and height.
qf::ui::Rect RegFormMoved(qf::ui::Rect rect, float dy)
{
    rect.origin.y += dy;
    return rect;
}

void RegFormSetY(qf::ui::View& view, float y)
{
    qf::ui::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

float RegFormBottom(const qf::ui::View& view)
{
    return view.frame().origin.y + view.frame().size.height;
}

std::shared_ptr<qf::ui::Image> RegFormImage(const char* name)
{
    return qf::ui::Image::imageNamed(name);
}

// The registration form for its screen id, the factory it replaced for the
// others.
struct RegFormScreenFactory {
    // The factory found at installation. It may be empty, and then every other screen id gives a
    // null screen.
    RegistrationController::ScreenFactory previous;
    std::shared_ptr<RegistrationScreen> operator()(int screenId) const;
};

} // namespace

std::shared_ptr<RegistrationScreen> RegFormScreenFactory::operator()(int screenId) const
{
    if (screenId == RegistrationController::kRegistrationScreen)
        return std::make_shared<RegistrationViewController>();
    return previous ? previous(screenId) : nullptr;
}

// Trims blanks at both ends and cuts at the first space: " Ana Maria Lopez " gives first "Ana" and
// last "Maria Lopez", while a single word gives an empty last name. With no text at all it returns
// false and leaves both outputs as they were; registrationDone relies on that and passes in empty
// strings.
bool SplitRealName(const std::optional<std::string>& text, std::string& first, std::string& last)
{
    if (!text)
        return false;
    const char* blanks = " \t\r\n\v\f";
    const size_t begin = text->find_first_not_of(blanks);
    // A text of nothing but blanks has no first non-blank character, so it becomes empty here
    // instead of reaching substr with npos.
    const std::string trimmed =
        begin == std::string::npos ? std::string() : text->substr(begin, text->find_last_not_of(blanks) - begin + 1);
    const size_t space = trimmed.find(' ');
    if (space == std::string::npos) {
        first = trimmed;
        last.clear();
    } else {
        first = trimmed.substr(0, space);
        last = trimmed.substr(space + 1);
    }
    return true;
}

// Gives the day before the birthday that someone of this age would have today, so the age holds on
// the day of sending. Age 20 on 2024-03-15 gives 2004-03-14, and age 13 on 2024-01-01 gives
// 2010-12-31. An invalid day or an age outside 0 to 1000 gives nothing.
std::optional<std::string> RegistrationBirthDate(int age, std::chrono::year_month_day today)
{
    using namespace std::chrono;
    if (!today.ok() || age < 0 || age > 1000)
        return std::nullopt;
    // Taking years off keeps month and day, which may make a date that does not exist: 2024-02-29
    // less 13 years is 2011-02-29. It becomes 2011-02-28 below, and the result is then 2011-02-27.
    // Without that step sys_days would carry the bad date over into March.
    year_month_day born = today - years(age);
    // 29 February of a year without one: the last day of that February.
    if (!born.ok())
        born = born.year() / born.month() / last;
    const year_month_day day_before{sys_days(born) - days(1)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day_before.year()),
                  static_cast<unsigned>(day_before.month()), static_cast<unsigned>(day_before.day()));
    return std::string(text);
}

RegistrationViewController::RegistrationViewController()
{
    // The day in UTC. The function is called at each submission, so a form left open past midnight
    // reckons with the new day.
    mToday = [] {
        return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    };
}

// The views are shared and may outlive the form, while they hold a plain pointer to it as their
// delegate. Each one is told to forget the form here, or a later edit or size change would call
// into a destroyed object.
RegistrationViewController::~RegistrationViewController()
{
    // Zero means that viewDidLoad never ran and no observer was added.
    if (mKeyboardToken != 0)
        qf::ui::Keyboard::removeObserver(mKeyboardToken);
    // The timer's function captures `this`, so a scroll still waiting has to be cancelled with the
    // form.
    if (mScrollDelayStartTimer)
        mScrollDelayStartTimer->invalidate();
    for (const auto& field : {mUsernameField, mPasswordField, mConfirmField, mAgeField})
        if (field)
            field->setDelegate(nullptr);
    for (const auto& label : {mUsernameStatusLbl, mPasswordStatusLbl, mConfirmStatusLbl, mUpdatesLbl, mOptionalMsgLbl})
        if (label)
            label->setAutoSizeDelegate(nullptr);
    if (mTermsView)
        mTermsView->setDelegate(nullptr);
    // The document's view may hang in the form's parent or one level higher, so it does not go
    // away with the form's own view.
    if (mWebViewController && mWebViewController->isViewLoaded())
        mWebViewController->view()->removeFromSuperview();
}

// Builds root, scroll view, form view and controls, in that nesting. Each control's frame is
// looked up in the layout by outlet name, with a rectangle beside it as the fallback. No texts are
// set and nothing is measured yet; viewDidLoad does both.
void RegistrationViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kRegFormDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    mScrollView = std::make_shared<qf::ui::ScrollView>(
        source.frame("m_ScrollView", qf::ui::MakeRect(0, 0, size.width, std::min(size.height, 416.0f))));
    // The form view starts at (0, 0) of the scroll content. scrollAboveKeyboard depends on this
    // when it reads a field's frame as a position in the scroll view.
    mFormView = source.view();
    mFormView->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    auto label = [&](const char* outlet, qf::ui::Rect fallback, float font) {
        auto made = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
        made->setFont(KOTAN_ArialFont(font));
        return made;
    };
    // Zero lines means no limit, so a long message wraps and the label grows; the rows below then
    // have to move.
    auto status = [&](const char* outlet, qf::ui::Rect fallback) {
        auto made = std::make_shared<KOTAN_AutoSizeLabel>(source.frame(outlet, fallback));
        made->setFont(KOTAN_ArialFont(11.0f));
        made->setNumberOfLines(0);
        return made;
    };
    // All text fields report to the form, which tells them apart by address in the textField...
    // methods.
    auto field = [&](const char* outlet, qf::ui::Rect fallback) {
        auto made = std::make_shared<qf::ui::TextField>(source.frame(outlet, fallback));
        made->setDelegate(this);
        return made;
    };
    auto image = [&](const char* outlet, qf::ui::Rect fallback) {
        return std::make_shared<qf::ui::ImageView>(source.frame(outlet, fallback));
    };
    auto button = [&](const char* outlet, qf::ui::Rect fallback, std::function<void()> action) {
        auto made = std::make_shared<qf::ui::Button>(source.frame(outlet, fallback));
        made->addAction([action](qf::ui::Button&) { action(); });
        return made;
    };
    // Below everything else: a tap beside the fields ends the typing.
    mHideKeyboardBtn = button("m_btnHideKeyboard", qf::ui::MakeRect(0, 0, size.width, size.height), [this] { hideKeyboard(); });
    // Enabled by didStartKeyboard and disabled again by hideKeyboard, so outside typing a tap on
    // the background does nothing.
    mHideKeyboardBtn->setEnabled(false);
    mBkgImg = image("m_imageBkg", qf::ui::MakeRect(0, 0, 320, 430));
    mBkgBottomImg = image("m_imageBkgBottom", qf::ui::MakeRect(0, 430, 320, 10));
    mPageTitleLbl = label("m_lblPageTitle", qf::ui::MakeRect(10, 5, 300, 24), 17.0f);
    mEmailLbl = label("m_lblEmail", qf::ui::MakeRect(10, 35, 100, 20), 13.0f);
    mEmailIdLbl = label("m_lblEmailId", qf::ui::MakeRect(110, 35, 200, 20), 13.0f);
    mUsernameLbl = label("m_lblUsername", qf::ui::MakeRect(10, 62, 300, 18), 13.0f);
    mUsernameField = field("m_txfUsername", qf::ui::MakeRect(10, 80, 260, 30));
    mUsernameImg = image("m_imvUsernameOk", qf::ui::MakeRect(275, 85, 20, 20));
    mUsernameStatusLbl = status("m_lblUsernameOk", qf::ui::MakeRect(10, 112, 300, 15));
    mPasswordLbl = label("m_lblPassword", qf::ui::MakeRect(10, 111, 300, 18), 13.0f);
    mPasswordField = field("m_txfPassword", qf::ui::MakeRect(10, 129, 260, 30));
    mPasswordImg = image("m_imvPasswordOk", qf::ui::MakeRect(275, 134, 20, 20));
    mPasswordStatusLbl = status("m_lblPasswordInfo", qf::ui::MakeRect(10, 161, 300, 15));
    mConfirmLbl = label("m_lblConfirm", qf::ui::MakeRect(10, 160, 300, 18), 13.0f);
    mConfirmField = field("m_txfPasswordVerify", qf::ui::MakeRect(10, 178, 260, 30));
    mConfirmImg = image("m_imvConfirmOk", qf::ui::MakeRect(275, 183, 20, 20));
    mConfirmStatusLbl = status("m_lblConfirmError", qf::ui::MakeRect(10, 208, 300, 17));
    mBirthDateLbl = label("m_lblBirthDate", qf::ui::MakeRect(10, 209, 300, 18), 13.0f);
    mAgeField = field("m_txfDateofBirth", qf::ui::MakeRect(10, 227, 80, 30));
    mTermsView = std::make_shared<qf::ui::WebView>(source.frame("m_TOSWebView", qf::ui::MakeRect(40, 265, 270, 40)));
    mTermsView->setFont(KOTAN_ArialFont(11.0f));
    mTosBtn = button("m_BtnTOS", qf::ui::MakeRect(10, 270, 24, 24), [this] { tosClicked(); });
    mUpdatesLbl = status("m_lblVNUpdates", qf::ui::MakeRect(40, 315, 270, 30));
    mOptInBtn = button("m_BtnOptIn", qf::ui::MakeRect(10, 320, 24, 24), [this] { optInClicked(); });
    mAllowTextLbl = label("m_lblAllowText", qf::ui::MakeRect(40, 345, 270, 1), 11.0f);
    mSignUpBtn = button("m_BtnSignUp", qf::ui::MakeRect(170, 355, 140, 36), [this] { actionSignIn(); });
    mCancelBtn = button("m_BtnCancel", qf::ui::MakeRect(10, 355, 100, 36), [this] { actionCancel(); });
    mCancelLbl = label("m_LblCancel", qf::ui::MakeRect(10, 360, 100, 20), 13.0f);
    mBackBtn = button("m_BtnBack", qf::ui::MakeRect(5, 5, 60, 24), [this] { actionBack(); });
    mBottomLbl = label("m_lblInfoMessageBottom", qf::ui::MakeRect(10, 400, 300, 30), 11.0f);
    // The order of this list is the stacking order, the first at the bottom. The keyboard button
    // and the background images have to stay ahead of the fields and buttons, or they would lie
    // over them.
    for (const std::shared_ptr<qf::ui::View>& outlet : std::initializer_list<std::shared_ptr<qf::ui::View>>{
             mHideKeyboardBtn, mBkgImg, mBkgBottomImg, mPageTitleLbl, mEmailLbl, mEmailIdLbl, mUsernameLbl,
             mUsernameField, mUsernameImg, mUsernameStatusLbl, mPasswordLbl, mPasswordField, mPasswordImg,
             mPasswordStatusLbl, mConfirmLbl, mConfirmField, mConfirmImg, mConfirmStatusLbl, mBirthDateLbl, mAgeField,
             mTermsView, mTosBtn, mUpdatesLbl, mOptInBtn, mAllowTextLbl, mSignUpBtn, mCancelBtn, mCancelLbl, mBackBtn,
             mBottomLbl})
        mFormView->addSubview(outlet);
    mScrollView->addSubview(mFormView);
    root->addSubview(mScrollView);
    setView(root);
}

// The order of the steps matters. The row height and frames are read while the controls stand as
// laid out, the size delegates come after the status texts are emptied, and the offsets are taken
// before viewWillAppear sets texts that can make the updates label grow and re-flow the form.
void RegistrationViewController::viewDidLoad()
{
    mKeyboardToken = qf::ui::Keyboard::addObserver([this](qf::ui::KeyboardNotification note, const qf::ui::Rect& frame) {
        if (note == qf::ui::KeyboardNotification::WillShow)
            keyboardWillShow(frame);
        else
            keyboardDidHide();
    });
    mAddedKeyboardScrollViewOffset = false;
    mTextFieldSpacing = 2;
    mOptionalFieldsCount = 0;
    // The row pitch H, from the top of the field to the bottom of its status line plus the
    // spacing. With the fallback rectangles it is 112 + 15 - 80 + 2 = 49, which is also the step
    // from the user name field at 80 to the password field at 129.
    mTextFieldHeight = RegFormBottom(*mUsernameStatusLbl) - mUsernameField->frame().origin.y + mTextFieldSpacing;
    mUsernameLblFrame = mUsernameLbl->frame();
    mUsernameImgFrame = mUsernameImg->frame();
    mUsernameStatusFrame = mUsernameStatusLbl->frame();
    // Emptied before the delegates are set. H is already above zero here, so a size change
    // reported now would run the re-flow with offsets that have not been measured.
    mUsernameStatusLbl->setText(std::string());
    mUsernameStatusLbl->setTextColor(kRegFormBlack);
    mConfirmStatusLbl->setText(std::string());
    mPasswordStatusLbl->setText(std::string());
    for (const auto& label : {mUsernameStatusLbl, mPasswordStatusLbl, mConfirmStatusLbl, mUpdatesLbl})
        label->setAutoSizeDelegate(this);
    // Made hidden with a borrowed frame; it gets its text and place when optional rows arrive in
    // addOptionalFields.
    mOptionalMsgLbl = std::make_shared<KOTAN_AutoSizeLabel>(mUsernameStatusLbl->frame());
    mOptionalMsgLbl->setHidden(true);
    mOptionalMsgLbl->setAutoSizeDelegate(this);
    mFormView->addSubview(mOptionalMsgLbl);
    mOptional = std::make_unique<RegistrationOptionalFields>(
        *mFormView, RegistrationOptionalFields::UsernameRow{mUsernameField.get(), mUsernameLbl.get(), mUsernameStatusLbl.get()},
        this, this);
    for (const auto& image : {mUsernameImg, mPasswordImg, mConfirmImg})
        image->setImage(nullptr);
    KOTAN_UniversalUtilities* utilities = KOTAN_UniversalUtilities::sharedInstance();
    // On a tall phone the scroll view and the form's own view both grow by the extra screen
    // height.
    if (!utilities->isDeviceIpad() && utilities->isTallDisplay()) {
        const float delta = utilities->getTallDisplayHeightDelta();
        mScrollView->setFrame(qf::ui::MakeRect(0, 32, 320, 338 + delta));
        qf::ui::Rect own = view()->frame();
        own.size.height += delta;
        view()->setFrame(own);
    }
    // Taken after the tall-display change, because the re-flow puts this frame back on each pass
    // outside mode 2.
    mOriginalScrollViewFrame = mScrollView->frame();
    // The terms are fetched ahead of need: sending the registration requires their version, and
    // with luck it is here before the player has filled in the form.
    startSilentTermsFetch();
    // The sentence marks its link tags with pairs of at signs.
    std::string sentence = RegFormText(kRegFormTermsSentenceKey);
    // The signs alternate between opening and closing, so "@b@terms@/b@" becomes "<b>terms</b>".
    // An odd number of them would leave the last tag open.
    bool opening = true;
    for (char& c : sentence)
        if (c == '@') {
            c = opening ? '<' : '>';
            opening = !opening;
        }
    PRINT_LOG("Terms sentence: " + sentence);
    // The delegate catches taps on the sentence's links in webViewShouldStartLoadWithRequest and
    // opens the documents in the form's own viewer.
    mTermsView->setDelegate(this);
    mTermsView->loadHTMLString(sentence, "");
    if (mTermsView->scrollView())
        mTermsView->scrollView()->setScrollEnabled(false);
    mTermsView->setBackgroundColor(qf::Color(0, 0, 0, 0));
    mTosOn = mHasOptionalFields = mOptInHasBeenClicked = false;
    // A known country of at least two characters sets the opt-in box at once. Otherwise the
    // location is requested, and kRegFormCountryDone sets the box later unless the player has
    // touched it by then.
    const std::optional<std::string> country = GetRegistrationFormSdk().RegistrationCountry();
    if (country && country->size() > 1)
        applyDefaultOptInCountry(*country);
    else
        GetRegistrationFormSdk().GetIPLocation();
    // The lower rows are stored as distances, so that a re-flow can rebuild them from the age
    // field alone. With the fallback rectangles the terms lie 265 - 227 = 38 below the age field,
    // the updates text 315 - 265 = 50 below the terms, and the buttons 355 - 345 = 10 below the
    // end of the updates text.
    const float dob = mAgeField->frame().origin.y;
    mTosOffset = mTermsView->frame().origin.y - dob;
    mTosBtnOffset = mTosBtn->frame().origin.y - dob;
    mUpdatesOffset = mUpdatesLbl->frame().origin.y - mTermsView->frame().origin.y;
    mUpdatesBtnOffset = mOptInBtn->frame().origin.y - mTosBtn->frame().origin.y;
    mAllowTextOffset = mAllowTextLbl->frame().origin.y - mOptInBtn->frame().origin.y;
    mCancelButtonOffset = mSignUpBtn->frame().origin.y - RegFormBottom(*mUpdatesLbl);
    mLastLabelOffset = mBottomLbl->frame().origin.y - mSignUpBtn->frame().origin.y;
    m_UsernameSuggestions.clear();
    // Sets the texts right away, whether or not the container calls it as well. It must stay
    // behind the offsets above.
    viewWillAppear(false);
    // Asked last, since the answer inserts rows and needs the form built and measured.
    GetRegistrationFormSdk().GetOptionalRegistrationFields("1,2");
}

// Starts the fetch whose answer is stored without being shown. documentArrived and documentFailed
// know it by this id and set the id to -1 when it is over, so -1 means that no such fetch is
// running.
void RegistrationViewController::startSilentTermsFetch()
{
    mSilentTermsFailed = false;
    m_TOSSilentGetRequestId = GetRegistrationFormSdk().GetDocument("tos");
}

void RegistrationViewController::viewWillAppear(bool)
{
    // Forces the view to load, as the outlets below are null until then.
    view();
    mEmailLbl->setText(KOTAN_ShownText(RegFormText(kRegFormEmailKey)));
    mUsernameLbl->setText(KOTAN_ShownText(RegFormText(kRegFormUsernameKey)));
    mPasswordLbl->setText(KOTAN_ShownText(RegFormText(kRegFormPasswordKey)));
    mConfirmLbl->setText(KOTAN_ShownText(RegFormText(kRegFormConfirmKey)));
    mBirthDateLbl->setText(KOTAN_ShownText(RegFormText(kRegFormAgeKey)));
    mPageTitleLbl->setText(KOTAN_ShownText(RegFormText(kRegFormTitleKey)));
    // A message handed over in setParameters takes precedence over the stock text, also when the
    // form appears again.
    if (m_VNUpdatesText)
        fitUpdatesLabel();
    else
        mUpdatesLbl->setText(RegFormText(kRegFormUpdatesKey));
    mAllowTextLbl->setText(KOTAN_ShownText(RegFormText(kRegFormSearchableKey)));
    mSignUpBtn->setTitle(KOTAN_ShownText(RegFormText(kRegFormSignUpKey)), qf::ui::ControlState::Normal);
    mBackBtn->setTitle(KOTAN_ShownText(RegFormText(kRegFormCancelKey)), qf::ui::ControlState::Normal);
    mCancelLbl->setText(KOTAN_ShownText(RegFormText(kRegFormCancelKey)));
}

// Needs m_VNUpdatesText to be set; both callers make sure of it.
void RegistrationViewController::fitUpdatesLabel()
{
    // The auto-size label takes the height its text needs (and tells the
    // form, which re-flows below it).
    mUpdatesLbl->setText(*m_VNUpdatesText);
}

// Takes over the e-mail address and the updates message, then has a first user name checked, made
// from the part of the address before the at sign, or from the whole text if there is none. A part
// "joe" is checked as "joe0", and an empty one as "0000".
void RegistrationViewController::setParameters(const Value* parameters)
{
    if (parameters == nullptr)
        return;
    view();
    const std::string email = AccountEventText(*parameters, "email");
    mEmailIdLbl->setText(KOTAN_ShownText(email));
    if (const Value* message = parameters->Find("regMessage"); message != nullptr && message->IsText()) {
        m_VNUpdatesText = message->AsText();
        fitUpdatesLabel();
    }
    const size_t at = email.find('@');
    // The name is adjusted before the call, so the typed and the checked name are the same and
    // usernameIsAvailable accepts it as it stands.
    callIsUsernameAvailable(makeLocalValidUsernameSuggestion(at == std::string::npos ? email : email.substr(0, at)));
}

std::string RegistrationViewController::fieldText(const std::shared_ptr<qf::ui::TextField>& field) const
{
    return field ? KOTAN_Utf8(field->text()) : std::string();
}

// --- check boxes and documents -----------------------------------------------------------

void RegistrationViewController::tosClicked()
{
    mTosOn = !mTosOn;
    mTosBtn->setImage(RegFormImage(mTosOn ? "checked.png" : "checkbox.png"), qf::ui::ControlState::Normal);
}

// Once the player has touched the box, a country answer that comes later no longer changes it.
void RegistrationViewController::optInClicked()
{
    mOptInHasBeenClicked = true;
    mOptInOn = !mOptInOn;
    mOptInBtn->setImage(RegFormImage(mOptInOn ? "checked.png" : "checkbox.png"), qf::ui::ControlState::Normal);
}

bool IsInDefaultOptInCountry(const std::string& country)
{
    // The countries whose players start with the maker's news ticked; both
    // spellings of the United Kingdom are in use.
    static const char* const kDefaultOptInCountries[] = {
        "US", "MX", "CA", "PR", "AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "GR", "HU", "IE",
        "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "UK", "GB"};
    // The comparison ignores case, so "us" matches "US", but it needs the whole code: "USA" does
    // not match. The lambda takes unsigned char because std::toupper is undefined for negative
    // values.
    std::string upper = country;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return std::any_of(std::begin(kDefaultOptInCountries), std::end(kDefaultOptInCountries),
                       [&](const char* code) { return upper == code; });
}

// Sets the box without asking whether the player touched it, so a caller has to check that first.
// viewDidLoad has just cleared the flag, and the event handler tests it.
void RegistrationViewController::applyDefaultOptInCountry(const std::string& country)
{
    mOptInOn = IsInDefaultOptInCountry(country);
    if (mOptInBtn)
        mOptInBtn->setImage(RegFormImage(mOptInOn ? "checked.png" : "checkbox.png"), qf::ui::ControlState::Normal);
}

// Returning false keeps a document link from loading inside the small terms view; the document
// opens in the viewer instead. Other loads go ahead.
bool RegistrationViewController::webViewShouldStartLoadWithRequest(qf::ui::WebView&, const std::string& address,
                                                                   qf::ui::WebViewNavigationType)
{
    if (address.find(kPrivacyLink) != std::string::npos) {
        actionPrivacy();
        return false;
    }
    if (address.find(kTermsLink) != std::string::npos) {
        actionTOS();
        return false;
    }
    if (address.find(kLicenseLink) != std::string::npos) {
        actionLicense();
        return false;
    }
    return true;
}

void RegistrationViewController::actionPrivacy()
{
    showDocument(m_PrivacyText, "privacy");
}

void RegistrationViewController::actionTOS()
{
    showDocument(m_TOSText, "tos");
}

void RegistrationViewController::actionLicense()
{
    showDocument(m_LicenseText, "license");
}

// A document that has arrived once is shown from memory. Otherwise it is requested under a loading
// alert, and documentArrived stores it, closes the alert and shows it.
void RegistrationViewController::showDocument(const std::optional<std::string>& cached, const char* type)
{
    if (cached) {
        displayHTMLModalView(*cached);
        return;
    }
    const int request = GetRegistrationFormSdk().GetDocument(type);
    if (mRoot)
        mRoot->showLoadingAlert(RegFormText(kRegFormRetrievingKey), request);
}

// Shows a document over or beside the form, after taking away the one shown before, so that two
// never lie on top of each other.
void RegistrationViewController::displayHTMLModalView(const std::string& html)
{
    if (mWebViewController && mWebViewController->isViewLoaded())
        mWebViewController->view()->removeFromSuperview();
    mWebViewController = HTMLDocumentViewController::initFromNib();
    qf::ui::View* parent = view()->superview();
    const int mode = mRoot && mRoot->delegate() ? mRoot->delegate()->getKOTANUIMode() : 0;
    // In modes 1 and 2, and in mode 3 held sideways, the viewer goes into the form's parent,
    // shifted to the form's x and given the parent's full height. Otherwise it goes one level
    // higher, if there is one, and keeps its own frame.
    const bool beside =
        mode == 1 || mode == 2 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape());
    qf::ui::View* host = beside || parent == nullptr || parent->superview() == nullptr ? parent : parent->superview();
    if (host != nullptr) {
        host->addSubview(mWebViewController->view());
        if (beside) {
            qf::ui::Rect frame = mWebViewController->view()->frame();
            frame.origin.x += view()->frame().origin.x;
            frame.size.height = host->frame().size.height;
            mWebViewController->view()->setFrame(frame);
        }
    }
    mWebViewController->displayHTML(html);
}

// Sorts the document by the part of its version before the slash: "webterms/7" counts as terms. A
// prefix that is none of the known ones, an empty one included, is stored as the license.
void RegistrationViewController::documentArrived(int requestId, const Value& data)
{
    const std::string version = AccountEventText(data, "version");
    const std::string content = AccountEventText(data, "content");
    const std::string prefix = version.substr(0, version.find('/'));
    const bool terms = prefix == "termsandconditions" || prefix == "webterms";
    if (terms) {
        m_TOSVersion = version;
        m_TOSText = content;
    } else if (prefix == "webprivacy") {
        m_PrivacyText = content;
    } else {
        m_LicenseText = content;
    }
    // The silent fetch's answer is stored without being shown. While a submission waits for the
    // terms, other documents are not shown either, so the loading alert stays up.
    if (requestId == m_TOSSilentGetRequestId) {
        m_TOSSilentGetRequestId = -1;
    } else if (!mSubmitWaitingForTerms) {
        if (mRoot)
            mRoot->dismissLoadingAlert();
        displayHTMLModalView(content);
    }
    // A waiting submission goes on with any terms document, whichever request brought it. The flag
    // is cleared before sending, so a second terms answer cannot register the player twice.
    if (mSubmitWaitingForTerms && terms && !version.empty()) {
        mSubmitWaitingForTerms = false;
        sendRegistration();
    }
}

// --- events -------------------------------------------------------------------------------

void RegistrationViewController::documentFailed(int requestId, const std::string& code)
{
    if (requestId == m_TOSSilentGetRequestId) {
        m_TOSSilentGetRequestId = -1;
        mSilentTermsFailed = true;
    }
    mSubmitWaitingForTerms = false;
    mRoot->dismissLoadingAlert();
    mRoot->showGenericNetworkAlertWithErrorCode(code);
}

void RegistrationViewController::handleEventCallBackWithEvent(int event, int requestId, const Value& data)
{
    // Without the flow there is nothing to show an alert on or to change screens with, so the
    // event is dropped.
    if (mRoot == nullptr)
        return;
    RegistrationViewControllerProtocol* root = mRoot;
    switch (event) {
    case kRegFormUsernameDone: {
        // Each check replaces the stored id. An answer to an older check is ignored, or it would
        // judge a name that is no longer in question.
        if (requestId != m_MostRecentIsUsernameAvailableRequestId)
            return;
        PRINT_LOG("IsUsernameAvailableDone, resultCode(" + AccountEventText(data, "resultCode") + ")");
        // The flag is accepted as a boolean or as the text "true"; anything else, a missing entry
        // included, counts as taken.
        const Value* available = data.Find("available");
        if (available != nullptr && ((available->GetKind() == Value::Kind::Bool && available->AsBool()) ||
                                     (available->IsText() && available->AsText() == "true"))) {
            usernameIsAvailable();
            return;
        }
        std::vector<std::string> suggestions;
        if (const Value* list = data.Find("suggestedUsernames"); list != nullptr && list->IsArray())
            for (size_t index = 0; index < list->Size(); ++index)
                if (const Value* name = list->At(index); name != nullptr && name->IsText() && !name->AsText().empty())
                    suggestions.push_back(name->AsText());
        // Suggestions pile up over all answers. A name among them is exempt from the form's length
        // and character rules when the field is left, and from the length rule at submission.
        m_UsernameSuggestions.insert(suggestions.begin(), suggestions.end());
        // As long as the player has not edited the name, the first suggestion is put in as if it
        // had been typed and checked. The two being equal, usernameIsAvailable marks it available.
        if (!mUsernameEditedByUser && !suggestions.empty()) {
            m_UsernameBeingChecked = suggestions.front();
            m_UsernameTypedIn = suggestions.front();
            usernameIsAvailable();
        } else {
            usernameIsNotAvailable(suggestions);
        }
        return;
    }
    case kRegFormUsernameFailed:
        PRINT_LOG("IsUsernameAvailableError, errorCode(" + AccountEventText(data, "errorCode") + ")");
        // Clearing the name under check ends the wait for this answer. For an older request the
        // newer check is still running, so the name stays.
        if (requestId == m_MostRecentIsUsernameAvailableRequestId)
            m_UsernameBeingChecked.reset();
        root->showGenericNetworkAlertWithErrorCode(AccountEventText(data, "errorCode"));
        return;
    case kRegFormDocumentFailed:
        PRINT_LOG("GetDocumentError, errorCode(" + AccountEventText(data, "errorCode") + ")");
        documentFailed(requestId, AccountEventText(data, "errorCode"));
        return;
    case kRegFormDocumentDone: {
        // An answer without its text, or one to the terms fetch without the
        // terms' version, is a failed fetch: a submission waiting for the
        // terms would otherwise wait on an answer that has come.
        const Value* content = data.Find("content");
        const std::string version = AccountEventText(data, "version");
        const std::string prefix = version.substr(0, version.find('/'));
        const bool termsVersion = prefix == "termsandconditions" || prefix == "webterms";
        if (content == nullptr || !content->IsText() || (requestId == m_TOSSilentGetRequestId && !termsVersion)) {
            documentFailed(requestId, AccountEventText(data, "resultCode"));
            return;
        }
        documentArrived(requestId, data);
        return;
    }
    case kRegFormOptionalDone: {
        // The form asks once; a list after the first changes nothing.
        const Value* list = data.Find("optionalRegistrationFieldsData");
        if (mHasOptionalFields || list == nullptr)
            return;
        mOptionalFields = RegistrationOptionalFieldsOfAnswer(*list);
        // An empty list leaves the flag unset, and the form keeps its plain layout and skips the
        // profile update after registration.
        if (!mOptionalFields.empty()) {
            mHasOptionalFields = true;
            addOptionalFields(mOptionalFields);
        }
        return;
    }
    case kRegFormOptionalFailed:
        PRINT_LOG("GetOptionalRegistrationFieldsError");
        moveDownRemainingFields();
        return;
    // The account exists by now, so a failed profile update leads to the decision screen just as a
    // successful one does, with the error passed along under "errorDictionary".
    case kRegFormProfileDone:
    case kRegFormProfileFailed: {
        PRINT_LOG(event == kRegFormProfileDone ? "ChangeUserProfileDone" : "ChangeUserProfileError");
        root->dismissLoadingAlert();
        Value parameters = Value::MakeDictionary();
        parameters.SetText("newuser", "YES");
        if (event == kRegFormProfileFailed)
            parameters.Set("errorDictionary", data);
        root->gotoScreen(RegistrationController::kDecisionScreen, &parameters);
        return;
    }
    case kRegFormRegisterFailed: {
        const int code = AccountEventInt(data.Find("errorCode"), 0);
        PRINT_LOG("RegisterKotanUserError, errorCode(" + AccountEventText(data, "errorCode") + ")");
        GetRegistrationSdk().LogEvent(kRegFormTelemetryFailed, kRegFormTextKeyType, registerErrorLabel(code),
                                      kRegFormTextKeyType, root->getKotanSource());
        root->dismissLoadingAlert();
        handleRegisterKotanUserError(data);
        // Takes off the entry that sendRegistration made for this request.
        GetRegistrationFormSdk().RemovePendingRequest(requestId);
        return;
    }
    case kRegFormRegisterDone: registrationDone(requestId); return;
    case kRegFormCountryDone:
        // The country sets the default of the opt-in box as long as the player has not decided for
        // themselves.
        if (!mOptInHasBeenClicked && data.IsText())
            applyDefaultOptInCountry(data.AsText());
        return;
    default: return;
    }
}

// Two ways lead on from here. With optional rows the profile is sent, and the profile events
// change the screen later, under the loading alert raised here. Without them the decision screen
// comes at the end of this method.
void RegistrationViewController::registrationDone(int requestId)
{
    RegistrationViewControllerProtocol* root = mRoot;
    root->dismissLoadingAlert();
    root->showLoadingAlert(RegFormText(kRegFormRetrievingKey), requestId);
    if (mHasOptionalFields) {
        IdentityUserProfile profile;
        RegistrationSdk& telemetry = GetRegistrationSdk();
        const int gender = mOptional ? mOptional->gender() : RegistrationOptionalFields::kNoGender;
        profile.gender = gender == RegistrationOptionalFields::kMale     ? IdentityUserProfile::Male
                         : gender == RegistrationOptionalFields::kFemale ? IdentityUserProfile::Female
                                                                         : IdentityUserProfile::GenderNotSet;
        telemetry.LogEvent(kRegFormTelemetryProfile, kRegFormFieldKeyType, "3", kRegFormTextKeyType,
                           gender == RegistrationOptionalFields::kNoGender ? "Not Filled In" : "Filled In");
        std::string first, last;
        // The name and phone number are the ones stored when sign-up was pressed, while the gender
        // is read from the boxes now. If no name was stored, SplitRealName leaves both parts
        // empty, and that is logged as not filled in.
        SplitRealName(m_RealName, first, last);
        profile.firstName = first;
        profile.lastName = last;
        telemetry.LogEvent(kRegFormTelemetryProfile, kRegFormFieldKeyType, "1", kRegFormTextKeyType,
                           first.empty() && last.empty() ? "Not Filled In" : "Filled In");
        const std::string phone = m_PhoneNumber.value_or(std::string());
        // If the number cannot be formatted, it is sent as it was entered.
        profile.mobileNumber = KOTAN_Utilities::sharedInstance()->formatPhoneNumber(phone).value_or(phone);
        telemetry.LogEvent(kRegFormTelemetryProfile, kRegFormFieldKeyType, "2", kRegFormTextKeyType,
                           phone.empty() ? "Not Filled In" : "Filled In");
        GetRegistrationFormSdk().ChangeUserProfile(profile);
    }
    root->logKOTANTrackingFunnelEvent("Regist. Success", 2, "2");
    GetRegistrationFormSdk().SetDefaultPrivacy();
    GetRegistrationFormSdk().RemovePendingRequest(requestId);
    if (!mHasOptionalFields) {
        Value parameters = Value::MakeDictionary();
        parameters.SetText("newuser", "YES");
        root->gotoScreen(RegistrationController::kDecisionScreen, &parameters);
    }
}

// --- submission ---------------------------------------------------------------------------

void RegistrationViewController::actionSignIn()
{
    if (mRoot == nullptr)
        return;
    hideKeyboard();
    KOTAN_Utilities* utilities = KOTAN_Utilities::sharedInstance();
    int failures = 0;
    std::string message;
    std::vector<std::string> labels;
    // Each failure counts, but its label is logged once. A password that is too short and also
    // differs from its repetition gives two failures and a single "Invalid Password".
    auto fail = [&](int key, const char* label) {
        ++failures;
        message = RegFormText(key);
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(label);
    };
    const std::string age = fieldText(mAgeField);
    std::optional<std::string> birthDate;
    // The order guards std::stoi: only a text of one or two characters that passed the age
    // character check gets that far. An age of 12 is refused and 13 is accepted. A malformed age
    // is also cleared from the field.
    if (age.empty() || RegFormLength(age) > 2 || !utilities->isValidAgeCharacters(age)) {
        fail(kRegFormValidAgeKey, "Invalid DOB");
        mAgeField->setText(qf::String());
    } else if (std::stoi(age) <= 12) {
        fail(kRegFormAgeRequirementKey, "Invalid DOB");
    } else if (!(birthDate = RegistrationBirthDate(std::stoi(age), mToday()))) {
        fail(kRegFormBirthRequiredKey, "Invalid DOB");
    }
    const std::string password = fieldText(mPasswordField);
    if (password != fieldText(mConfirmField)) {
        fail(kRegFormPwdMismatchKey, "Invalid Password");
        mConfirmStatusLbl->setHidden(false);
    }
    if (RegFormLength(password) < 4 || RegFormLength(password) > 16)
        fail(kRegFormPwdRestrictionsKey, "Invalid Password");
    if (!utilities->isValidPasswordCharacters(password))
        fail(kRegFormPwdInvalidKey, "Invalid Password");
    if (!mTosOn)
        fail(kRegFormAgreeKey, "TOS not accepted");
    // The name needs 4 to 12 characters unless the server suggested it. An earlier rejection
    // counts only when no check is running; with one under way the name is let through, and the
    // server decides at registration.
    const std::string name = fieldText(mUsernameField);
    if (name.empty())
        fail(kRegFormEnterUserKey, "Invalid User ID");
    else if (!((RegFormLength(name) >= 4 && RegFormLength(name) <= 12) || isUsernameInSuggestions(name)))
        fail(kRegFormUserRestrictionsKey, "Invalid User ID");
    else if (!utilities->isValidUsernameCharacters(name))
        fail(kRegFormUserNotAllowedKey, "Invalid User ID");
    else if (mUsernameAvailable == Availability::Rejected && !m_UsernameBeingChecked)
        fail(kRegFormUserTakenKey, "Invalid User ID");
    // The real name is optional: an empty one passes. Otherwise its characters are checked, then
    // each half against the limit of 64, so a first name of 65 characters fails however short the
    // last name is.
    const std::string realName = mHasOptionalFields && mOptional ? mOptional->realName() : std::string();
    std::string first, last;
    if (!realName.empty() && !utilities->isValidRealnameCharacters(realName))
        fail(kRegFormRealNameCharsKey, "Invalid User ID");
    else if (!realName.empty() && SplitRealName(realName, first, last) &&
             (RegFormLength(first) > kRegFormRealNameLimit || RegFormLength(last) > kRegFormRealNameLimit))
        fail(kRegFormRealNameLongKey, "Invalid User ID");
    if (failures > 0) {
        mRoot->showAlert(failures == 1 ? message : RegFormText(kRegFormMultipleKey));
        for (const std::string& label : labels)
            GetRegistrationSdk().LogEvent(kRegFormTelemetryFailed, kRegFormTextKeyType, label, kRegFormTextKeyType,
                                          mRoot->getKotanSource());
        return;
    }
    // Set whenever no check failed, since every way of missing the date above counts as a failure.
    // It is kept in a member because sending may have to wait for the terms.
    mPendingBirthDate = *birthDate;
    // Stored now for registrationDone, which runs when the server has answered.
    if (mHasOptionalFields && mOptional) {
        m_RealName = mOptional->realName();
        m_PhoneNumber = mOptional->phoneNumber();
    }
    if (!m_TOSVersion) {
        // The server needs the version of the terms the player agreed to:
        // wait for them, asking again when the first fetch failed or when
        // an earlier wait was given up (its request will not answer).
        if (mSilentTermsFailed || m_TOSSilentGetRequestId == -1 || mSubmitWaitingForTerms)
            startSilentTermsFetch();
        // From here documentArrived sends the registration, or documentFailed gives it up. The
        // alert is tied to the terms request and is replaced once the registration itself goes
        // out.
        mSubmitWaitingForTerms = true;
        mRoot->showLoadingAlert(RegFormText(kRegFormRegisteringKey), m_TOSSilentGetRequestId);
        return;
    }
    sendRegistration();
}

// Needs m_TOSVersion to be set: actionSignIn has checked it, and documentArrived has just stored
// it. User name, password and opt-in are read at this moment, and the birth date is the one worked
// out when the button was pressed.
void RegistrationViewController::sendRegistration()
{
    const int request =
        GetRegistrationFormSdk().RegisterKotanUser(fieldText(mUsernameField), KOTAN_Utf8(mEmailIdLbl->text()),
                                                   fieldText(mPasswordField), mPendingBirthDate, *m_TOSVersion, mOptInOn);
    // Registered together with its failure event and taken off again when the registration has
    // succeeded or failed.
    GetRegistrationFormSdk().RegisterPendingRequest(request, kRegFormRegisterFailed);
    if (mRoot) {
        // After a wait for the terms an alert is still up, tied to that older request, so it goes
        // before the new one comes.
        mRoot->dismissLoadingAlert();
        mRoot->showLoadingAlert(RegFormText(kRegFormRegisteringKey), request);
    }
}

void RegistrationViewController::actionBack()
{
    if (mRoot)
        mRoot->gotoScreen(RegistrationController::kEnterEmailScreen, nullptr);
}

void RegistrationViewController::actionCancel()
{
    actionBack();
}

// Turns a registration error code into the key of the text to show; several codes share a text. A
// code not listed gives nothing, and the caller falls back on the general network alert with the
// code in it.
std::optional<int> RegistrationViewController::registerErrorMessageKey(int code)
{
    switch (code) {
    case -20090: return 417;
    case -20086: return kRegFormRealNameLongKey;
    case -20069: return 393;
    case -20068: return kRegFormAgreeKey;
    case -20067:
    case -20066: return kRegFormAgeRequirementKey;
    case -20065:
    case -20043: return 273;
    case -20064: return kRegFormBirthRequiredKey;
    case -20063: return 274;
    case -20062: return kRegFormPwdSpacesKey;
    case -20061: return kRegFormPwdInvalidKey;
    case -20060:
    case -20059: return kRegFormPwdRestrictionsKey;
    case -20058:
    case -20048: return 186;
    case -20056: return 287;
    case -20055: return 71;
    case -20054: return 294;
    case -20053: return 195;
    case -20052: return kRegFormUserNotAllowedKey;
    case -20051:
    case -20050: return kRegFormUserRestrictionsKey;
    case -20049: return kRegFormUserTakenKey;
    case -20045: return 278;
    default: return std::nullopt;
    }
}

// Groups the error codes for telemetry. The codes are negative, so a range reads backwards: <=
// -20064 and >= -20067 covers the four codes from -20067 to -20064. A code outside the groups
// gives an empty label, and the event is logged all the same.
std::string RegistrationViewController::registerErrorLabel(int code)
{
    if (code == -20090)
        return "Too many attempts";
    if (code == -20069 || code == -20068)
        return "TOS not accepted";
    if (code <= -20064 && code >= -20067)
        return "Invalid DOB";
    if (code <= -20058 && code >= -20063)
        return "Invalid Password";
    if ((code <= -20048 && code >= -20055) || code == -20045 || code == -20043)
        return "Invalid User ID";
    return {};
}

void RegistrationViewController::handleRegisterKotanUserError(const Value& data)
{
    const std::optional<int> key = registerErrorMessageKey(AccountEventInt(data.Find("errorCode"), 0));
    if (key)
        mRoot->showAlert(std::optional<std::string>(RegFormText(*key)), std::nullopt);
    else
        mRoot->showGenericNetworkAlertWithErrorCode(AccountEventText(data, "errorCode"));
}

// --- field checks -------------------------------------------------------------------------

bool RegistrationViewController::textFieldShouldChangeCharacters(qf::ui::TextField& field, size_t, size_t length,
                                                                 const std::string& replacement)
{
    // The length after the change, in characters. Sixteen characters with three replaced by three
    // stay at 16 and pass; one more typed gives 17 and is refused in the password fields. std::min
    // keeps the unsigned subtraction from wrapping below zero.
    const size_t current = RegFormLength(KOTAN_Utf8(field.text()));
    const size_t inserted = RegFormLength(replacement);
    const size_t next = current + inserted - std::min(length, current + inserted);
    if (&field == mAgeField.get()) {
        // A change that removes more than it inserts passes at once, so deleting works whatever
        // the field holds. Otherwise the text may reach two characters, and the last one inserted
        // has to be a digit; actionSignIn checks the whole text again.
        if (inserted < length)
            return true;
        return next <= 2 && (replacement.empty() || (replacement.back() >= '0' && replacement.back() <= '9'));
    }
    // A line break passes at any length, so the return key still works in a full field.
    if (&field == mPasswordField.get() || &field == mConfirmField.get())
        return next <= 16 || replacement == "\n";
    // Typing allows 16 characters, more than the 12 accepted on leaving, as a suggested name may
    // be longer. Replacing a single character passes at any length: a suggestion of 20 characters
    // can be shortened with the delete key although 19 is still over 16.
    if (&field == mUsernameField.get())
        return next <= 16 || replacement == "\n" || length == 1;
    if (mOptional && mOptional->isPhoneField(field))
        return next <= 21 || replacement == "\n";
    return true;
}

// Keeps the characters allowed in a user name, in their order, and drops the rest; no text gives
// an empty one. Since it only removes, a result shorter than the input shows that something was
// not allowed.
std::string RegistrationViewController::filterStringToValidCharacters(const std::optional<std::string>& text) const
{
    std::string kept;
    if (!text)
        return kept;
    KOTAN_Utilities* utilities = KOTAN_Utilities::sharedInstance();
    for (size_t at = 0; at < text->size();) {
        size_t next = at + 1;
        // Steps over the continuation bytes, so a character of several bytes is judged, and kept
        // or dropped, as a whole.
        while (next < text->size() && (static_cast<unsigned char>((*text)[next]) & 0xC0) == 0x80)
            ++next;
        const std::string_view character(text->data() + at, next - at);
        if (utilities->isValidUsernameCharacters(character))
            kept += character;
        at = next;
    }
    return kept;
}

// Makes a name that fits the 4 to 12 character rule: disallowed characters go, zeros fill it up
// and the end is cut. "jo" becomes "jo00" and "abcdefghijklmno" becomes "abcdefghijkl". A name the
// server suggested is returned unchanged, even if it is longer.
std::string RegistrationViewController::makeLocalValidUsernameSuggestion(const std::string& name) const
{
    if (isUsernameInSuggestions(name))
        return name;
    std::string filtered = filterStringToValidCharacters(name);
    size_t length = RegFormLength(filtered);
    while (length < 4) {
        filtered += '0';
        ++length;
    }
    if (length > 12) {
        size_t at = 0;
        // Stops at the first byte of the thirteenth character, so the cut falls between characters
        // and not inside one.
        for (size_t kept = 0; at < filtered.size(); ++at)
            if ((static_cast<unsigned char>(filtered[at]) & 0xC0) != 0x80 && kept++ == 12)
                break;
        filtered.resize(at);
    }
    return filtered;
}

// Remembers both the name as given and the adjusted name that is sent, for usernameIsAvailable to
// compare. The new request id makes answers to earlier checks stale.
void RegistrationViewController::callIsUsernameAvailable(const std::string& name)
{
    const std::string checked = makeLocalValidUsernameSuggestion(name);
    m_UsernameTypedIn = name;
    m_UsernameBeingChecked = checked;
    m_MostRecentIsUsernameAvailableRequestId = GetRegistrationFormSdk().IsUsernameAvailable(checked);
}

// Setting the text can change the label's height, which comes back through autoLabelChangedSize
// and moves the rows below. The frames may therefore differ after this call.
void RegistrationViewController::showFieldError(KOTAN_AutoSizeLabel& status, qf::ui::ImageView& image,
                                                const std::string& message)
{
    status.setTextColor(kRegFormRed);
    status.setText(message);
    image.setImage(RegFormImage("error.png"));
}

void RegistrationViewController::showFieldSuccess(KOTAN_AutoSizeLabel& status, qf::ui::ImageView& image,
                                                  const std::string& message)
{
    image.setImage(RegFormImage("confirm_verify.png"));
    status.setText(message);
}

// Takes the name under check as free. If the checked name was adjusted, the field keeps what was
// typed and the status line offers the adjusted one.
void RegistrationViewController::usernameIsAvailable()
{
    mUsernameImg->setHidden(false);
    const std::string typed = m_UsernameTypedIn.value_or(std::string());
    const std::string checked = m_UsernameBeingChecked.value_or(std::string());
    // Equal lengths stand for a name checked as it was typed. Filling up or cutting changes the
    // length: "jo" has 2 characters against 4 in "jo00", so it is marked rejected and "jo00" is
    // offered.
    if (RegFormLength(typed) == RegFormLength(checked)) {
        showFieldSuccess(*mUsernameStatusLbl, *mUsernameImg,
                         mUsernameEditedByUser ? std::string() : RegFormText(kRegFormUseSuggestionKey));
        mUsernameAvailable = Availability::Available;
    } else {
        mUsernameImg->setImage(RegFormImage("error.png"));
        mUsernameAvailable = Availability::Rejected;
        mUsernameStatusLbl->setText(RegFormText(kRegFormTryKey) + " " + checked);
    }
    // This also fills the field when the name came from the e-mail address or a suggestion and not
    // from the keyboard.
    mUsernameField->setText(KOTAN_ShownText(typed));
    // Both are cleared because the check is over; actionSignIn reads a set m_UsernameBeingChecked
    // as a check still running.
    m_UsernameTypedIn.reset();
    m_UsernameBeingChecked.reset();
}

void RegistrationViewController::usernameIsNotAvailable(const std::vector<std::string>& suggestions)
{
    std::string text = RegFormText(kRegFormTryKey);
    // Lists the suggestions with commas between them and none after the last: "ann1" and "ann2"
    // follow the lead text as " ann1, ann2".
    for (size_t index = 0; index < suggestions.size(); ++index)
        text += " " + suggestions[index] + (index + 1 < suggestions.size() ? "," : "");
    mUsernameStatusLbl->setTextColor(kRegFormRed);
    mUsernameStatusLbl->setText(text);
    // Only an empty field is filled, so what the player has typed stays.
    if (mUsernameField->text().empty() && m_UsernameTypedIn)
        mUsernameField->setText(KOTAN_ShownText(*m_UsernameTypedIn));
    mUsernameImg->setImage(RegFormImage("error.png"));
    mUsernameImg->setHidden(false);
    // With the check over, the rejection set below blocks a submission; while a name is still
    // under check it would not.
    m_UsernameBeingChecked.reset();
    mUsernameAvailable = Availability::Rejected;
}

void RegistrationViewController::actionUsernameEditDidFinish()
{
    // From now on an answer with suggestions lists them instead of replacing the player's own
    // name.
    mUsernameEditedByUser = true;
    const std::string text = fieldText(mUsernameField);
    const std::string filtered = filterStringToValidCharacters(text);
    const size_t length = RegFormLength(text);
    // Names that break the form's own rules are refused without asking the server. The filtered
    // text is compared in bytes: if it is shorter, a character was not allowed and the message
    // says so; otherwise the length is at fault.
    if (!isUsernameInSuggestions(text) && (length < 4 || length > 12 || filtered.size() < text.size())) {
        showFieldError(*mUsernameStatusLbl, *mUsernameImg,
                       RegFormText(filtered.size() == text.size() ? kRegFormUserRestrictionsKey : kRegFormUserNotAllowedKey));
        mUsernameAvailable = Availability::Rejected;
        return;
    }
    mUsernameStatusLbl->setText(std::string());
    callIsUsernameAvailable(text);
}

// A password about to change makes the old verdict on the repetition worthless, so it is cleared
// and the rows are placed again for the emptied status line.
void RegistrationViewController::actionPasswordEditDidBegin()
{
    mConfirmImg->setImage(nullptr);
    mConfirmStatusLbl->setText(std::string());
    if (mHasOptionalFields)
        placeOptionalFields();
    else
        moveDownRemainingFields();
}

void RegistrationViewController::actionPasswordEditDidFinish()
{
    const std::string password = fieldText(mPasswordField);
    const size_t length = RegFormLength(password);
    // The space has its own test ahead of the general character test, so that the player gets the
    // more exact message.
    if (length < 4 || length > 16)
        showFieldError(*mPasswordStatusLbl, *mPasswordImg, RegFormText(kRegFormPwdRestrictionsKey));
    else if (password.find(' ') != std::string::npos)
        showFieldError(*mPasswordStatusLbl, *mPasswordImg, RegFormText(kRegFormPwdSpacesKey));
    else if (!KOTAN_Utilities::sharedInstance()->isValidPasswordCharacters(password))
        showFieldError(*mPasswordStatusLbl, *mPasswordImg, RegFormText(kRegFormPwdInvalidKey));
    else
        showFieldSuccess(*mPasswordStatusLbl, *mPasswordImg, std::string());
    // Leaving either password field judges both, if the other is filled. The flag stops the loop:
    // this method sets it and calls the confirm check, which sees it and does not call back. Both
    // flags are off again afterwards, so the next edit starts afresh.
    mVerifiedPwd = true;
    if (!mVerifiedPwdConfirm && !mConfirmField->text().empty())
        actionPasswordConfirmEditDidFinish();
    mVerifiedPwd = false;
}

void RegistrationViewController::actionPasswordConfirmEditDidFinish()
{
    const std::string confirm = fieldText(mConfirmField);
    const size_t length = RegFormLength(confirm);
    // Compared with the password first: while the two differ, the mismatch is reported whatever
    // their length or characters.
    if (confirm != fieldText(mPasswordField))
        showFieldError(*mConfirmStatusLbl, *mConfirmImg, RegFormText(kRegFormPwdMismatchKey));
    else if (length < 4 || length > 16)
        showFieldError(*mConfirmStatusLbl, *mConfirmImg, RegFormText(kRegFormPwdRestrictionsKey));
    else if (!KOTAN_Utilities::sharedInstance()->isValidPasswordCharacters(fieldText(mPasswordField)))
        showFieldError(*mConfirmStatusLbl, *mConfirmImg, RegFormText(kRegFormPwdInvalidKey));
    else
        showFieldSuccess(*mConfirmStatusLbl, *mConfirmImg, std::string());
    mVerifiedPwdConfirm = true;
    // The counterpart of the call in actionPasswordEditDidFinish; it is skipped when that method
    // is the one calling.
    if (!mVerifiedPwd && !mPasswordField->text().empty())
        actionPasswordEditDidFinish();
    mVerifiedPwdConfirm = false;
}

// --- layout and keyboard ------------------------------------------------------------------

void RegistrationViewController::autoLabelChangedSize(KOTAN_AutoSizeLabel&)
{
    // A row height that is not above zero means the form has not been measured, and there is
    // nothing to place by.
    if (mTextFieldHeight <= 0)
        return;
    if (mHasOptionalFields)
        placeOptionalFields();
    else
        moveDownRemainingFields();
}

void RegistrationViewController::addOptionalFields(const std::vector<OptionalRegistrationField>& fields)
{
    if (!mOptional || mTextFieldHeight <= 0)
        return;
    const bool placeAgain = mOptional->add(fields, mTextFieldHeight, mTextFieldSpacing);
    // Needed before the re-flow, which moves the password row down by H for each group: two groups
    // with H at 49 make 98.
    mOptionalFieldsCount = mOptional->count();
    if (!fields.empty())
        mOptional->showOptionalInfo(*mOptionalMsgLbl, mAgeField->frame().origin.y);
    moveDownRemainingFields();
    // A help text or status line taller than laid out: the groups stand
    // where that height leaves room.
    if (placeAgain)
        placeOptionalFields();
}

void RegistrationViewController::placeOptionalFields()
{
    if (!mOptional || mTextFieldHeight <= 0)
        return;
    // The height beyond one row per group is kept in a member, so that later re-flows caused by
    // other labels still leave room for it.
    mOptionalExtraSpacing = mOptional->place(mTextFieldHeight, mTextFieldSpacing);
    moveDownRemainingFields();
}

// Places everything below the user name anew, top to bottom. Each row is reckoned from the row
// above, already moved in this pass, so the order of the statements must stay. The user name row
// does not move and anchors the rest.
void RegistrationViewController::moveDownRemainingFields()
{
    if (mTextFieldHeight <= 0)
        return;
    const float S = mTextFieldSpacing;
    const float H = mTextFieldHeight;
    auto growth = [&](const qf::ui::View& control, const qf::ui::View& label) {
        return label.frame().origin.y + label.frame().size.height + S - control.frame().origin.y - H;
    };
    // Kept because frames and content size change below; it is put back afterwards so that the
    // form does not jump under the player.
    const qf::ui::Point offset = mScrollView->contentOffset();
    const float e = mHasOptionalFields ? H * static_cast<float>(mOptionalFieldsCount)
                                       : growth(*mUsernameField, *mUsernameStatusLbl);
    mPasswordField->setFrame(RegFormMoved(mUsernameField->frame(), e + H + mOptionalExtraSpacing));
    // The caption, image and status line move by the same distance as the field, so the password
    // row repeats the user name row.
    const float d = mPasswordField->frame().origin.y - mUsernameField->frame().origin.y;
    mPasswordLbl->setFrame(RegFormMoved(mUsernameLbl->frame(), d));
    mPasswordImg->setFrame(RegFormMoved(mUsernameImg->frame(), d));
    // Only y is set, as the label's height belongs to its own text.
    RegFormSetY(*mPasswordStatusLbl, mUsernameStatusLbl->frame().origin.y + d);
    const float P = growth(*mPasswordField, *mPasswordStatusLbl);
    mConfirmField->setFrame(RegFormMoved(mPasswordField->frame(), P + H));
    mConfirmLbl->setFrame(RegFormMoved(mPasswordLbl->frame(), P + H));
    mConfirmImg->setFrame(RegFormMoved(mPasswordImg->frame(), P + H));
    RegFormSetY(*mConfirmStatusLbl, RegFormBottom(*mConfirmField));
    const float C = growth(*mConfirmField, *mConfirmStatusLbl);
    mAgeField->setFrame(RegFormMoved(mConfirmField->frame(), C + H));
    mBirthDateLbl->setFrame(RegFormMoved(mConfirmLbl->frame(), C + H));
    float base = mAgeField->frame().origin.y;
    // The note on the optional rows takes a place of the age field's size directly under it. The
    // lower rows are then measured from the note's top, which moves them down by the height of the
    // age field, 30 with the fallback rectangle.
    if (mHasOptionalFields) {
        const qf::ui::Rect age = mAgeField->frame();
        mOptionalMsgLbl->setFrame(qf::ui::MakeRect(age.origin.x, age.origin.y + age.size.height, age.size.width,
                                                   age.size.height));
        base = mOptionalMsgLbl->frame().origin.y;
    }
    RegFormSetY(*mTermsView, base + mTosOffset);
    RegFormSetY(*mTosBtn, base + mTosBtnOffset);
    RegFormSetY(*mUpdatesLbl, mTermsView->frame().origin.y + mUpdatesOffset);
    RegFormSetY(*mOptInBtn, mTosBtn->frame().origin.y + mUpdatesBtnOffset);
    // The note goes with the opt-in: left where it was laid out, a field
    // moved onto it would count as covered and its host field would hide.
    RegFormSetY(*mAllowTextLbl, mOptInBtn->frame().origin.y + mAllowTextOffset);
    // Measured from the bottom of the updates text, so a long message pushes the buttons and the
    // last line down.
    const float z = RegFormBottom(*mUpdatesLbl) + mCancelButtonOffset;
    RegFormSetY(*mCancelBtn, z);
    RegFormSetY(*mCancelLbl, z + 5);
    RegFormSetY(*mSignUpBtn, z);
    RegFormSetY(*mBottomLbl, z + mLastLabelOffset);
    const float bottom = RegFormBottom(*mBottomLbl);
    // The form view and the background image both end where the last label ends. The label's
    // bottom serves as their height because it is counted from the top of the form.
    for (qf::ui::View* tall : {mBottomLbl->superview(), static_cast<qf::ui::View*>(mBkgImg.get())})
        if (tall != nullptr) {
            qf::ui::Rect frame = tall->frame();
            frame.size.height = bottom;
            tall->setFrame(frame);
        }
    RegFormSetY(*mBkgBottomImg, RegFormBottom(*mBkgImg));
    KOTAN_UniversalUtilities* utilities = KOTAN_UniversalUtilities::sharedInstance();
    float content = RegFormBottom(*mBkgBottomImg);
    if (utilities->isTallDisplay() && utilities->isLandscape())
        content += utilities->getTallDisplayHeightDelta();
    mScrollView->setContentSize(qf::ui::Size{320, content});
    RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr;
    const int mode = main ? main->getKOTANUIMode() : 0;
    // Mode 2 can only have come from `main`, so the pointer is not null in this branch.
    if (mode == 2) {
        // The tablet's form does not scroll: everything grows instead.
        const qf::ui::Rect frame = mScrollView->frame();
        mScrollView->setFrame(qf::ui::MakeRect(frame.origin.x, frame.origin.y, 320, content));
        if (qf::ui::View* parent = view().get()) {
            const qf::ui::Rect own = parent->frame();
            const float height = frame.origin.y + content;
            parent->setFrame(qf::ui::MakeRect(own.origin.x, own.origin.y, 320, height));
            // The panel behind and the flow's own view grow with it, or the
            // rows below their old height stand outside the panel.
            main->resizeView(main->getNavBarHeight() + height);
            if (qf::ui::View* flow = parent->superview()) {
                const qf::ui::Rect box = flow->frame();
                flow->setFrame(qf::ui::MakeRect(box.origin.x, box.origin.y, box.size.width, height));
            }
        }
    } else {
        // Starts from the frame kept at loading and not from the current one, so the subtraction
        // below does not add up over repeated passes.
        qf::ui::Rect frame = mOriginalScrollViewFrame;
        if (mode == 1 || (mode == 3 && utilities->isLandscape()))
            frame.size.height -= frame.origin.y;
        mScrollView->setFrame(frame);
    }
    mScrollView->setContentOffset(offset, false);
    // The content size set above lacks the keyboard's extra height. The flag is cleared first, or
    // keyboardOffsetScrollViewContent would take the height as already added and return.
    if (mAddedKeyboardScrollViewOffset) {
        mAddedKeyboardScrollViewOffset = false;
        keyboardOffsetScrollViewContent(true);
    }
    // The field being edited may have moved with its row, so it is brought above the keyboard
    // again.
    if (mCurrentEditingTextField != nullptr)
        scrollAboveKeyboard(mScrollView->contentOffset());
}

// The extra scroll height for the keyboard by mode. In mode 2 held sideways it is the part of the
// form that reaches into the covered strip; an unknown mode gives zero.
float RegistrationViewController::keyboardOffsetSize()
{
    RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr;
    const int mode = main ? main->getKOTANUIMode() : 0;
    if (mode == 0 || mode == 1 || mode == 3)
        return kRegFormPhoneMargin;
    if (mode != 2)
        return 0;
    if (!KOTAN_UniversalUtilities::sharedInstance()->isLandscape())
        return kRegFormTabletMargin;
    qf::ui::View* parent = mScrollView->superview();
    if (parent == nullptr)
        return 0;
    const qf::ui::Point origin = parent->convertPointToView(qf::ui::Point{0, 0}, nullptr);
    // On a main area 1024 wide the strip starts at 1024 - 352 = 672. A right edge at 700 gives 28,
    // and one at 600 gives -72, which becomes 0.
    const float reach = origin.x + parent->bounds().size.width - (main->getMainRect().size.width - kRegFormTabletMargin);
    return std::max(reach, 0.0f);
}

// Adds or removes the extra height once, however often it is called; the flag tells which state
// holds.
void RegistrationViewController::keyboardOffsetScrollViewContent(bool add)
{
    if (add == mAddedKeyboardScrollViewOffset)
        return;
    qf::ui::Size content = mScrollView->contentSize();
    if (add) {
        // Remembered so that the same amount is taken off later, even if the device has been
        // turned in between.
        mKeyboardScrollViewOffset = keyboardOffsetSize();
        content.height += mKeyboardScrollViewOffset;
    } else {
        content.height -= mKeyboardScrollViewOffset;
    }
    mAddedKeyboardScrollViewOffset = add;
    mScrollView->setContentSize(content);
}

// Outside tablet mode the content grows first and then scrolls, since the extra height is what
// lets the lowest fields move up. A tablet held sideways scrolls only if the keyboard would cover
// the field, and an upright one does not scroll here.
void RegistrationViewController::textFieldDidBeginEditing(qf::ui::TextField& field)
{
    didStartKeyboard();
    mPrevContentOffset = mScrollView->contentOffset();
    KOTAN_UniversalUtilities* utilities = KOTAN_UniversalUtilities::sharedInstance();
    if (!onTablet()) {
        keyboardOffsetScrollViewContent(true);
        mCurrentEditingTextField = &field;
        scrollAboveKeyboard(mPrevContentOffset);
    } else if (utilities->isLandscape()) {
        mCurrentEditingTextField = &field;
        const qf::ui::Point below = field.convertPointToView(qf::ui::Point{0, field.frame().size.height}, nullptr);
        const float width = mRoot && mRoot->delegate() ? mRoot->delegate()->getMainRect().size.width : 0;
        const int orientation = utilities->getOrientation();
        // Stays at -1 when the field is clear of the keyboard. In orientation 4 with a width of
        // 768 the strip starts at 416; a field ending at x 500 is 84 deep in it, and the scroll
        // goes to the field's bottom plus 84 plus 10.
        float depth = -1;
        if (orientation == 3 && below.x < kRegFormTabletMargin)
            depth = kRegFormTabletMargin - below.x;
        else if (orientation == 4 && below.x > width - kRegFormTabletMargin)
            depth = below.x - (width - kRegFormTabletMargin);
        keyboardOffsetScrollViewContent(true);
        if (depth >= 0)
            setContentOffsetWithAnimationWaiting(qf::ui::Point{
                mScrollView->contentOffset().x, field.frame().origin.y + field.frame().size.height + depth + 10});
    }
    if (&field == mPasswordField.get())
        actionPasswordEditDidBegin();
}

bool RegistrationViewController::onTablet() const
{
    // The overlay's tablet mode: the device's idiom is read once per process
    // and the flow already chose its mode from it.
    return mRoot && mRoot->delegate() && mRoot->delegate()->getKOTANUIMode() == 2;
}

// Stores the keyboard's size and places the field again, now with that size known. The scroll
// position is kept for keyboardDidHide to return to.
void RegistrationViewController::keyboardWillShow(const qf::ui::Rect& keyboard)
{
    mKeyboardSize = keyboard.size;
    mPrevKeyboardContentOffset = mScrollView->contentOffset();
    scrollAboveKeyboard(mPrevKeyboardContentOffset);
}

void RegistrationViewController::keyboardDidHide()
{
    mCurrentEditingTextField = nullptr;
    if (onTablet())
        setContentOffsetWithAnimationWaiting(qf::ui::Point{0, 0});
    else
        setContentOffsetWithAnimationWaiting(mPrevKeyboardContentOffset);
}

// Moves the scroll position so that a point 10 below the current field meets the keyboard's edge.
// `offset` has to be the position the view has now, because the point is measured on the screen as
// it stands. With no field being edited it does nothing.
void RegistrationViewController::scrollAboveKeyboard(qf::ui::Point offset)
{
    qf::ui::TextField* field = mCurrentEditingTextField;
    if (field == nullptr)
        return;
    const qf::ui::Point below = mScrollView->convertPointToView(
        qf::ui::Point{field->frame().origin.x, field->frame().origin.y + field->frame().size.height + 10}, nullptr);
    // The size used when there is neither a window nor a delegate to ask.
    qf::ui::Size screen{320, 480};
    if (qf::ui::Window* window = view()->window())
        screen = window->bounds().size;
    else if (mRoot && mRoot->delegate())
        screen = mRoot->delegate()->getMainRect().size;
    const float K = mKeyboardSize.height;
    switch (KOTAN_UniversalUtilities::sharedInstance()->getOrientation()) {
    // With a screen height of 480 and a keyboard of 216 the edge is at 264: a point at 300 adds 36
    // to the offset. A point above the edge lowers it, down to zero at the least. The other
    // orientations measure from the opposite edge or along x.
    case 1: offset.y += below.y - (screen.height - K); break;
    case 2: offset.y += K - below.y; break;
    case 4: offset.y += below.x - (screen.width - K); break;
    case 3: offset.y += K - below.x; break;
    default: break;
    }
    offset.y = std::max(offset.y, 0.0f);
    setContentOffsetWithAnimationWaiting(offset);
}

// Calls made while the timer runs change only the target, so several requests within the delay end
// in one scroll to the last of them.
void RegistrationViewController::setContentOffsetWithAnimationWaiting(qf::ui::Point target)
{
    mScrollTarget = target;
    if (mScrollDelayStartTimer)
        return;
    mScrollDelayStartTimer = qf::ui::Timer::scheduledTimer(kRegFormScrollDelay, false, [this](qf::ui::Timer& timer) {
        timer.invalidate();
        // Dropped before scrolling, so that the next request starts a new timer.
        mScrollDelayStartTimer.reset();
        mScrollView->setContentOffset(mScrollTarget, true);
    });
}

// Leaving a field starts its check; the phone number is rewritten to its tidy form instead.
void RegistrationViewController::textFieldDidEndEditing(qf::ui::TextField& field)
{
    if (&field == mUsernameField.get())
        actionUsernameEditDidFinish();
    else if (&field == mPasswordField.get())
        actionPasswordEditDidFinish();
    else if (&field == mConfirmField.get())
        actionPasswordConfirmEditDidFinish();
    else if (mOptional && mOptional->isPhoneField(field))
        field.setText(KOTAN_ShownText(RegistrationPhoneOnLeaving(fieldText(mOptional->m_txfPhoneNumber()))));
    // Cleared only if it is still this field: when the player goes straight to another one, that
    // may already be the current field.
    if (mCurrentEditingTextField == &field)
        mCurrentEditingTextField = nullptr;
}

void RegistrationViewController::textFieldDidEndEditingOnExitKeyboard(qf::ui::TextField& field)
{
    // Cleared before the content shrinks and the field gives up the keyboard, so nothing on the
    // way scrolls to a field that is being left.
    mCurrentEditingTextField = nullptr;
    keyboardOffsetScrollViewContent(false);
    field.resignFirstResponder();
}

void RegistrationViewController::hideKeyboard()
{
    // Stands in for the optional fields when the rows object has not been made, which happens if
    // the view has not loaded.
    const std::shared_ptr<qf::ui::TextField> none;
    for (const auto& field : {mUsernameField, mPasswordField, mConfirmField, mOptional ? mOptional->m_txfRealname() : none,
                              mOptional ? mOptional->m_txfPhoneNumber() : none, mAgeField})
        if (field && field->isFirstResponder()) {
            textFieldDidEndEditingOnExitKeyboard(*field);
            break;
        }
    if (mHideKeyboardBtn)
        mHideKeyboardBtn->setEnabled(false);
}

void RegistrationViewController::didStartKeyboard()
{
    mHideKeyboardBtn->setEnabled(true);
}

// Only mode 3 has a layout for each orientation. The scroll view gets the height for the new one,
// and a document on show moves to the host that displayHTMLModalView would choose: the form's
// parent when sideways, one level higher when upright.
void RegistrationViewController::orientationChanged()
{
    RegistrationControllerDelegate* main = mRoot ? mRoot->delegate() : nullptr;
    if (main == nullptr || main->getKOTANUIMode() != 3)
        return;
    KOTAN_UniversalUtilities* utilities = KOTAN_UniversalUtilities::sharedInstance();
    const bool landscape = utilities->isLandscape();
    float height = landscape ? 288.0f : 338.0f;
    if (!landscape && utilities->isTallDisplay())
        height += utilities->getTallDisplayHeightDelta();
    mScrollView->setFrame(qf::ui::MakeRect(0, 32, 320, height));
    qf::ui::View* parent = view()->superview();
    if (mWebViewController && mWebViewController->isViewLoaded() && mWebViewController->view()->superview() &&
        !mWebViewController->view()->isHidden() && parent != nullptr) {
        mWebViewController->view()->removeFromSuperview();
        qf::ui::View* host = landscape || parent->superview() == nullptr ? parent : parent->superview();
        host->addSubview(mWebViewController->view());
        mWebViewController->view()->setFrame(qf::ui::MakeRect(0, 0, 320, landscape ? 320 : 427));
    }
}

// Puts the form's factory in front of the current one, which goes on serving the other screens.
// Calling it again changes nothing while that factory is still in place; without the test each
// call would wrap it once more.
void InstallRegistrationFormScreen()
{
    RegistrationController::ScreenFactory current = RegistrationController::screenFactory();
    if (current.target<RegFormScreenFactory>() != nullptr)
        return;
    RegistrationController::setScreenFactory(RegFormScreenFactory{std::move(current)});
}

} // namespace zorb
