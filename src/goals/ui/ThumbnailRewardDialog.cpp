// The one-reward notice filled from its pack, thumbnail, name and text.
#include "goals/ui/ThumbnailRewardDialog.h"

#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"

namespace qf::app {

// Shows one reward as a notice the player closes with a button: construction fixes the
// notification type and flags, and Setup then fills the layout's nodes and wires that button.
ThumbnailRewardDialog::ThumbnailRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, 0, kNotificationFlags)
{
}

ThumbnailRewardDialog::~ThumbnailRewardDialog() = default;

void ThumbnailRewardDialog::Setup(const CString& thumbnailPack, const CString& thumbnail, const Symbol& nameId,
                                  const Symbol& textId)
{
    AddTexturePack(thumbnailPack);
    SetStringID("NAME", nameId);
    SetStringID("TEXT", textId);
    // Looked up without creating it, so a layout that has no such node still gets its name, text
    // and button.
    if (std::shared_ptr<Thumbnail> node = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL")))
        node->SetIcon(thumbnail);
    SetMethodForButton(
        "BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
}

} // namespace qf::app
