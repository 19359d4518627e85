// GoalRewardWidget's construction from its layout entity.
#include "notifications/ui/GoalRewardWidget.h"

namespace qf::app {

GoalRewardWidget::GoalRewardWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

GoalRewardWidget::~GoalRewardWidget() = default;

} // namespace qf::app
