// HouseOptionsDialog's construction from its layout entity.
#include "contextmenus/ui/HouseOptionsDialog.h"

namespace qf::app {

HouseOptionsDialog::HouseOptionsDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

HouseOptionsDialog::~HouseOptionsDialog() = default;

} // namespace qf::app
