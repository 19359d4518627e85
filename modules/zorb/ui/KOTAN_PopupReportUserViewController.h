// The form that reports a user: its title names the user, a comment field
// (emptied each time it shows) moves the popup up once while the keyboard
// is up, except on a tablet; Report sends the comment and closes.
#pragma once

#include "zorb/ui/KOTAN_SmallPopupViewController.h"

#include "viewkit/TextField.h"

namespace zorb {

class KOTAN_PopupReportUserViewControllerDelegate {
public:
    virtual ~KOTAN_PopupReportUserViewControllerDelegate() = default;
    virtual void reportUserWithMessage(const std::string&) {}
};

class KOTAN_PopupReportUserViewController : public KOTAN_SmallPopupViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupReportUserViewController"; }
    static constexpr float kKeyboardLift = 120.0f;
    KOTAN_PopupReportUserViewController() : KOTAN_SmallPopupViewController(getNibName(), 280, 240) {}
    ~KOTAN_PopupReportUserViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setUserName(const std::string& name);
    void reportPressed();
    void cancelPressed();
    void hideKeyboard();
    void keyboardWillShow();
    void keyboardWillHide();
    bool getMMovedUp() const { return mMovedUp; }
    void setDelegate(std::shared_ptr<KOTAN_PopupReportUserViewControllerDelegate> delegate)
    {
        m_Delegate = std::move(delegate);
    }

    const std::shared_ptr<qf::ui::Button>& mReportView() const { return m_ReportView; }
    const std::shared_ptr<qf::ui::Button>& mCancelView() const { return m_CancelView; }
    const std::shared_ptr<qf::ui::Button>& mCloseView() const { return m_CloseView; }
    const std::shared_ptr<qf::ui::TextField>& mReportText() const { return m_ReportText; }

protected:
    void buildOutlets(const KOTAN_LayoutSource& source) override;

private:
    void stopObservingKeyboard();
    void moveBy(float dy);

    std::shared_ptr<KOTAN_PopupReportUserViewControllerDelegate> m_Delegate;
    std::shared_ptr<qf::ui::Button> m_ReportView;
    std::shared_ptr<qf::ui::Button> m_CancelView;
    std::shared_ptr<qf::ui::Button> m_CloseView;
    std::shared_ptr<qf::ui::TextField> m_ReportText;
    qf::ui::Keyboard::Token m_KeyboardToken = 0;
    bool mMovedUp = false;
};

} // namespace zorb
