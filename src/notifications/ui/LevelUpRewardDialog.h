// LevelUpRewardDialog: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far it is made from its layout
// entity and shares its reward; its set-up comes with the reward dialogs.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class LevelUpRewardDialog : public NotificationWidget {
public:
    explicit LevelUpRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LevelUpRewardDialog() override;

    // The share buttons' handlers; both mark that a share was asked for
    // since the dialog was last displayed.
    void ShareFacebook(int level);
    void ShareTwitter(int level);
    bool IsShareRequested() const { return m_ShareRequested; }

private:
    bool m_ShareRequested = false;
};

} // namespace qf::app
