// The character-creation panel's construction.
#include "toolkit/MAZPanel.h"

namespace qf::app {

MAZPanel::MAZPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MAZPanel::~MAZPanel() = default;

} // namespace qf::app
