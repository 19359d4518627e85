// GoalNotification's construction from its layout entity.
#include "notifications/ui/GoalNotification.h"

#include "goals/Goal.h"
#include "qf/Format.h"
#include "ui/StringHelper.h"

namespace qf::app {

GoalNotification::GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

GoalNotification::~GoalNotification() = default;

String GoalNotification::AssembleGoalName(const Goal& goal, int amount)
{
    String name = StringHelper::GetInstance().GetLocalizedString(goal.GetName());
    internal::Replace(FormatOptions::Default, name, 0, amount);
    return name;
}

} // namespace qf::app
