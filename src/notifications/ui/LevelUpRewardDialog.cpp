// LevelUpRewardDialog's construction from its layout entity.
#include "notifications/ui/LevelUpRewardDialog.h"

#include "notifications/ui/RewardShare.h"

namespace qf::app {

LevelUpRewardDialog::LevelUpRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

LevelUpRewardDialog::~LevelUpRewardDialog() = default;

void LevelUpRewardDialog::ShareFacebook(int level)
{
    m_ShareRequested = true;
    RewardShare::ForLevel(level).ShareOnFacebook();
}

void LevelUpRewardDialog::ShareTwitter(int level)
{
    // Marked even when no message can go out: the player asked to share.
    m_ShareRequested = true;
    RewardShare::ForLevel(level).ShareOnTwitter();
}

} // namespace qf::app
