// ActionProgressDialog's construction from its layout entity.
#include "contextmenus/ui/ActionProgressDialog.h"

namespace qf::app {

ActionProgressDialog::ActionProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ActionProgressDialog::~ActionProgressDialog() = default;

} // namespace qf::app
