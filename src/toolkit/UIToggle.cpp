// Construction of a switch with an on and an off look.
#include "toolkit/UIToggle.h"

namespace qf::app {

UIToggle::UIToggle(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

UIToggle::~UIToggle() = default;

} // namespace qf::app
