// One entry of a goal's reward list: an amount with the icon of its currency,
// which the entry's clip of that currency chooses. An entry never reacts to
// taps.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class GoalRewardWidget : public UIListItem {
public:
    enum RewardType : int {
        REWARD_TYPE_XP = 0,
        REWARD_TYPE_ZEBCOINS = 1,
        REWARD_TYPE_LIFESTYLE_POINTS = 2,
        REWARD_TYPE_CURRENCY3 = 3,
    };

    explicit GoalRewardWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    GoalRewardWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~GoalRewardWidget() override;

    // "VALUE" shows the amount in the currency's format and the currency's
    // clip plays; a type of no currency shows the plain number and plays
    // nothing.
    void SetReward(int type, int amount);

    // The clip and the number format of a reward type (the empty clip for a
    // type of no currency).
    static Symbol GetRewardClip(int type);
    static Symbol GetRewardFormat(int type);
};

} // namespace qf::app
