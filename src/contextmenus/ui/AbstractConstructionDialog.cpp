// AbstractConstructionDialog's construction from its layout entity.
#include "contextmenus/ui/AbstractConstructionDialog.h"

namespace qf::app {

AbstractConstructionDialog::AbstractConstructionDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

AbstractConstructionDialog::~AbstractConstructionDialog() = default;

} // namespace qf::app
