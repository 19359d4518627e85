// AnimatingNumberPanel's construction from its layout entity.
#include "worldview/ui/AnimatingNumberPanel.h"

namespace qf::app {

AnimatingNumberPanel::AnimatingNumberPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

AnimatingNumberPanel::~AnimatingNumberPanel() = default;

} // namespace qf::app
