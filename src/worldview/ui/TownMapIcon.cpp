// TownMapIcon's construction from its layout entity.
#include "worldview/ui/TownMapIcon.h"

namespace qf::app {

TownMapIcon::TownMapIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

TownMapIcon::~TownMapIcon() = default;

} // namespace qf::app
