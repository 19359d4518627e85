// LevelUpRewardDialog's construction from its layout entity.
#include "notifications/ui/LevelUpRewardDialog.h"

namespace qf::app {

LevelUpRewardDialog::LevelUpRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

LevelUpRewardDialog::~LevelUpRewardDialog() = default;

} // namespace qf::app
