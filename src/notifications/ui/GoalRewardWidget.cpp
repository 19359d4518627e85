// The reward entry's amount and currency clip.
#include "notifications/ui/GoalRewardWidget.h"

#include "ui/StringHelper.h"

namespace qf::app {

// Shows one reward as an amount plus a currency icon. SetReward has the amount formatted with the
// string GetRewardFormat picks, writes it to the "VALUE" node, then plays the clip GetRewardClip
// picks. Both constructors disable the entry, so it stays inert whether it is built with or
// without an identifier.
GoalRewardWidget::GoalRewardWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
    SetEnabled(false);
}

GoalRewardWidget::GoalRewardWidget(const Symbol& identifier,
                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
    SetEnabled(false);
}

GoalRewardWidget::~GoalRewardWidget() = default;

Symbol GoalRewardWidget::GetRewardClip(int type)
{
    switch (type) {
    case REWARD_TYPE_XP:
        return Symbol(XP);
    case REWARD_TYPE_ZEBCOINS:
        return Symbol(ZEBCOINS);
    case REWARD_TYPE_LIFESTYLE_POINTS:
        return Symbol(LIFEPOINTS);
    case REWARD_TYPE_CURRENCY3:
        return Symbol(CURRENCY3);
    default:
        return Symbol();
    }
}

// XP has no case of its own and shares the plain number format with unknown types: 40 XP reads
// "#40", while 250 of type 1 reads "250 ZC".
Symbol GoalRewardWidget::GetRewardFormat(int type)
{
    switch (type) {
    case REWARD_TYPE_ZEBCOINS:
        return Symbol(STRING_HUD_ZEBCOINS);
    case REWARD_TYPE_LIFESTYLE_POINTS:
        return Symbol(STRING_HUD_LIFEPOINTS);
    case REWARD_TYPE_CURRENCY3:
        return Symbol(STRING_HUD_THIRD_CURRENCY);
    default:
        return Symbol(STRING_NUMBER_FORMAT);
    }
}

void GoalRewardWidget::SetReward(int type, int amount)
{
    SetStringValue(Symbol(VALUE), StringHelper::GetInstance().IntToString(amount, GetRewardFormat(type)));
    const Symbol clip = GetRewardClip(type);
    // Types such as 4 or -1 give the empty symbol; no clip is started then, and one started by an
    // earlier call is not replaced here.
    if (!clip.IsEmpty())
        SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
}

} // namespace qf::app
