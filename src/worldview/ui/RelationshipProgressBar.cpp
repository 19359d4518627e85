// RelationshipProgressBar's construction from its layout entity.
#include "worldview/ui/RelationshipProgressBar.h"

namespace qf::app {

RelationshipProgressBar::RelationshipProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ProgressBar(entity)
{
}

RelationshipProgressBar::~RelationshipProgressBar() = default;

} // namespace qf::app
