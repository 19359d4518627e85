// The go-to-work button: its icons and look, and the trip to work it asks
// to confirm.
#include "contextmenus/ui/CareerGoToWorkButton.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "savegame/Career.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"

namespace qf::app {
namespace {

// Looked up anew on each use and never stored, since the scene can go away while a button lives.
// The result is null without an engine or a scene, and callers check for it.
ISceneGame* GoToWorkScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

// Sends the Zeb of that id to work, while the scene still has it.
void SendToWork(const Symbol& zebId)
{
    // Needs only the id and no button, so a message box can call it after the button is gone. An
    // empty id is never looked up.
    ISceneGame* scene = GoToWorkScene();
    IZebObject* zeb = scene != nullptr && zebId != Symbol() ? scene->GetZeb(zebId) : nullptr;
    if (zeb != nullptr)
        scene->GotoWork(zeb->ToZebObject());
}

} // namespace

CareerGoToWorkButton::CareerGoToWorkButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CareerGoToWorkButton::~CareerGoToWorkButton() = default;

bool CareerGoToWorkButton::OnEvent(const Event& event)
{
    // The cast relies on events of this type being RefreshEvent objects.
    if (event.m_Type == EventRefresh)
        Refresh(static_cast<const RefreshEvent&>(event));
    return UIButton::OnEvent(event);
}

void CareerGoToWorkButton::SetZeb(IZebObject* zeb)
{
    // A null Zeb or one without a record leaves the id empty. Refresh then returns early, so the
    // icons keep their last look.
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    m_ZebID = record != nullptr ? record->GetID() : Symbol();
    Refresh(RefreshEvent(0));
}

IZebObject* CareerGoToWorkButton::GetZeb() const
{
    ISceneGame* scene = GoToWorkScene();
    return (scene != nullptr && m_ZebID != Symbol()) ? scene->GetZeb(m_ZebID) : nullptr;
}

void CareerGoToWorkButton::Refresh(const RefreshEvent&)
{
    const IZebObject* zeb = GetZeb();
    if (zeb == nullptr)
        return;
    const bool adult = zeb->IsAdult();
    const bool competing = zeb->IsCompeting();
    // Exactly one group of icons is shown. Competing wins over age: a competing adult gets only
    // the compete icon.
    for (const char* icon : { "ICON_WORK_IDLE", "ICON_WORK_ACTIVE", "ICON_WORK_ATTENTION" })
        SetNodeVisibility(icon, adult && !competing);
    for (const char* icon : { "ICON_SCHOOL_IDLE", "ICON_SCHOOL_ACTIVE", "ICON_SCHOOL_ATTENTION" })
        SetNodeVisibility(icon, !adult && !competing);
    SetNodeVisibility("ICON_COMPETE_ACTIVE", competing);
    // Checked before CanGotoWork, so a Zeb already at work shows as active. The button stays
    // enabled because a tap then opens the progress panel.
    if (zeb->IsWorking() || competing) {
        SetStateAnimation(ButtonStateIdle, Symbol("ACTIVE").GetSymbol());
        SetEnabled(true);
    } else if (zeb->CanGotoWork()) {
        SetStateAnimation(ButtonStateIdle, Symbol("ATTENTION").GetSymbol());
        SetEnabled(true);
    } else {
        // Here the clip goes to the disabled state, the one a button that is not enabled shows.
        SetStateAnimation(ButtonStateDisabled, Symbol("DISABLED").GetSymbol());
        SetEnabled(false);
    }
}

void CareerGoToWorkButton::OnClick()
{
    UIButton::OnClick();
    IZebObject* zeb = GetZeb();
    if (zeb == nullptr)
        return;
    const ZebRecord* record = zeb->GetZebRecord();
    // Without an active action there is no progress to show, and the click goes on to the checks
    // below.
    if ((zeb->IsWorking() || zeb->IsCompeting()) && record != nullptr && record->HasActiveAction()) {
        zeb->DisplayActionProgressPanel();
        return;
    }
    ISceneGame* scene = GoToWorkScene();
    if (scene == nullptr || !scene->CheckGoToWorkConditions(zeb->ToZebObject()))
        return;
    const Career* career = record != nullptr ? record->GetCareer() : nullptr;
    const StringHelper& strings = StringHelper::GetInstance();
    // Without a career the box still opens, with an empty text and title.
    const String text = career != nullptr
                            ? Format(strings.GetLocalizedString(career->GetSendToWorkConfirmation()), record->GetName())
                            : String();
    // A local copy, because capturing the member would capture the button itself.
    const Symbol zebId = m_ZebID;
    // The box outlives the button: it finds the button's Zeb again by id.
    MessageBox::CreateConfirmation(
        career != nullptr ? career->GetGenericTitle() : Symbol(), text,
        [zebId](const UIButton*, uint32_t) { SendToWork(zebId); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void CareerGoToWorkButton::GoToWork()
{
    // Goes directly to the scene, without the confirmation or the CheckGoToWorkConditions test
    // that OnClick makes.
    SendToWork(m_ZebID);
}

} // namespace qf::app
