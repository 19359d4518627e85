// CloudsaveUpdateDialog: the one-time notice about the cloud save, a dialog
// of the notification queue. Dismissing it clears the save's flag for good,
// so it never comes back, also after a restart.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CloudsaveUpdateDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_event_cloudsave_update";

    explicit CloudsaveUpdateDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CloudsaveUpdateDialog() override;

    // "BTN_CONTINUE" closes the notice.
    void Setup();
    // The base's removal, then the save's flag cleared.
    void OnNotificationRemoved() override;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallCloudsaveUpdateDialogBuilder();

} // namespace qf::app
