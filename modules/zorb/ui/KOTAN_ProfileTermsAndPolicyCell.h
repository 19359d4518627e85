// The own profile's last row: three underlined links to the terms of use,
// the privacy policy and the about text, in the overlay's text colour.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>

namespace qf::ui {
class Button;
}

namespace zorb {

class UnderlinedLabel;

class KOTAN_ProfileTermsAndPolicyDelegate : public virtual KOTAN_CellListener {
public:
    virtual void showTermsOfUse() = 0;
    virtual void showPrivacyPolicy() = 0;
    virtual void showAbout() = 0;
};

class KOTAN_ProfileTermsAndPolicyCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileTermsAndPolicyCell"; }
    KOTAN_ProfileTermsAndPolicyCell();
    ~KOTAN_ProfileTermsAndPolicyCell() override;

    void initialize() override;
    void viewWillAppear(bool animated) override;
    void termsOfUseAction();
    void privacyPolicyAction();
    void aboutAction();

    const std::shared_ptr<UnderlinedLabel>& mTermsBtn() const { return m_TermsBtn; }
    const std::shared_ptr<UnderlinedLabel>& mPrivacyBtn() const { return m_PrivacyBtn; }
    const std::shared_ptr<UnderlinedLabel>& mAboutBtn() const { return m_AboutBtn; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    void setTexts();

    std::shared_ptr<UnderlinedLabel> m_TermsBtn;
    std::shared_ptr<UnderlinedLabel> m_PrivacyBtn;
    std::shared_ptr<UnderlinedLabel> m_AboutBtn;
    // The touch areas over the links.
    std::shared_ptr<qf::ui::Button> m_TermsTouch;
    std::shared_ptr<qf::ui::Button> m_PrivacyTouch;
    std::shared_ptr<qf::ui::Button> m_AboutTouch;
};

} // namespace zorb
