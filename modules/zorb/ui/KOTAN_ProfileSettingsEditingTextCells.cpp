/*
 * Builds three setting editors around text fields and carries their values between the screen and
 * the player. They share one pattern: the constructor creates the views with built-in frames,
 * takeLayout offers them to the layout by name after the base has had its turn, and
 * listenerChanged connects the field to the cell's listener. In the text and display name editors
 * a change is stored or shown first and reported afterwards with reportModified, so that a
 * listener reading the cell back finds the new value.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

namespace zorb {

KOTAN_ProfileSettingsEditingTextCell::KOTAN_ProfileSettingsEditingTextCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    mTextFieldView = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(10, 40, 235, 28));
    addSubview(mTextFieldView);
}

KOTAN_ProfileSettingsEditingTextCell::~KOTAN_ProfileSettingsEditingTextCell() = default;

void KOTAN_ProfileSettingsEditingTextCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mTextFieldView", *mTextFieldView);
}

void KOTAN_ProfileSettingsEditingTextCell::listenerChanged(KOTAN_CellListener* listener)
{
    KOTAN_SetSettingsFieldDelegate(*mTextFieldView, listener);
}

void KOTAN_ProfileSettingsEditingTextCell::setValue(const std::optional<std::string>& value)
{
    // An absent value differs from an empty one: an empty string goes on to clear the field and
    // becomes the value that cancelling returns to.
    if (!value)
        return;
    // The text is kept as given, before KOTAN_ShownText converts it, and cancelEditingCell
    // converts it again.
    mInitialValue = value;
    mTextFieldView->setText(KOTAN_ShownText(*value));
}

std::string KOTAN_ProfileSettingsEditingTextCell::getValue() const
{
    // Read from the field at each call, so it includes typing that has not been reported yet.
    return KOTAN_SettingsFieldText(*mTextFieldView);
}

void KOTAN_ProfileSettingsEditingTextCell::cancelEditingCell()
{
    // If setValue never supplied a value, cancelling leaves the field empty.
    mTextFieldView->setText(KOTAN_ShownText(mInitialValue.value_or(std::string())));
    // Reported only after the text is back, so a listener calling getValue gets the kept value and
    // not the abandoned one.
    reportModified();
}

void KOTAN_ProfileSettingsEditingTextCell::hideKeyboard(qf::ui::View*)
{
    reportModified();
    mTextFieldView->resignFirstResponder();
    // The base's overload without arguments, reachable through the class's using declaration; it
    // is not a call to this method again.
    hideKeyboard();
}

KOTAN_ProfileSettingsEditingDisplayNameCell::KOTAN_ProfileSettingsEditingDisplayNameCell()
    : KOTAN_ProfileSettingsEditingCell(getNibName(), kHeight)
{
    mRealNameBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(10, 38, 24, 24));
    mRealNameLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(40, 42, 80, 16));
    mtxfRealName = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(125, 36, 120, 28));
    mUserNameBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(10, 70, 24, 24));
    mUserNameLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(40, 74, 80, 16));
    mUserNameValueLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(125, 74, 120, 16));
    addSubview(mRealNameBtnView);
    addSubview(mRealNameLblView);
    addSubview(mtxfRealName);
    addSubview(mUserNameBtnView);
    addSubview(mUserNameLblView);
    addSubview(mUserNameValueLblView);
    // The actions hold a plain pointer to this cell, so they may run only while the cell exists.
    mRealNameBtnView->addAction([this](qf::ui::Button&) { realNameBtnPressed(); });
    mUserNameBtnView->addAction([this](qf::ui::Button&) { userNameBtnPressed(); });
}

KOTAN_ProfileSettingsEditingDisplayNameCell::~KOTAN_ProfileSettingsEditingDisplayNameCell() = default;

void KOTAN_ProfileSettingsEditingDisplayNameCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mRealNameBtnView", *mRealNameBtnView);
    placeOutlet(source, "mUserNameBtnView", *mUserNameBtnView);
    placeOutlet(source, "mRealNameLblView", *mRealNameLblView);
    placeOutlet(source, "mUserNameLblView", *mUserNameLblView);
    placeOutlet(source, "mUserNameValueLblView", *mUserNameValueLblView);
    placeOutlet(source, "mtxfRealName", *mtxfRealName);
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::listenerChanged(KOTAN_CellListener* listener)
{
    KOTAN_SetSettingsFieldDelegate(*mtxfRealName, listener);
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::initialize()
{
    KOTAN_ProfileSettingsEditingCell::initialize();
    // The third label gets no fixed text here, because setUserName fills it with the name itself.
    KOTAN_SetSettingsText(*mRealNameLblView, "KOTAN_PROFILE_SETTINGS_REAL_NAME_STR");
    KOTAN_SetSettingsText(*mUserNameLblView, "KOTAN_PROFILE_SETTINGS_USERNAME_STR");
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::setDisplayName(int displayName)
{
    // The two comparisons keep at most one button selected. With 0 only the real name button is
    // on, with 1 only the user name button, and another number such as 2 turns both off but is
    // still stored and reported.
    mRealNameBtnView->setSelected(displayName == 0);
    mUserNameBtnView->setSelected(displayName == 1);
    // Stored before the report, so a listener asking getDisplayNameType hears the new choice.
    mDisplayName = displayName;
    reportModified();
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::setRealName(const std::string& name)
{
    mRealName = name;
    mtxfRealName->setText(KOTAN_ShownText(name));
}

std::string KOTAN_ProfileSettingsEditingDisplayNameCell::getRealName() const
{
    // Gives what the player has typed, which may differ from the name last passed to setRealName.
    return KOTAN_SettingsFieldText(*mtxfRealName);
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::setUserName(const std::string& name)
{
    // The user name goes into a label, so it can be read here but not edited.
    mUserNameValueLblView->setText(KOTAN_ShownText(name));
}

void KOTAN_ProfileSettingsEditingDisplayNameCell::hideKeyboard(qf::ui::View*)
{
    // Unlike the text editor, this one reports nothing when the keyboard goes; setDisplayName does
    // the reporting.
    mtxfRealName->resignFirstResponder();
}

KOTAN_ProfileSettingsEditingAgeCell::KOTAN_ProfileSettingsEditingAgeCell()
    : KOTAN_ProfileSettingsEditingCell(getNibName(), kHeight)
{
    mDateOfBirthLblView = KOTAN_SettingsLabel(qf::ui::MakeRect(10, 40, 100, 16));
    mTextFieldView = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(115, 36, 130, 28));
    addSubview(mDateOfBirthLblView);
    addSubview(mTextFieldView);
}

KOTAN_ProfileSettingsEditingAgeCell::~KOTAN_ProfileSettingsEditingAgeCell() = default;

void KOTAN_ProfileSettingsEditingAgeCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mTextFieldView", *mTextFieldView);
    placeOutlet(source, "mDateOfBirthLblView", *mDateOfBirthLblView);
}

void KOTAN_ProfileSettingsEditingAgeCell::listenerChanged(KOTAN_CellListener* listener)
{
    // The class adds no value accessors, so the date is reached through this listener or through
    // getMTextFieldView.
    KOTAN_SetSettingsFieldDelegate(*mTextFieldView, listener);
}

void KOTAN_ProfileSettingsEditingAgeCell::initialize()
{
    KOTAN_ProfileSettingsEditingCell::initialize();
    KOTAN_SetSettingsText(*mDateOfBirthLblView, "KOTAN_PROFILE_SETTINGS_DATE_OF_BIRTH_STR");
}

} // namespace zorb
