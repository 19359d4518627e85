// CareerGoToWorkButton's construction from its layout entity.
#include "contextmenus/ui/CareerGoToWorkButton.h"

namespace qf::app {

CareerGoToWorkButton::CareerGoToWorkButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CareerGoToWorkButton::~CareerGoToWorkButton() = default;

} // namespace qf::app
