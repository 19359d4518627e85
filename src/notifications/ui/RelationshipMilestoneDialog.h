// RelationshipMilestoneDialog: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far it is made from its layout
// entity and shares its reward; its set-up comes with the reward dialogs.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;

class RelationshipMilestoneDialog : public NotificationWidget {
public:
    explicit RelationshipMilestoneDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipMilestoneDialog() override;

    // The share buttons' handlers; with either Zeb gone nothing is shared,
    // since the post names both.
    void ShareFacebook(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb);
    void ShareTwitter(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb);
};

} // namespace qf::app
