// TownValueRewardDialog's construction from its layout entity.
#include "notifications/ui/TownValueRewardDialog.h"

namespace qf::app {

TownValueRewardDialog::TownValueRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

TownValueRewardDialog::~TownValueRewardDialog() = default;

} // namespace qf::app
