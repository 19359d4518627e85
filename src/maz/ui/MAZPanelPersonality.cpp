// MAZPanelPersonality's construction from its layout entity.
#include "maz/ui/MAZPanelPersonality.h"

namespace qf::app {

MAZPanelPersonality::MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MAZPanelPersonality::~MAZPanelPersonality() = default;

} // namespace qf::app
