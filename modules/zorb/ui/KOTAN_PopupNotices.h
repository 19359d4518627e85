// The overlay's notices with one button: the registration success, the
// sign-in the player needs first, and a message beside a spinner. Their
// openers set the texts and close them again.
#pragma once

#include "zorb/ui/KOTAN_SmallPopupViewController.h"

namespace qf::ui {
// A forward declaration is enough here, because the class is held and returned only through a
// shared_ptr.
class ActivityIndicatorView;
}

namespace zorb {

// Hears that the registration notice is done with, whether by its button or by dismissPopup.
class KOTAN_PopupRegSuccessViewControllerDelegate {
public:
    virtual ~KOTAN_PopupRegSuccessViewControllerDelegate() = default;
    virtual void regSuccessPopupDismissed() {}
};

// Tells two outcomes apart: the player pressed the button, or the notice was dismissed without it.
// Both bodies are empty, so a listener overrides just what it needs.
class KOTAN_PopupRequiredSignInViewControllerDelegate {
public:
    virtual ~KOTAN_PopupRequiredSignInViewControllerDelegate() = default;
    virtual void signInButtonPressed() {}
    virtual void popupDismissed() {}
};

// Hears the close button of the spinner message; the listener has to take the popup down itself.
class KOTAN_PopupMessageDelegate {
public:
    virtual ~KOTAN_PopupMessageDelegate() = default;
    virtual void popupMessageClosePressed() {}
};

// A notice of a title, a message and one button.
class KOTAN_PopupNoticeViewController : public KOTAN_SmallPopupViewController {
public:
    // This and the two setters below ask for the view first, so they work before the notice is
    // shown.
    void setTitle(const std::string& title);
    void setMessage(const std::string& message);
    void setButton1Title(const std::string& title);
    const std::shared_ptr<qf::ui::Button>& mButton1View() const { return m_Button1View; }

protected:
    using KOTAN_SmallPopupViewController::KOTAN_SmallPopupViewController;
    void buildOutlets(const KOTAN_LayoutSource& source) override;
    // Does nothing by default; a subclass overrides it to give the button a meaning. buildOutlets
    // has already wired the press to it.
    virtual void button1Pressed() {}

    // Created in buildOutlets and null before that.
    std::shared_ptr<qf::ui::Button> m_Button1View;
};

// Sets its own message in viewDidLoad, so a different text passed to setMessage stays, since that
// call loads the view before it writes.
class KOTAN_PopupRegSuccessViewController : public KOTAN_PopupNoticeViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupRegSuccessViewController"; }
    KOTAN_PopupRegSuccessViewController() : KOTAN_PopupNoticeViewController(getNibName(), 280, 180) {}
    void viewDidLoad() override;
    void button1Pressed() override;
    // Tells the delegate and leaves the popup open; button1Pressed ends up here too.
    void dismissPopup();
    // The main controller, which outlives it.
    void setDelegate(KOTAN_PopupRegSuccessViewControllerDelegate* delegate) { m_Delegate = delegate; }

private:
    KOTAN_PopupRegSuccessViewControllerDelegate* m_Delegate = nullptr;
};

// Has no viewDidLoad of its own, so its title, message and button text all have to come from the
// opener.
class KOTAN_PopupRequiredSignInViewController : public KOTAN_PopupNoticeViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupRequiredSignInViewController"; }
    KOTAN_PopupRequiredSignInViewController() : KOTAN_PopupNoticeViewController(getNibName(), 280, 180) {}
    void button1Pressed() override;
    void dismissPopup();
    // Not owned: the delegate has to outlive the popup or be reset to null before it goes.
    void setDelegate(KOTAN_PopupRequiredSignInViewControllerDelegate* delegate) { m_Delegate = delegate; }

private:
    KOTAN_PopupRequiredSignInViewControllerDelegate* m_Delegate = nullptr;
};

class KOTAN_PopupMessageViewController : public KOTAN_SmallPopupViewController {
public:
    static const char* getNibName() { return "KOTAN_PopupMessageViewController"; }
    KOTAN_PopupMessageViewController() : KOTAN_SmallPopupViewController(getNibName(), 260, 120) {}
    // Defined in the source file, which includes the full ActivityIndicatorView.
    ~KOTAN_PopupMessageViewController() override;
    // Shows the message and starts the spinner.
    void setMessage(const std::string& message);
    void closePressed();
    // Not owned.
    void setDelegate(KOTAN_PopupMessageDelegate* delegate) { m_Delegate = delegate; }
    // Null until buildOutlets has run, as is the close button below.
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& mActivityIndicatorView() const { return m_Activity; }
    const std::shared_ptr<qf::ui::Button>& mCloseBtnView() const { return m_CloseBtnView; }

protected:
    void buildOutlets(const KOTAN_LayoutSource& source) override;

private:
    KOTAN_PopupMessageDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_Activity;
    std::shared_ptr<qf::ui::Button> m_CloseBtnView;
};

} // namespace zorb
