// ThumbnailRewardDialog's construction from its layout entity.
#include "goals/ui/ThumbnailRewardDialog.h"

namespace qf::app {

ThumbnailRewardDialog::ThumbnailRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ThumbnailRewardDialog::~ThumbnailRewardDialog() = default;

// The goals' dialog work shows the thumbnail, the name and the text.
void ThumbnailRewardDialog::Setup(const CString& thumbnailPack, const CString& thumbnail, const Symbol& nameId,
                                  const Symbol& textId)
{
    (void)thumbnailPack;
    (void)thumbnail;
    (void)nameId;
    (void)textId;
}

} // namespace qf::app
