// TimePanel's construction from its layout entity.
#include "worldview/ui/TimePanel.h"

namespace qf::app {

TimePanel::TimePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : TextBox(entity)
{
}

TimePanel::~TimePanel() = default;

} // namespace qf::app
