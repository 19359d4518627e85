// ZebCountDialog's construction from its layout entity.
#include "notifications/ui/ZebCountDialog.h"

#include "notifications/ui/RewardShare.h"

namespace qf::app {

ZebCountDialog::ZebCountDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ZebCountDialog::~ZebCountDialog() = default;

void ZebCountDialog::ShareFacebook(int count)
{
    RewardShare::ForZebCount(count).ShareOnFacebook();
}

void ZebCountDialog::ShareTwitter(int count)
{
    RewardShare::ForZebCount(count).ShareOnTwitter();
}

} // namespace qf::app
