// ZebCountDialog's construction from its layout entity.
#include "notifications/ui/ZebCountDialog.h"

namespace qf::app {

ZebCountDialog::ZebCountDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ZebCountDialog::~ZebCountDialog() = default;

} // namespace qf::app
