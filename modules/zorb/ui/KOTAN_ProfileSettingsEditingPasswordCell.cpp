/*
 * Checks a new password typed twice and lets the row save only while both marks are unhighlighted.
 * Each check follows one path: a field's text goes through a static function that gives a Validity
 * code, and the matching setter turns that code into a message and a mark. The marks' highlighted
 * state is also the stored verdict that the save button reads, so changing a mark changes what can
 * be saved. The initialize method has to run before a password verdict is shown, because it
 * records the frame that the message is fitted into.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"

#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <algorithm>

namespace zorb {

KOTAN_ProfileSettingsMarkView::KOTAN_ProfileSettingsMarkView(const qf::ui::Rect& frame) : ImageView(frame)
{
    // The picture is set here to agree with m_Highlighted, which starts false.
    setImage(qf::ui::Image::imageNamed(kNormalImage));
}

void KOTAN_ProfileSettingsMarkView::setHighlighted(bool highlighted)
{
    // The flag is what saveBtnPressed asks for, so flag and picture have to change together here.
    m_Highlighted = highlighted;
    setImage(qf::ui::Image::imageNamed(highlighted ? kHighlightedImage : kNormalImage));
}

KOTAN_ProfileSettingsEditingPasswordCell::KOTAN_ProfileSettingsEditingPasswordCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    // These frames are the built-in arrangement; takeLayout later offers every one of these views
    // to placeOutlet under its member name.
    mPasswordFieldLabel = KOTAN_SettingsLabel(qf::ui::MakeRect(10, 40, 95, 16));
    mPasswordTxtFieldView = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(110, 36, 130, 26));
    mPasswordValidImgView = std::make_shared<KOTAN_ProfileSettingsMarkView>(qf::ui::MakeRect(245, 39, 20, 20));
    mPasswordDescLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(110, 64, 140, 30), 10.0f);
    mPasswordConfirmLabel = KOTAN_SettingsLabel(qf::ui::MakeRect(10, 100, 95, 16));
    mConfirmPasswordTxtFieldView = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(110, 96, 130, 26));
    mConfirmationPasswordValidImgView =
        std::make_shared<KOTAN_ProfileSettingsMarkView>(qf::ui::MakeRect(245, 99, 20, 20));
    mPasswordMatchingLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(110, 124, 140, 16), 10.0f);
    // The restrictions text may need several lines, and setPasswordValidity fits the label's
    // height to them.
    mPasswordDescLblView->setNumberOfLines(0);
    mPasswordTxtFieldView->setInputStyle(qf::TEXT_INPUT_STYLE_PASSWORD);
    mConfirmPasswordTxtFieldView->setInputStyle(qf::TEXT_INPUT_STYLE_PASSWORD);
    addSubview(mPasswordFieldLabel);
    addSubview(mPasswordTxtFieldView);
    addSubview(mPasswordValidImgView);
    addSubview(mPasswordDescLblView);
    addSubview(mPasswordConfirmLabel);
    addSubview(mConfirmPasswordTxtFieldView);
    addSubview(mConfirmationPasswordValidImgView);
    addSubview(mPasswordMatchingLblView);
}

KOTAN_ProfileSettingsEditingPasswordCell::~KOTAN_ProfileSettingsEditingPasswordCell() = default;

void KOTAN_ProfileSettingsEditingPasswordCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    // The strings are the names looked up in the layout source, and the compiler does not check
    // them, so renaming a member here does not rename its outlet.
    placeOutlet(source, "mPasswordTxtFieldView", *mPasswordTxtFieldView);
    placeOutlet(source, "mConfirmPasswordTxtFieldView", *mConfirmPasswordTxtFieldView);
    placeOutlet(source, "mPasswordValidImgView", *mPasswordValidImgView);
    placeOutlet(source, "mConfirmationPasswordValidImgView", *mConfirmationPasswordValidImgView);
    placeOutlet(source, "mPasswordDescLblView", *mPasswordDescLblView);
    placeOutlet(source, "mPasswordMatchingLblView", *mPasswordMatchingLblView);
    placeOutlet(source, "mPasswordFieldLabel", *mPasswordFieldLabel);
    placeOutlet(source, "mPasswordConfirmLabel", *mPasswordConfirmLabel);
}

void KOTAN_ProfileSettingsEditingPasswordCell::listenerChanged(KOTAN_CellListener* listener)
{
    // Both fields get the same listener, so one object hears the typing in either of them.
    KOTAN_SetSettingsFieldDelegate(*mPasswordTxtFieldView, listener);
    KOTAN_SetSettingsFieldDelegate(*mConfirmPasswordTxtFieldView, listener);
}

void KOTAN_ProfileSettingsEditingPasswordCell::setTexts()
{
    // The first two texts are the messages for WrongLength and Mismatch, the same states that
    // initialize puts the marks in.
    KOTAN_SetSettingsText(*mPasswordDescLblView, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR");
    KOTAN_SetSettingsText(*mPasswordMatchingLblView, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR");
    KOTAN_SetSettingsText(*mPasswordFieldLabel, "KOTAN_PROFILE_SETTINGS_NEWPASSWORD_STR");
    KOTAN_SetSettingsText(*mPasswordConfirmLabel, "KOTAN_PROFILE_SETTINGS_CONFIRM_STR");
}

void KOTAN_ProfileSettingsEditingPasswordCell::initialize()
{
    KOTAN_ProfileSettingsEditingCell::initialize();
    // The frame has to be recorded before the call below, which may shrink the label; recorded
    // afterwards, the shrunken height would become the limit for longer messages.
    mPasswordDescLabelOrigFrame = mPasswordDescLblView->frame();
    // Both marks start highlighted, so nothing can be saved until a check has found the values
    // acceptable.
    setPasswordValidity(WrongLength);
    setConfirmPasswordValidImage(Mismatch);
    mPasswordEdited = false;
    mConfirmEdited = false;
}

int KOTAN_ProfileSettingsEditingPasswordCell::characterCount(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so one is counted per code
    // point. For C3 A9, the first byte masks to C0 and counts, the second masks to 80 and does
    // not, which gives 1.
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int KOTAN_ProfileSettingsEditingPasswordCell::passwordValidityOf(const std::string& password)
{
    const int length = characterCount(password);
    // Both limits are allowed lengths, 4 and 16. Because length goes first, "a b" with 3
    // characters is WrongLength, while "ab cd" with 5 gets as far as HasSpace.
    if (length < kMinLength || length > kMaxLength)
        return WrongLength;
    // A space has a message of its own, ahead of the other characters.
    if (password.find(' ') != std::string::npos)
        return HasSpace;
    return KOTAN_Utilities::sharedInstance()->isValidPasswordCharacters(password) ? Valid : InvalidCharacters;
}

int KOTAN_ProfileSettingsEditingPasswordCell::confirmValidityOf(const std::string& password,
                                                                const std::string& confirmation)
{
    // The texts are compared exactly, so "abcd" against "abce" is a Mismatch, while "abc" twice
    // passes here and is WrongLength below. Spaces and invalid characters are not looked at, since
    // the password's own mark reports them.
    if (password != confirmation)
        return Mismatch;
    const int length = characterCount(confirmation);
    return length < kMinLength || length > kMaxLength ? WrongLength : Valid;
}

void KOTAN_ProfileSettingsEditingPasswordCell::checkPasswordValidity()
{
    setPasswordValidity(passwordValidityOf(KOTAN_SettingsFieldText(*mPasswordTxtFieldView)));
}

void KOTAN_ProfileSettingsEditingPasswordCell::setPasswordValidity(int validity)
{
    // The key stays null for Valid, which gives an empty message.
    const char* key = nullptr;
    switch (validity) {
    case WrongLength: key = "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"; break;
    case HasSpace: key = "KOTAN_ERROR_PASSWORD_CONTAIN_SPACES_STR"; break;
    case InvalidCharacters: key = "KOTAN_ERROR_PASSWORD_INVALID_STR"; break;
    default: break;
    }
    const qf::String message = KOTAN_ShownText(key ? KOTAN_TextOf(key) : std::string());
    mPasswordDescLblView->setHidden(false);
    mPasswordDescLblView->setText(message);
    const qf::ui::Rect origin = mPasswordDescLabelOrigFrame;
    // Measuring starts from the recorded size and not from the current frame, so a short message
    // does not limit the next one. With a recorded height of 30, a text needing 12 gets 12 and one
    // needing 45 is held at 30.
    const float fitted = std::min(mPasswordDescLblView->sizeThatFits(origin.size).height, origin.size.height);
    mPasswordDescLblView->setFrame(qf::ui::MakeRect(origin.origin.x, origin.origin.y, origin.size.width, fitted));
    mPasswordValidImgView->setHidden(false);
    mPasswordValidImgView->setHighlighted(validity != Valid);
}

void KOTAN_ProfileSettingsEditingPasswordCell::checkConfirmValidity()
{
    setConfirmPasswordValidImage(confirmValidityOf(KOTAN_SettingsFieldText(*mPasswordTxtFieldView),
                                                   KOTAN_SettingsFieldText(*mConfirmPasswordTxtFieldView)));
}

void KOTAN_ProfileSettingsEditingPasswordCell::setConfirmPasswordValidImage(int validity)
{
    // Valid leaves the old text in place, which does not show because the label is hidden below.
    if (validity == WrongLength)
        KOTAN_SetSettingsText(*mPasswordMatchingLblView, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR");
    else if (validity == Mismatch)
        KOTAN_SetSettingsText(*mPasswordMatchingLblView, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR");
    mConfirmationPasswordValidImgView->setHidden(false);
    mConfirmationPasswordValidImgView->setHighlighted(validity != Valid);
    mPasswordMatchingLblView->setHidden(validity == Valid);
}

void KOTAN_ProfileSettingsEditingPasswordCell::hideValidImages()
{
    // Hiding does not alter the verdicts: saveBtnPressed reads the highlighted state, whether or
    // not a mark can be seen.
    mPasswordValidImgView->setHidden(true);
    mConfirmationPasswordValidImgView->setHidden(true);
    mPasswordDescLblView->setHidden(true);
    mPasswordMatchingLblView->setHidden(true);
}

void KOTAN_ProfileSettingsEditingPasswordCell::resetCell()
{
    // The marks keep their last verdicts, but saveBtnPressed checks the confirmation again, and
    // two empty fields give WrongLength, so an emptied editor is not saved.
    hideValidImages();
    mPasswordTxtFieldView->setText(qf::String());
    mConfirmPasswordTxtFieldView->setText(qf::String());
    mPasswordEdited = false;
    mConfirmEdited = false;
}

void KOTAN_ProfileSettingsEditingPasswordCell::saveBtnPressed(qf::ui::View* sender)
{
    // Only the confirmation is worked out again here. The password's mark carries the result of
    // the last setPasswordValidity call, so checkPasswordValidity has to follow a change of that
    // field.
    checkConfirmValidity();
    if (!mPasswordValidImgView->isHighlighted() && !mConfirmationPasswordValidImgView->isHighlighted())
        save();
    hideKeyboard(sender);
}

void KOTAN_ProfileSettingsEditingPasswordCell::hideKeyboard(qf::ui::View*)
{
    mPasswordTxtFieldView->resignFirstResponder();
    mConfirmPasswordTxtFieldView->resignFirstResponder();
    // This is the overload without arguments, brought in by the using declaration in the class, so
    // the call does not recurse.
    hideKeyboard();
}

} // namespace zorb
