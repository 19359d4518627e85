// TutorialDialog: a dialog of the notification queue, from the notifications,
// dialogs and screens. So far only what layouts need of it: it is made from
// its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TutorialDialog : public NotificationWidget {
public:
    explicit TutorialDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TutorialDialog() override;
};

} // namespace qf::app
