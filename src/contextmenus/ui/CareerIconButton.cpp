// CareerIconButton's construction from its layout entity.
#include "contextmenus/ui/CareerIconButton.h"

namespace qf::app {

CareerIconButton::CareerIconButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CareerIconButton::~CareerIconButton() = default;

} // namespace qf::app
