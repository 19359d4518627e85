// TownProgressDialog's construction from its layout entity.
#include "contextmenus/ui/TownProgressDialog.h"

namespace qf::app {

TownProgressDialog::TownProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

TownProgressDialog::~TownProgressDialog() = default;

} // namespace qf::app
