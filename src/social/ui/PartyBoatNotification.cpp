// PartyBoatNotification's kind, priority and flags: over the application's
// layer, full screen, with the HUD hidden.
#include "social/ui/PartyBoatNotification.h"

namespace qf::app {

PartyBoatNotification::PartyBoatNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PARTY_BOAT, NOTIFICATION_PRIORITY_NORMAL,
                         NOTIFICATION_FLAG_APP_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD)
{
}

PartyBoatNotification::~PartyBoatNotification() = default;

void PartyBoatNotification::Setup(int value)
{
    (void)value;
}

} // namespace qf::app
