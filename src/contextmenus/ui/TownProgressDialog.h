// TownProgressDialog: a dialog of the notification queue, from the context
// menus, careers and lot dialogs. So far only what layouts need of it: it is
// made from its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TownProgressDialog : public NotificationWidget {
public:
    explicit TownProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownProgressDialog() override;
};

} // namespace qf::app
