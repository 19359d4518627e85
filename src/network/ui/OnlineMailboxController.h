// The mailbox of the running game: opening it queues the daily reward
// dialog, and once the reward is collected the default interstitial ad shows
// when it is ready. The application installs it at start-up.
#pragma once

#include "network/MailboxController.h"

namespace qf::app {

class OnlineMailboxController final : public MailboxController {
public:
    void OpenMailbox() override;
    // The "default" interstitial, when it is pre-cached and not showing.
    bool TryShowAd() override;
};

} // namespace qf::app
