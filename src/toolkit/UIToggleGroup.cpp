// Construction of a group of switches of which one is on.
#include "toolkit/UIToggleGroup.h"

namespace qf::app {

UIToggleGroup::UIToggleGroup(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

UIToggleGroup::~UIToggleGroup() = default;

} // namespace qf::app
