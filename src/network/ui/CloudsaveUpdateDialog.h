// CloudsaveUpdateDialog: a dialog of the notification queue, from the online
// services and cloud save. So far only what layouts need of it: it is made
// from its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CloudsaveUpdateDialog : public NotificationWidget {
public:
    explicit CloudsaveUpdateDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CloudsaveUpdateDialog() override;
};

} // namespace qf::app
