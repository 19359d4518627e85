// RewardDialog's construction from its layout entity.
#include "notifications/ui/RewardDialog.h"

namespace qf::app {

RewardDialog::RewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

RewardDialog::~RewardDialog() = default;

} // namespace qf::app
