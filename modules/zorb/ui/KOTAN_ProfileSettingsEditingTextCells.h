// The editors of the settings typed into a field: the text editor of the
// real name and mobile number rows, the display name's choice between real
// name and user name, and the date of birth.
#pragma once

#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Button;
class Label;
class TextField;
}

namespace zorb {

class KOTAN_ProfileSettingsEditingTextCell : public KOTAN_ProfileSettingsEditingCell {
public:
    static constexpr float kHeight = 95.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingTextCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditText";

    KOTAN_ProfileSettingsEditingTextCell();
    ~KOTAN_ProfileSettingsEditingTextCell() override;

    // A value is kept as the one to come back to and shown in the field;
    // none changes nothing.
    void setValue(const std::optional<std::string>& value) override;
    // What the field holds now.
    std::string getValue() const;
    // The field shows the kept value again, and the listener hears.
    void cancelEditingCell() override;
    using KOTAN_ProfileSettingsEditCell::hideKeyboard;
    // The listener takes the typed value over before the field lets go.
    void hideKeyboard(qf::ui::View* sender) override;

    const std::shared_ptr<qf::ui::TextField>& getMTextFieldView() const { return mTextFieldView; }
    const std::optional<std::string>& getMInitialValue() const { return mInitialValue; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void listenerChanged(KOTAN_CellListener* listener) override;

private:
    std::shared_ptr<qf::ui::TextField> mTextFieldView;
    std::optional<std::string> mInitialValue;
};

// Which name others see: the real name (0) or the user name (1).
class KOTAN_ProfileSettingsEditingDisplayNameCell : public KOTAN_ProfileSettingsEditingCell {
public:
    static constexpr float kHeight = 110.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingDisplayNameCell"; }

    KOTAN_ProfileSettingsEditingDisplayNameCell();
    ~KOTAN_ProfileSettingsEditingDisplayNameCell() override;

    void initialize() override;
    // Selects the real name button exactly for 0 and the user name button
    // exactly for 1, and tells the listener.
    void setDisplayName(int displayName);
    int getDisplayNameType() const { return mDisplayName; }
    void setRealName(const std::string& name);
    // What the real name field holds now.
    std::string getRealName() const;
    void setUserName(const std::string& name);
    void realNameBtnPressed() { setDisplayName(0); }
    void userNameBtnPressed() { setDisplayName(1); }
    using KOTAN_ProfileSettingsEditCell::hideKeyboard;
    void hideKeyboard(qf::ui::View* sender) override;

    const std::shared_ptr<qf::ui::Button>& getMRealNameBtnView() const { return mRealNameBtnView; }
    const std::shared_ptr<qf::ui::Button>& getMUserNameBtnView() const { return mUserNameBtnView; }
    const std::shared_ptr<qf::ui::Label>& getMRealNameLblView() const { return mRealNameLblView; }
    const std::shared_ptr<qf::ui::Label>& getMUserNameLblView() const { return mUserNameLblView; }
    const std::shared_ptr<qf::ui::Label>& getMUserNameValueLblView() const { return mUserNameValueLblView; }
    const std::shared_ptr<qf::ui::TextField>& getMtxfRealName() const { return mtxfRealName; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void listenerChanged(KOTAN_CellListener* listener) override;

private:
    std::shared_ptr<qf::ui::Button> mRealNameBtnView;
    std::shared_ptr<qf::ui::Button> mUserNameBtnView;
    std::shared_ptr<qf::ui::Label> mRealNameLblView;
    std::shared_ptr<qf::ui::Label> mUserNameLblView;
    std::shared_ptr<qf::ui::Label> mUserNameValueLblView;
    std::shared_ptr<qf::ui::TextField> mtxfRealName;
    int mDisplayName = 0;
    std::string mRealName;
};

// The date of birth: a field and its label, nothing of its own beyond them.
class KOTAN_ProfileSettingsEditingAgeCell : public KOTAN_ProfileSettingsEditingCell {
public:
    static constexpr float kHeight = 95.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingAgeCell"; }

    KOTAN_ProfileSettingsEditingAgeCell();
    ~KOTAN_ProfileSettingsEditingAgeCell() override;

    void initialize() override;

    const std::shared_ptr<qf::ui::TextField>& getMTextFieldView() const { return mTextFieldView; }
    const std::shared_ptr<qf::ui::Label>& getMDateOfBirthLblView() const { return mDateOfBirthLblView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void listenerChanged(KOTAN_CellListener* listener) override;

private:
    std::shared_ptr<qf::ui::TextField> mTextFieldView;
    std::shared_ptr<qf::ui::Label> mDateOfBirthLblView;
};

} // namespace zorb
