// GoalNotification's construction from its layout entity.
#include "notifications/ui/GoalNotification.h"

#include "goals/Goal.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "ui/StringHelper.h"

namespace qf::app {

GoalNotification::GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

GoalNotification::~GoalNotification() = default;

bool GoalNotification::OnEvent(const Event& event)
{
    if (event.m_Type == EventPointerRelease && GetTransitionState() == TRANSITION_STATE_SHOWN) {
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " closed by a tap\n";
        // May release the notice: nothing of it is touched afterwards.
        CloseNotification();
        return true;
    }
    return NotificationWidget::OnEvent(event);
}

void GoalNotification::SetTransitionState(TransitionState state)
{
    const TransitionState before = GetTransitionState();
    NotificationWidget::SetTransitionState(state);
    if (state == TRANSITION_STATE_SHOWN && before != TRANSITION_STATE_SHOWN)
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " shown\n";
    else if (state == TRANSITION_STATE_NONE && before == TRANSITION_STATE_OUT)
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " left the screen\n";
}

String GoalNotification::AssembleGoalName(const Goal& goal, int amount)
{
    String name = StringHelper::GetInstance().GetLocalizedString(goal.GetName());
    internal::Replace(FormatOptions::Default, name, 0, amount);
    return name;
}

} // namespace qf::app
