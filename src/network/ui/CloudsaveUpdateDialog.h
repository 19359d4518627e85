// CloudsaveUpdateDialog: the news that the cloud save changed, a dialog of
// the notification queue, from the online services and cloud save. So far
// it is made from its layout entity with its kind, priority and flags; the
// cloud-save screens fill in what it shows.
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

    // Stand-in: the cloud-save screens fill in what the dialog shows.
    void Setup();
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallCloudsaveUpdateDialogBuilder();

} // namespace qf::app
