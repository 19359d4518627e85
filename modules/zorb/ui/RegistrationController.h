// The overlay's account flow (e-mail entry, registration, sign-in, account
// set-up): the account screens' issue fills it. Until then it is a view
// with a back button that leaves the overlay, and it never loads.
#pragma once

#include "viewkit/ViewController.h"

#include <string>

namespace qf::ui {
class Button;
}

namespace zorb {

// What the account flow asks of the main controller.
class RegistrationControllerDelegate {
public:
    virtual ~RegistrationControllerDelegate() = default;
    virtual int getKOTANUIMode() = 0;
    virtual void exitFromVelora() = 0;
    virtual void authenticationDone(bool newAccount) = 0;
};

class RegistrationController : public qf::ui::ViewController {
public:
    void loadView() override;
    void setDelegate(RegistrationControllerDelegate* delegate) { mDelegate = delegate; }
    RegistrationControllerDelegate* delegate() const { return mDelegate; }
    // Starts the flow for the way the overlay was entered.
    void start(const std::string& source) { (void)source; }
    bool isLoading() const { return false; }
    // The flow's own screen id; 0 while none of its screens shows.
    int getCurrentScreen() const { return 0; }
    void resumingView() {}
    void pausingView() {}
    void cancelLoading() {}
    void closeErrorViewAndCancelRegistration() {}
    // The back button: leaves the overlay.
    void backPressed();
    const std::shared_ptr<qf::ui::Button>& backButton() const { return mBackBtn; }

private:
    RegistrationControllerDelegate* mDelegate = nullptr;
    std::shared_ptr<qf::ui::Button> mBackBtn;
};

} // namespace zorb
