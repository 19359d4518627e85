// ThumbnailRewardDialog: a dialog of the notification queue, from the goals,
// live events and hobbies. So far only what layouts need of it: it is made
// from its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ThumbnailRewardDialog : public NotificationWidget {
public:
    explicit ThumbnailRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ThumbnailRewardDialog() override;

    // ---- money, experience and rewards ----
    // Fills the dialog: the thumbnail of the pack, the reward's name and
    // the text. The goals' dialog work shows them; until then it keeps
    // nothing.
    virtual void Setup(const CString& thumbnailPack, const CString& thumbnail, const Symbol& nameId,
                       const Symbol& textId);
    // ---- end money, experience and rewards ----
};

} // namespace qf::app
