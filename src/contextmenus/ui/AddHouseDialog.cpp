// AddHouseDialog's construction from its layout entity.
#include "contextmenus/ui/AddHouseDialog.h"

namespace qf::app {

AddHouseDialog::AddHouseDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

AddHouseDialog::~AddHouseDialog() = default;

} // namespace qf::app
