// CloudsaveUpdateDialog's construction from its layout entity, and its
// builder for the director.
#include "network/ui/CloudsaveUpdateDialog.h"

#include "notifications/ui/NotificationDirector.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

CloudsaveUpdateDialog::CloudsaveUpdateDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CLOUDSAVE_UPDATE, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_HIDE_HUD)
{
}

CloudsaveUpdateDialog::~CloudsaveUpdateDialog() = default;

void CloudsaveUpdateDialog::Setup() {}

namespace {

std::shared_ptr<NotificationWidget> BuildCloudsaveUpdateDialog()
{
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<CloudsaveUpdateDialog>(CString(CloudsaveUpdateDialog::kLayout));
    if (dialog)
        dialog->Setup();
    return dialog;
}

} // namespace

void InstallCloudsaveUpdateDialogBuilder()
{
    NotificationDirector::InstallCloudsaveUpdateDialogBuilder(&BuildCloudsaveUpdateDialog);
}

} // namespace qf::app
