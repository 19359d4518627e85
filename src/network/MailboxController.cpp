// The installed mailbox controller.
#include "network/MailboxController.h"

namespace qf::app {

namespace {

// Hands out the installed controller or a neutral fallback; the pointer is not owned, so reset it
// to null before destroying that controller.
MailboxController* s_InstalledMailbox = nullptr;

} // namespace

MailboxController& MailboxController::GetInstance()
{
    static MailboxController s_Neutral;
    return s_InstalledMailbox != nullptr ? *s_InstalledMailbox : s_Neutral;
}

void MailboxController::SetInstance(MailboxController* controller)
{
    s_InstalledMailbox = controller;
}

} // namespace qf::app
