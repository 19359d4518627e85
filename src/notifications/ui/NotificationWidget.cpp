// NotificationWidget's construction from its layout entity.
#include "notifications/ui/NotificationWidget.h"

namespace qf::app {

NotificationWidget::NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

NotificationWidget::~NotificationWidget() = default;

} // namespace qf::app
