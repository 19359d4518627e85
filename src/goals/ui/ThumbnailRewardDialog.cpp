// ThumbnailRewardDialog's construction from its layout entity.
#include "goals/ui/ThumbnailRewardDialog.h"

namespace qf::app {

ThumbnailRewardDialog::ThumbnailRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ThumbnailRewardDialog::~ThumbnailRewardDialog() = default;

} // namespace qf::app
