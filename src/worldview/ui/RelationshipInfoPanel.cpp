// RelationshipInfoPanel's construction from its layout entity.
#include "worldview/ui/RelationshipInfoPanel.h"

namespace qf::app {

RelationshipInfoPanel::RelationshipInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity)
{
}

RelationshipInfoPanel::~RelationshipInfoPanel() = default;

} // namespace qf::app
