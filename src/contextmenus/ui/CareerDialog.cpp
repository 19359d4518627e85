// CareerDialog's construction from its layout entity.
#include "contextmenus/ui/CareerDialog.h"

namespace qf::app {

CareerDialog::CareerDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CareerDialog::~CareerDialog() = default;

} // namespace qf::app
