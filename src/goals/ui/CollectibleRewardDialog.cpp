// CollectibleRewardDialog's construction from its layout entity.
#include "goals/ui/CollectibleRewardDialog.h"

namespace qf::app {

CollectibleRewardDialog::CollectibleRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CollectibleRewardDialog::~CollectibleRewardDialog() = default;

} // namespace qf::app
