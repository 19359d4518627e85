// The base of the construction dialog. So far only what layouts need of it: it
// is made from its layout entity; the context menus, careers and lot dialogs
// fill it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class AbstractConstructionDialog : public NotificationWidget {
public:
    explicit AbstractConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AbstractConstructionDialog() override;
};

} // namespace qf::app
