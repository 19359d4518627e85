// MAZPanelDNA's construction from its layout entity.
#include "maz/ui/MAZPanelDNA.h"

namespace qf::app {

MAZPanelDNA::MAZPanelDNA(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZPanel(entity)
{
}

MAZPanelDNA::~MAZPanelDNA() = default;

} // namespace qf::app
