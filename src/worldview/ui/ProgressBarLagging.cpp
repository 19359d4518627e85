// ProgressBarLagging's construction from its layout entity.
#include "worldview/ui/ProgressBarLagging.h"

namespace qf::app {

ProgressBarLagging::ProgressBarLagging(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ProgressBarLagging::~ProgressBarLagging() = default;

} // namespace qf::app
