// ScreenshotDialog: a dialog of the notification queue, from the social
// networks and sharing. So far only what layouts need of it: it is made from
// its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ScreenshotDialog : public NotificationWidget {
public:
    explicit ScreenshotDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ScreenshotDialog() override;
};

} // namespace qf::app
