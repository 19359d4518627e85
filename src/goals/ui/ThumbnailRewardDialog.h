// A notice of one reward with its name, a text and a thumbnail: the treasure
// a pet or ghost brings.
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
    static constexpr NotificationType kNotificationType = 33;
    static constexpr uint16_t kNotificationFlags = 0x168;

    explicit ThumbnailRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ThumbnailRewardDialog() override;

    // Holds the pack, writes "NAME" and "TEXT", shows the thumbnail in
    // "THUMBNAIL" when there is one, and lets "BTN_CONTINUE" close it.
    virtual void Setup(const CString& thumbnailPack, const CString& thumbnail, const Symbol& nameId,
                       const Symbol& textId);
    // Runs no removal action.
    void OnNotificationRemoved() override {}
};

} // namespace qf::app
