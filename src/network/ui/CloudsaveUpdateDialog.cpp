// CloudsaveUpdateDialog's construction from its layout entity, and its
// builder for the director.
#include "network/ui/CloudsaveUpdateDialog.h"

#include "notifications/ui/NotificationDirector.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

// Builds a low-priority notification whose continue button closes it, and reports its dismissal to
// the current save's cloud state once it is removed. The builder installed with the director
// creates it from its layout and calls Setup before handing it over, since the constructor doesn't
// wire the button.
CloudsaveUpdateDialog::CloudsaveUpdateDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CLOUDSAVE_UPDATE, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_HIDE_HUD)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_DAILYREWARD), false);
}

CloudsaveUpdateDialog::~CloudsaveUpdateDialog() = default;

void CloudsaveUpdateDialog::Setup()
{
    SetMethodForButton(
        "BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
}

// Reporting here instead of in the button's handler ties the dismissal to the removal itself,
// whatever caused it. Without a current save there is nothing to tell.
void CloudsaveUpdateDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetCloud().CloudsaveUpdateDialogDismissed();
}

namespace {

std::shared_ptr<NotificationWidget> BuildCloudsaveUpdateDialog()
{
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<CloudsaveUpdateDialog>(CString(CloudsaveUpdateDialog::kLayout));
    // When no dialog could be created, the null pointer goes back to the caller.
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
