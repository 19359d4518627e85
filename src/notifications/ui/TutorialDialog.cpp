// The tutorial step's dialog: its delay in the queue, its continue button and
// the Zeb-tracker step's row.
#include "notifications/ui/TutorialDialog.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "people/IZebObject.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDZebTrackerItem.h"

namespace qf::app {

// Binds the continue button while the layout is being built, then holds the dialog back in the
// queue by a countdown. Setup stores the delay, OnUpdateInQueue wears it down and ReadyToSpawn
// reports when it is used up; with no call to Setup the delay is 0 and the dialog is ready at
// once. Setup must follow the building of the layout, because the tracker row is looked up among
// nodes that already exist.
TutorialDialog::TutorialDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_TUTORIAL, NOTIFICATION_PRIORITY_HIGH, kFlags)
{
    AddTexturePack(CString(kTexturePack));
}

TutorialDialog::~TutorialDialog() = default;

void TutorialDialog::AppendChild(const NodePtr& child)
{
    // The null test comes first because the identifier is read through the pointer; a child with
    // the right name that is no UIButton is left unbound.
    if (child && child->GetIdentifier() == Symbol(BTN_CONTINUE).GetSymbol())
        if (const auto button = std::dynamic_pointer_cast<UIButton>(child))
            SetMethodForButton(
                button, [this](const UIButton*, uint32_t) { CloseNotification(); },
                Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    // The child goes on to the base class whether or not it was bound, or it would be missing from
    // the dialog.
    NotificationWidget::AppendChild(child);
}

void TutorialDialog::Setup(const Symbol& dialogID, int32_t delayMilliseconds)
{
    m_Delay = delayMilliseconds;
    if (dialogID == Symbol(TUTE_DIALOG_ZEBTRACKER))
        SetupZebTracker();
}

void TutorialDialog::SetupZebTracker()
{
    const auto tracker = GetCastNodeNoCreate<HUDZebTrackerItem>(CString("ZEBTRACKER"));
    if (!tracker)
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    const IZebObject* player = scene ? scene->GetPlayerZeb() : nullptr;
    const ZebRecord* playerRecord = player ? player->GetZebRecord() : nullptr;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Each link from the engine to the record may be null, and then the row stays as the layout
    // made it.
    if (playerRecord == nullptr || save == nullptr)
        return;
    // The tracker gets the save's shared record, found by ID, not the raw pointer held by the
    // player object.
    if (const SaveGame::ZebRecordPointer record = save->GetZebRecord(playerRecord->GetID()))
        tracker->Setup(record, ButtonMethod());
}

void TutorialDialog::OnUpdateInQueue(int32_t milliseconds)
{
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    if (director != nullptr && director->IsDisplayingNotification())
        return;
    // The last step may overshoot: 100 left less 250 gives -150, which ReadyToSpawn accepts
    // because it tests for 0 or less.
    if (m_Delay > 0)
        m_Delay -= milliseconds;
}

bool TutorialDialog::ReadyToSpawn()
{
    return m_Delay <= 0;
}

} // namespace qf::app
