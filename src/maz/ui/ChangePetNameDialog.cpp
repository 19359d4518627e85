// ChangePetNameDialog's construction from its layout entity, and its builder
// for the director.
#include "maz/ui/ChangePetNameDialog.h"

#include "notifications/ui/NotificationDirector.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

ChangePetNameDialog::ChangePetNameDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_PET_NAME, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
}

ChangePetNameDialog::~ChangePetNameDialog() = default;

void ChangePetNameDialog::Setup(ZebRecord* record)
{
    (void)record;
}

namespace {

std::shared_ptr<NotificationWidget> BuildChangePetNameDialog(ZebRecord* record)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ChangePetNameDialog>(CString(ChangePetNameDialog::kLayout));
    if (dialog)
        dialog->Setup(record);
    return dialog;
}

} // namespace

void InstallChangePetNameDialogBuilder()
{
    NotificationDirector::InstallChangePetNameDialogBuilder(&BuildChangePetNameDialog);
}

} // namespace qf::app
