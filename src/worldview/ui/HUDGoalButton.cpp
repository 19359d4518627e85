// HUDGoalButton's construction from its layout entity.
#include "worldview/ui/HUDGoalButton.h"

namespace qf::app {

HUDGoalButton::HUDGoalButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

HUDGoalButton::~HUDGoalButton() = default;

} // namespace qf::app
