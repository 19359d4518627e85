// Construction of a widget that shows a small picture of an item or a person.
#include "toolkit/Thumbnail.h"

namespace qf::app {

Thumbnail::Thumbnail(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

Thumbnail::~Thumbnail() = default;

} // namespace qf::app
