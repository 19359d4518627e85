// CareerDialog: a dialog of the notification queue, from the context menus,
// careers and lot dialogs. So far only what layouts need of it: it is made
// from its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebObject;

class CareerDialog : public NotificationWidget {
public:
    explicit CareerDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerDialog() override;

    // ---- context menus: the careers offered to a person ----
    // Fills the dialog with the careers open to the person. Until the
    // career choice is built it offers none, so no caller queues it.
    void Setup(ZebObject* zeb);
    // Whether the dialog offers any career.
    bool HasCareers() const { return false; }
};

} // namespace qf::app
