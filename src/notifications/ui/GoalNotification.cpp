// GoalNotification's construction from its layout entity.
#include "notifications/ui/GoalNotification.h"

#include "goals/Goal.h"
#include "notifications/ui/GoalRewardWidget.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <algorithm>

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

std::shared_ptr<UIList> GoalNotification::CreateRewardList(const CString& scrollArea)
{
    const auto scroll = GetCastNodeNoCreate<Scrollable>(scrollArea);
    if (!scroll)
        return nullptr;
    auto list = std::make_shared<UIList>(Symbol());
    list->SetPackFunction(&GoalNotification::SpaceItemsHorizontally);
    scroll->SetScrolledNode(list);
    return list;
}

void GoalNotification::AddRewardItem(const std::shared_ptr<UIList>& list, int amount, int type)
{
    if (!list || amount <= 0)
        return;
    const Symbol identifier = list->CreateUniqueIDForItem(Symbol(REWARD));
    const auto item =
        UILayoutFactory::CreateLayoutOfType<GoalRewardWidget>(identifier, CString("hud_goals_rewards_group"));
    if (!item)
        return;
    item->SetReward(type, amount);
    list->AddListItem(item);
}

void GoalNotification::SpaceItemsHorizontally(UIList& list, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    const float left = list.GetLeft();
    const float top = list.GetTop();
    const float right = list.GetRight();
    const float bottom = list.GetBottom();
    float entries = 0.0f;
    for (const scene2d_new::NodePtr& child : list.GetChildren())
        entries += child->GetRight() - child->GetLeft();
    if (entries > right - left) {
        UIList::PackHorizontally(list, width, height, UIList::PackCentre);
        return;
    }
    width = right - left;
    height = bottom - top;
    const float gap = (width - entries) / float(list.GetChildren().size() + 1);
    float x = std::min(left, right) + gap;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        const float childWidth = child->GetRight() - child->GetLeft();
        child->SetBox(x, std::min(top, bottom), childWidth, height, true);
        x += childWidth + gap;
    }
}

} // namespace qf::app
