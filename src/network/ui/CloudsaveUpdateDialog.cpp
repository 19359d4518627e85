// CloudsaveUpdateDialog's construction from its layout entity.
#include "network/ui/CloudsaveUpdateDialog.h"

namespace qf::app {

CloudsaveUpdateDialog::CloudsaveUpdateDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CloudsaveUpdateDialog::~CloudsaveUpdateDialog() = default;

} // namespace qf::app
