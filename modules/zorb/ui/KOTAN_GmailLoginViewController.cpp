/*
 * Runs a small account form: it builds labels, fields and buttons from a layout source, shifts its
 * view while a field is edited and reports the outcome to a delegate. Editing moves the view up;
 * the return key or the keyboard's hiding moves it down, and mViewMovedUp pairs the two because
 * each move is relative. Done and Cancel both dismiss the keyboard first and then call the
 * delegate, Done with the completed user name and the password, Cancel with nothing. Outlets exist
 * once the view is loaded, so methods that can run earlier call view() first.
 */
#include "zorb/ui/KOTAN_GmailLoginViewController.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

// A bare user name is one of at least this many characters.
constexpr size_t kLoginBareUserNameLength = 4;

// Characters, not bytes: a short name in another script is no bare name.
size_t LoginCharacterCount(const std::string& text)
{
    size_t count = 0;
    // In UTF-8 a continuation byte has the top bits 10, so it masks to 0x80 and is skipped. The
    // bytes 61 C3 B1 62 thus count as three characters, one short of a bare name, although they
    // are four bytes.
    for (unsigned char byte : text)
        count += (byte & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

KOTAN_GmailLoginViewController::KOTAN_GmailLoginViewController() : KOTAN_SmallPopupViewController(getNibName(), 280, 230)
{
}

KOTAN_GmailLoginViewController::~KOTAN_GmailLoginViewController()
{
    // The token is 0 when the outlets were never built. Otherwise the observer has captured this
    // and must be gone before the form is.
    if (m_KeyboardToken != 0)
        qf::ui::Keyboard::removeObserver(m_KeyboardToken);
    // The fields are shared and can outlive the form, so their plain pointer back to it is
    // cleared. They are null when the view was never built.
    for (const auto& field : {m_UsernameTxfView, m_PasswordTxfView})
        if (field)
            field->setDelegate(nullptr);
}

std::shared_ptr<qf::ui::TextField> KOTAN_GmailLoginViewController::makeField(const KOTAN_LayoutSource& source,
                                                                             const char* outlet,
                                                                             const qf::ui::Rect& fallback)
{
    auto field = std::make_shared<qf::ui::TextField>(source.frame(outlet, fallback));
    field->setDelegate(this);
    view()->addSubview(field);
    return field;
}

void KOTAN_GmailLoginViewController::buildOutlets(const KOTAN_LayoutSource& source)
{
    m_UsernameLblView = makeLabel(source, "mUsernameLblView", qf::ui::MakeRect(20, 85, 240, 18), 13.0f);
    m_PasswordLblView = makeLabel(source, "mPasswordLblView", qf::ui::MakeRect(20, 135, 240, 18), 13.0f);
    m_UsernameTxfView = makeField(source, "mUsernameTxfView", qf::ui::MakeRect(20, 104, 240, 28));
    m_PasswordTxfView = makeField(source, "mPasswordTxfView", qf::ui::MakeRect(20, 154, 240, 28));
    m_UsernameTxfView->setInputStyle(qf::TEXT_INPUT_STYLE_EMAIL);
    m_PasswordTxfView->setInputStyle(qf::TEXT_INPUT_STYLE_PASSWORD);
    m_CancelBtnView = makeButton(source, "mCancelBtnView", qf::ui::MakeRect(20, 190, 110, 32));
    m_DoneBtnView = makeButton(source, "mDoneBtnView", qf::ui::MakeRect(150, 190, 110, 32));
    m_CancelBtnView->addAction([this](qf::ui::Button&) { cancelPressed(); });
    m_DoneBtnView->addAction([this](qf::ui::Button&) { donePressed(); });
    // The host's fields end their editing with the return key or the closed
    // keyboard alike, and the keyboard hides for either.
    m_KeyboardToken = qf::ui::Keyboard::addObserver([this](qf::ui::KeyboardNotification notification, const qf::ui::Rect&) {
        // After the return key this finds the flag already cleared, or clears it first; either way
        // the form comes down once.
        if (notification == qf::ui::KeyboardNotification::WillHide)
            moveDown(false);
    });
}

void KOTAN_GmailLoginViewController::viewDidLoad()
{
    mViewMovedUp = false;
    setMessage(KOTAN_TextOf("KOTAN_GMAIL_ENTERGMAILDATA_STR"));
    setText(*m_UsernameLblView, KOTAN_TextOf("KOTAN_GMAIL_USERNAME_STR"));
    setText(*m_PasswordLblView, KOTAN_TextOf("KOTAN_GMAIL_PASSWORD_STR"));
    m_UsernameTxfView->setPlaceholder(KOTAN_ShownText(KOTAN_TextOf("KOTAN_GMAIL_GMAILPLACEHOLDER_STR")));
    m_CancelBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_GMAIL_CANCEL_STR")), qf::ui::ControlState::Normal);
    m_DoneBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_GMAIL_DONE_STR")), qf::ui::ControlState::Normal);
}

void KOTAN_GmailLoginViewController::setMessage(const std::string& text)
{
    // Called for its effect: the view is loaded so that the label can be dereferenced even before
    // the form is shown.
    view();
    setText(*m_MessageLblView, text);
}

void KOTAN_GmailLoginViewController::moveBy(float dy)
{
    qf::ui::Rect frame = view()->frame();
    frame.origin.y += dy;
    view()->setFrame(frame);
}

void KOTAN_GmailLoginViewController::moveUp(bool force)
{
    // Going from one field to the other asks to begin editing again; without this check the form
    // would rise by 110 points instead of 55. A forced call skips the check, so its caller has to
    // balance the moves.
    if (mViewMovedUp && !force)
        return;
    mViewMovedUp = true;
    moveBy(-kMoveDistance);
}

void KOTAN_GmailLoginViewController::moveDown(bool force)
{
    // A keyboard that hides while the form is already down must not push it below its place.
    if (!mViewMovedUp && !force)
        return;
    mViewMovedUp = false;
    moveBy(kMoveDistance);
}

bool KOTAN_GmailLoginViewController::textFieldShouldBeginEditing(qf::ui::TextField&)
{
    moveUp(false);
    return true;
}

bool KOTAN_GmailLoginViewController::textFieldShouldReturn(qf::ui::TextField& field)
{
    field.resignFirstResponder();
    moveDown(false);
    return true;
}

void KOTAN_GmailLoginViewController::hideKeyBoard()
{
    view();
    m_UsernameTxfView->resignFirstResponder();
    m_PasswordTxfView->resignFirstResponder();
}

std::string KOTAN_GmailLoginViewController::completedUserName(const std::string& typed)
{
    // Four characters such as "anna" get the suffix, while "ann" and an empty text are returned as
    // typed. A name that already contains the suffix is not given a second one.
    if (LoginCharacterCount(typed) >= kLoginBareUserNameLength && typed.find(kAddressSuffix) == std::string::npos)
        return typed + kAddressSuffix;
    return typed;
}

void KOTAN_GmailLoginViewController::donePressed()
{
    // This comes before the delegate check so that the keyboard goes away even when nobody
    // listens. The fields keep their text for the call below.
    hideKeyBoard();
    if (m_Delegate == nullptr)
        return;
    // The listener may close the form, which releases it.
    auto keep = shared_from_this();
    m_Delegate->gmailLoginDoneSelected(completedUserName(KOTAN_Utf8(m_UsernameTxfView->text())),
                                       KOTAN_Utf8(m_PasswordTxfView->text()));
}

void KOTAN_GmailLoginViewController::cancelPressed()
{
    hideKeyBoard();
    if (m_Delegate == nullptr)
        return;
    // Held for the same reason as in donePressed: the delegate may drop the last reference during
    // the call.
    auto keep = shared_from_this();
    m_Delegate->gmailLoginCancelSelected();
}

} // namespace zorb
