// ZebCountDialog: how many Zebs live in the town against how many the
// player's level allows, and when the next one comes, with sharing.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebCountDialog : public NotificationWidget {
public:
    explicit ZebCountDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebCountDialog() override;

    // "count / allowed", or the count alone when it is over what the level
    // allows; the next Zeb's level and the buttons.
    void Setup(int32_t count);

    // The share buttons' handlers.
    void ShareFacebook(int count);
    void ShareTwitter(int count);
};

} // namespace qf::app
