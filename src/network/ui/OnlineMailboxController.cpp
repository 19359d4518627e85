// The mailbox's daily reward and its ad.
#include "network/ui/OnlineMailboxController.h"

#include "burstly/IBurstlyView.h"
#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"

namespace qf::app {

void OnlineMailboxController::OpenMailbox()
{
    IGameApplication* application = GetApplication();
    // A missing application and an application without a director both give null here, and opening
    // the mailbox then queues nothing.
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->AddDailyRewardDialog();
}

bool OnlineMailboxController::TryShowAd()
{
    IGameApplication* application = GetApplication();
    const std::shared_ptr<burstly::IBurstlyView> ad =
        application ? application->GetDefaultBurstlyInterstitial() : nullptr;
    // The order matters: a null ad ends the test before its state is asked.
    if (!ad || !ad->IsPrecached() || ad->IsVisible())
        return false;
    ad->Show();
    return true;
}

} // namespace qf::app
