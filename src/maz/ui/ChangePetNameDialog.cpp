// ChangePetNameDialog's construction from its layout entity.
#include "maz/ui/ChangePetNameDialog.h"

namespace qf::app {

ChangePetNameDialog::ChangePetNameDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ChangePetNameDialog::~ChangePetNameDialog() = default;

} // namespace qf::app
