// Construction of a bar that shows a fraction as a filled part.
#include "ProgressBar.h"

namespace qf::app {

ProgressBar::ProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

ProgressBar::~ProgressBar() = default;

} // namespace qf::app
