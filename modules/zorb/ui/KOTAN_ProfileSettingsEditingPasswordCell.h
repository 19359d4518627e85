// The password row's editor: the new password typed twice, each field with
// its mark, highlighted while the field's value is not acceptable, and the
// message saying what is wrong; it refuses to save while either mark is
// highlighted.
#pragma once

#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include "viewkit/ImageView.h"

#include <memory>
#include <string>

namespace qf::ui {
class Label;
class TextField;
}

namespace zorb {

// A field's mark: the normal picture while the value is acceptable, the
// highlighted one while it is not.
class KOTAN_ProfileSettingsMarkView : public qf::ui::ImageView {
public:
    static constexpr const char* kNormalImage = "settings_mark_valid.png";
    static constexpr const char* kHighlightedImage = "settings_mark_invalid.png";

    explicit KOTAN_ProfileSettingsMarkView(const qf::ui::Rect& frame);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_Highlighted; }

private:
    bool m_Highlighted = false;
};

class KOTAN_ProfileSettingsEditingPasswordCell : public KOTAN_ProfileSettingsEditingCell {
public:
    static constexpr float kHeight = 170.0f;
    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 16;
    // What is wrong with a field's value.
    enum Validity { Valid = 0, WrongLength = 1, HasSpace = 2, Mismatch = 3, InvalidCharacters = 4 };
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingPasswordCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditPassword";

    KOTAN_ProfileSettingsEditingPasswordCell();
    ~KOTAN_ProfileSettingsEditingPasswordCell() override;

    // After the base and the texts: the message's frame recorded, both marks
    // highlighted and shown, neither field edited.
    void initialize() override;

    // The password's problem, from its field: the length first, then a
    // space, then the characters; shown at once.
    void checkPasswordValidity();
    void setPasswordValidity(int validity);
    // The confirmation's problem: a difference first, then its length.
    void checkConfirmValidity();
    void setConfirmPasswordValidImage(int validity);
    // Hides both marks and both messages; the marks stay as highlighted as
    // they were.
    void hideValidImages();
    // Both fields empty, nothing shown, neither field edited.
    void resetCell();
    // Checks the confirmation and saves only when neither mark is
    // highlighted; the fields let the keyboard go in every case.
    void saveBtnPressed(qf::ui::View* sender) override;
    using KOTAN_ProfileSettingsEditCell::hideKeyboard;
    void hideKeyboard(qf::ui::View* sender) override;

    void setPasswordEdited() { mPasswordEdited = true; }
    void setConfirmEdited() { mConfirmEdited = true; }
    bool hasPasswordBeenEdited() const { return mPasswordEdited; }
    bool hasConfirmBeenEdited() const { return mConfirmEdited; }

    // The password's and the confirmation's problems (Validity) for two
    // texts, as the marks show them.
    static int passwordValidityOf(const std::string& password);
    static int confirmValidityOf(const std::string& password, const std::string& confirmation);
    // Characters (not bytes) of UTF-8 text.
    static int characterCount(const std::string& text);

    const std::shared_ptr<qf::ui::TextField>& getMPasswordTxtFieldView() const { return mPasswordTxtFieldView; }
    const std::shared_ptr<qf::ui::TextField>& getMConfirmPasswordTxtFieldView() const
    {
        return mConfirmPasswordTxtFieldView;
    }
    const std::shared_ptr<KOTAN_ProfileSettingsMarkView>& getMPasswordValidImgView() const
    {
        return mPasswordValidImgView;
    }
    const std::shared_ptr<KOTAN_ProfileSettingsMarkView>& getMConfirmationPasswordValidImgView() const
    {
        return mConfirmationPasswordValidImgView;
    }
    const std::shared_ptr<qf::ui::Label>& getMPasswordDescLblView() const { return mPasswordDescLblView; }
    const std::shared_ptr<qf::ui::Label>& getMPasswordMatchingLblView() const { return mPasswordMatchingLblView; }
    const std::shared_ptr<qf::ui::Label>& getMPasswordFieldLabel() const { return mPasswordFieldLabel; }
    const std::shared_ptr<qf::ui::Label>& getMPasswordConfirmLabel() const { return mPasswordConfirmLabel; }
    const qf::ui::Rect& getMPasswordDescLabelOrigFrame() const { return mPasswordDescLabelOrigFrame; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void listenerChanged(KOTAN_CellListener* listener) override;
    void setTexts() override;

private:
    std::shared_ptr<qf::ui::TextField> mPasswordTxtFieldView;
    std::shared_ptr<qf::ui::TextField> mConfirmPasswordTxtFieldView;
    std::shared_ptr<KOTAN_ProfileSettingsMarkView> mPasswordValidImgView;
    std::shared_ptr<KOTAN_ProfileSettingsMarkView> mConfirmationPasswordValidImgView;
    std::shared_ptr<qf::ui::Label> mPasswordDescLblView;
    std::shared_ptr<qf::ui::Label> mPasswordMatchingLblView;
    std::shared_ptr<qf::ui::Label> mPasswordFieldLabel;
    std::shared_ptr<qf::ui::Label> mPasswordConfirmLabel;
    qf::ui::Rect mPasswordDescLabelOrigFrame;
    bool mPasswordEdited = false;
    bool mConfirmEdited = false;
};

} // namespace zorb
