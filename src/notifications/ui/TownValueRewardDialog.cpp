// TownValueRewardDialog's construction from its layout entity.
#include "notifications/ui/TownValueRewardDialog.h"

#include "notifications/ui/RewardShare.h"

namespace qf::app {

TownValueRewardDialog::TownValueRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

TownValueRewardDialog::~TownValueRewardDialog() = default;

void TownValueRewardDialog::ShareFacebook(int townValue)
{
    RewardShare::ForTownValue(townValue).ShareOnFacebook();
}

void TownValueRewardDialog::ShareTwitter(int townValue)
{
    RewardShare::ForTownValue(townValue).ShareOnTwitter();
}

} // namespace qf::app
