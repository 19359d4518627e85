// The mailbox screen as the world's letterbox opens it: the online services'
// screen, where the waiting daily reward is collected, fills it in; until
// then opening it shows nothing. The screen installs its controller; tests
// install a fake.
#pragma once

namespace qf::app {

class MailboxController {
public:
    virtual ~MailboxController() = default;

    // Opens the mailbox screen.
    virtual void OpenMailbox() {}
    // A stage of the mailbox's collection is done (0: the daily reward was
    // paid).
    virtual void MailboxStageComplete(int stage) { (void)stage; }

    // The installed controller, or one that does nothing.
    static MailboxController& GetInstance();
    // Installs the controller (null puts back the one that does nothing); not
    // owned.
    static void SetInstance(MailboxController* controller);
};

} // namespace qf::app
