// TownValueRewardDialog: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far it is made from its layout
// entity and shares its reward; its set-up comes with the reward dialogs.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TownValueRewardDialog : public NotificationWidget {
public:
    explicit TownValueRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownValueRewardDialog() override;

    // The share buttons' handlers.
    void ShareFacebook(int townValue);
    void ShareTwitter(int townValue);
};

} // namespace qf::app
