// BuildModeCategoryTabScrollable's construction from its layout entity.
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"

namespace qf::app {

BuildModeCategoryTabScrollable::BuildModeCategoryTabScrollable(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : Scrollable(entity)
{
}

BuildModeCategoryTabScrollable::~BuildModeCategoryTabScrollable() = default;

} // namespace qf::app
