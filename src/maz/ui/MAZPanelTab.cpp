// MAZPanelTab's construction from its layout entity.
#include "maz/ui/MAZPanelTab.h"

namespace qf::app {

MAZPanelTab::MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

MAZPanelTab::~MAZPanelTab() = default;

} // namespace qf::app
