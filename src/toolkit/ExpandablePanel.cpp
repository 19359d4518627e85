// Construction of a panel that opens and closes.
#include "toolkit/ExpandablePanel.h"

namespace qf::app {

ExpandablePanel::ExpandablePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

ExpandablePanel::~ExpandablePanel() = default;

} // namespace qf::app
