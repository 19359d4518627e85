// DailyRewardDialog's construction from its layout entity.
#include "notifications/ui/DailyRewardDialog.h"

namespace qf::app {

DailyRewardDialog::DailyRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

DailyRewardDialog::~DailyRewardDialog() = default;

} // namespace qf::app
