// ConstructionProgressIcon's construction from its layout entity.
#include "worldview/ui/ConstructionProgressIcon.h"

namespace qf::app {

ConstructionProgressIcon::ConstructionProgressIcon(const Symbol& identifier,
                                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

ConstructionProgressIcon::~ConstructionProgressIcon() = default;

} // namespace qf::app
