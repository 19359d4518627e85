// MAZPanelPersonality's construction from its layout entity, and its
// showing, which ends at once.
#include "maz/ui/MAZPanelPersonality.h"

#include "maz/ui/MAZLayer.h"

namespace qf::app {

MAZPanelPersonality::MAZPanelPersonality(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MAZPanelPersonality::~MAZPanelPersonality() = default;

void MAZPanelPersonality::Show(MAZLayer& layer)
{
    layer.EndPersonalityMenu();
}

} // namespace qf::app
