// The Zeb-count dialog's set-up and shares.
#include "notifications/ui/ZebCountDialog.h"

#include "definitions/BuildableLotData.h"
#include "notifications/ui/NextZebUnlockLevel.h"
#include "notifications/ui/RewardShare.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"

namespace qf::app {

// Fills the layout with the town's Zeb count, the level's allowance and the text about the next
// unlock, and offers to share the count. Setup reads the save and the lot data once, so the texts
// don't follow later changes. The count is not stored in the dialog: the share handlers carry it
// themselves.
ZebCountDialog::ZebCountDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_ZEB_COUNT, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_APP_LAYER | NOTIFICATION_FLAG_FULLSCREEN |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
    AddTexturePack(CString("/published/texturepacks_ui/events_special.m3g"));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_TOWNVALUE), false);
}

ZebCountDialog::~ZebCountDialog() = default;

void ZebCountDialog::Setup(int32_t count)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    // Without a save or lot data the allowance is 0, so a positive count then stands alone.
    const int allowed = save && lots ? lots->GetTotalZebsUnlockedAtLevel(save->GetMetascoreLevel()) : 0;
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    // With 7 allowed, a count of 5 gives "5 / 7" and 7 gives "7 / 7", while 8 gives just "8".
    SetStringValue("TEXT_TOWNVALUE",
                   count > allowed ? Format(String(L"{0}"), count) : Format(String(L"{0} / {1}"), count, allowed));
    SetStringValue("TEXT_NEXT_ZEB", GetNextZebUnlockLevelString());
    // The count is captured by value, so what is shared is the number this call displayed.
    SetMethodForButton("BTN_SHARE_FACEBOOK", [this, count](const UIButton*, uint32_t) { ShareFacebook(count); },
                       Symbol());
    SetMethodForButton("BTN_SHARE_TWITTER", [this, count](const UIButton*, uint32_t) { ShareTwitter(count); },
                       Symbol());
}

void ZebCountDialog::ShareFacebook(int count)
{
    RewardShare::ForZebCount(count).ShareOnFacebook();
}

void ZebCountDialog::ShareTwitter(int count)
{
    RewardShare::ForZebCount(count).ShareOnTwitter();
}

} // namespace qf::app
