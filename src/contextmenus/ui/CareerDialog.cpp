// CareerDialog's construction from its layout entity.
#include "contextmenus/ui/CareerDialog.h"

namespace qf::app {

CareerDialog::CareerDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CareerDialog::~CareerDialog() = default;

// ---- context menus: the careers offered to a person ----
void CareerDialog::Setup(ZebObject* zeb)
{
    (void)zeb;
}

} // namespace qf::app
