// CollectiblesDialog's construction from its layout entity.
#include "goals/ui/CollectiblesDialog.h"

namespace qf::app {

CollectiblesDialog::CollectiblesDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CollectiblesDialog::~CollectiblesDialog() = default;

} // namespace qf::app
