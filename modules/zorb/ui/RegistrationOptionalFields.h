// The sign-up form's optional profile rows the server asks for: a real
// name, a phone number and a pair of gender boxes, each with a caption and
// a help text under it, stacked below the user name in that order whatever
// order the server lists them in. The form owns them, re-flows its lower
// rows by the height they take and sends what was entered as a profile
// update once the account exists. Main thread only.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "viewkit/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::ui {
class Button;
class Label;
class View;
}

namespace zorb {

// The fields of a server's answer (untrusted: an entry that is not a
// dictionary, or lacks a key, gives a field of type 0 that makes nothing).
std::vector<OptionalRegistrationField> RegistrationOptionalFieldsOfAnswer(const Value& list);

// What leaving the phone field leaves in it: ten digits in the national
// format, any other text with only its digits and "-_()+".
std::string RegistrationPhoneOnLeaving(const std::string& text);

class RegistrationOptionalFields {
public:
    static constexpr int kRealName = 1;
    static constexpr int kPhoneNumber = 2;
    static constexpr int kGender = 3;
    // The profile's gender values.
    static constexpr int kMale = 0;
    static constexpr int kFemale = 1;
    static constexpr int kNoGender = 2;

    // The user name row the groups hang under; the form's views, which
    // outlive this.
    struct UsernameRow {
        qf::ui::TextField* field;
        qf::ui::Label* caption;
        KOTAN_AutoSizeLabel* status;
    };

    // Makes the three hidden help labels with the user name status line's
    // frame, `labels` hearing when they grow, inside `host` (the form's
    // column); the text fields made later tell `fields`.
    RegistrationOptionalFields(qf::ui::View& host, UsernameRow row, qf::ui::TextFieldDelegate* fields,
                               KOTAN_AutoSizeLabelDelegate* labels);
    ~RegistrationOptionalFields();
    RegistrationOptionalFields(const RegistrationOptionalFields&) = delete;
    RegistrationOptionalFields& operator=(const RegistrationOptionalFields&) = delete;

    // Makes one group per known type of `fields` (a repeated type once),
    // placed for the laid-out heights with `H` the form's row pitch; true
    // when the user name's status line or some help text is taller than
    // laid out, so that the groups must be placed again (`place`).
    bool add(const std::vector<OptionalRegistrationField>& fields, float H, float S);
    // Places the groups again for the current heights of the user name's
    // status line and the help texts; the height beyond one row per group
    // that the optional part takes.
    float place(float H, float S);
    // Groups made.
    int count() const;
    // Shows `line` at `y` in the status line's looks, saying that the rows
    // are optional; the form re-flows it under the age.
    void showOptionalInfo(KOTAN_AutoSizeLabel& line, float y);

    // At most one box ticked; touching the ticked one clears it.
    void genderMaleClicked();
    void genderFemaleClicked();
    bool genderMale() const { return mGenderMale; }
    bool genderFemale() const { return mGenderFemale; }
    int gender() const { return mGenderMale ? kMale : mGenderFemale ? kFemale : kNoGender; }

    bool isPhoneField(const qf::ui::TextField& field) const
    {
        return m_txfPhoneNumberView && &field == m_txfPhoneNumberView.get();
    }
    // The typed texts; empty without the group.
    std::string realName() const;
    std::string phoneNumber() const;

    const std::shared_ptr<qf::ui::TextField>& m_txfRealname() const { return m_txfRealnameView; }
    const std::shared_ptr<qf::ui::TextField>& m_txfPhoneNumber() const { return m_txfPhoneNumberView; }
    const std::shared_ptr<qf::ui::Label>& m_lblRealname() const { return m_lblRealnameView; }
    const std::shared_ptr<qf::ui::Label>& m_lblPhoneNumber() const { return m_lblPhoneNumberView; }
    const std::shared_ptr<qf::ui::Label>& m_lblGender() const { return m_lblGenderView; }
    const std::shared_ptr<qf::ui::Label>& m_lblMale() const { return m_lblMaleView; }
    const std::shared_ptr<qf::ui::Label>& m_lblFemale() const { return m_lblFemaleView; }
    const std::shared_ptr<qf::ui::Button>& m_BtnGenderMale() const { return m_BtnGenderMaleView; }
    const std::shared_ptr<qf::ui::Button>& m_BtnGenderFemale() const { return m_BtnGenderFemaleView; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblRealnameInfo() const { return m_lblRealnameInfoView; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblPhoneInfo() const { return m_lblPhoneInfoView; }
    const std::shared_ptr<KOTAN_AutoSizeLabel>& m_lblGenderInfo() const { return m_lblGenderInfoView; }

private:
    std::shared_ptr<qf::ui::TextField> makeField(const qf::ui::Rect& frame);
    std::shared_ptr<qf::ui::Label> makeCaption(const qf::ui::Rect& frame, const std::string& text, bool rightAligned);
    void showHelp(KOTAN_AutoSizeLabel& label, const qf::ui::Rect& frame, const std::string& text);
    void showGender();

    qf::ui::View& mHost;
    UsernameRow mRow;
    qf::ui::TextFieldDelegate* mFieldListener;
    KOTAN_AutoSizeLabelDelegate* mLabelListener;
    bool mGenderMale = false, mGenderFemale = false;

    std::shared_ptr<qf::ui::TextField> m_txfRealnameView, m_txfPhoneNumberView;
    std::shared_ptr<qf::ui::Label> m_lblRealnameView, m_lblPhoneNumberView, m_lblGenderView, m_lblMaleView,
        m_lblFemaleView;
    std::shared_ptr<qf::ui::Button> m_BtnGenderMaleView, m_BtnGenderFemaleView;
    std::shared_ptr<KOTAN_AutoSizeLabel> m_lblRealnameInfoView, m_lblPhoneInfoView, m_lblGenderInfoView;
};

} // namespace zorb
