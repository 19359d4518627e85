// GoalRewardWidget: a list entry, from the notifications, dialogs and screens.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class GoalRewardWidget : public UIListItem {
public:
    explicit GoalRewardWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~GoalRewardWidget() override;
};

} // namespace qf::app
