// The mailbox as the world's letterbox and the daily reward dialog reach it:
// the online screens install the controller that opens the daily reward and
// shows an ad once it is collected; until then opening it shows nothing.
// Tests install a fake.
#pragma once

namespace qf::app {

class MailboxController {
public:
    virtual ~MailboxController() = default;

    // Opens the mailbox screen.
    virtual void OpenMailbox() {}
    // A stage of the mailbox's collection is done (0: the daily reward was
    // paid, after which an ad may show).
    virtual void MailboxStageComplete(int stage)
    {
        if (stage == 0)
            TryShowAd();
    }
    // Shows the ready interstitial ad; false when none showed.
    virtual bool TryShowAd() { return false; }

    // The installed controller, or one that does nothing.
    static MailboxController& GetInstance();
    // Installs the controller (null puts back the one that does nothing); not
    // owned.
    static void SetInstance(MailboxController* controller);
};

} // namespace qf::app
