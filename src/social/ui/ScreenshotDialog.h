// ScreenshotDialog: a dialog of the notification queue, from the social
// networks and sharing. So far it is made from its layout entity with its
// kind, priority and flags; the photo screens fill in its set-up.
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

    // Stand-in: the photo screens fill in what the dialog shows.
    void Setup();
};

} // namespace qf::app
