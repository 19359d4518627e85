// ConstructionDialog's construction from its layout entity.
#include "contextmenus/ui/ConstructionDialog.h"

namespace qf::app {

ConstructionDialog::ConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AbstractConstructionDialog(entity)
{
}

ConstructionDialog::~ConstructionDialog() = default;

} // namespace qf::app
