// RelationshipMilestoneDialog's construction from its layout entity.
#include "notifications/ui/RelationshipMilestoneDialog.h"

namespace qf::app {

RelationshipMilestoneDialog::RelationshipMilestoneDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

RelationshipMilestoneDialog::~RelationshipMilestoneDialog() = default;

} // namespace qf::app
