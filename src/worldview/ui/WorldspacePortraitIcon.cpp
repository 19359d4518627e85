// WorldspacePortraitIcon's construction from its layout entity.
#include "worldview/ui/WorldspacePortraitIcon.h"

namespace qf::app {

WorldspacePortraitIcon::WorldspacePortraitIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    // A portrait icon is made without an identifier of its own.
    : ClickableWorldspaceWidget(Symbol(), entity)
{
}

WorldspacePortraitIcon::~WorldspacePortraitIcon() = default;

} // namespace qf::app
