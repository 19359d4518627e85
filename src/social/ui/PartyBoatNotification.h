// PartyBoatNotification: the party boat's notice in the notification queue,
// from the social networks and party boat. So far it is made from its layout
// entity with its kind, priority and flags; the party boat's screens fill in
// its set-up.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class PartyBoatNotification : public NotificationWidget {
public:
    explicit PartyBoatNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PartyBoatNotification() override;

    // Stand-in: the party boat's screens fill in what the notice shows.
    void Setup(int value);
};

} // namespace qf::app
