// The Zeb tracker's row: its buttons, the rules for whistling a Zeb over or
// sending it home, and the action's progress.
#include "worldview/ui/HUDZebTrackerItem.h"

#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "ui/StringHelper.h"
#include "worldview/ui/CareerItemSetup.h"
#include "worldview/ui/InfoPanel.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

// Binds one row to a saved record and keeps it in step with the live Zeb. Setup stores the record,
// finds the child nodes and wires the taps; after that, events and frame updates read the Zeb's
// state, which GetZeb looks up anew on each use. GetZebAvailabilityState decides which of the
// whistle and home buttons is offered. TryCallOver and TryGoHome test the Zeb again at the tap,
// since its state may have moved since the buttons were refreshed, and both ask IsAllowedToLeave
// before acting. Setup has to come first: without a record GetZeb gives null and the updates do
// nothing.
HUDZebTrackerItem::HUDZebTrackerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

HUDZebTrackerItem::HUDZebTrackerItem(const Symbol& identifier,
                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

HUDZebTrackerItem::~HUDZebTrackerItem() = default;

// A non-null result also means that m_Record is set, which is why callers use the record without a
// test of its own once they have the Zeb.
IZebObject* HUDZebTrackerItem::GetZeb() const
{
    ISceneGame* scene = InfoPanel::GetGameScene();
    return (scene != nullptr && m_Record) ? scene->GetZeb(m_Record->GetID()) : nullptr;
}

void HUDZebTrackerItem::Setup(const std::shared_ptr<ZebRecord>& record, const ButtonMethod& handler)
{
    // The record is stored before anything else because GetZeb, used further down for the work
    // button and by RefreshButtons, depends on it.
    m_Record = record;
    m_Handler = handler;
    if (m_Record)
        SetStringValue("NAME", m_Record->GetName());
    m_Portrait = GetCastNodeNoCreate<Portrait>("BUTTON_PORTRAIT");
    if (m_Portrait && m_Record) {
        m_Portrait->SetZeb(m_Record->GetID(), Symbol(PORTRAIT_NORMAL));
        if (m_Handler)
            SetMethodForButton(m_Portrait, m_Handler, Symbol());
    }
    m_PortraitBorder = GetNode(CString("PORTRAIT_BORDER"));
    m_Percentage = GetCastNodeNoCreate<scene2d_new::Text>("ACTION_PERCENTAGE");
    m_ActionBar = GetCastNodeNoCreate<ProgressBar>("ACTIONBAR");
    if (m_ActionBar)
        m_ActionBar->SetFullAnimation(Symbol(REWARD));
    m_Status = GetCastNodeNoCreate<scene2d_new::Text>("TEXT_STATUS");
    m_WorkButton = GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_WORK));
    if (m_WorkButton && m_Handler)
        SetMethodForButton(m_WorkButton, m_Handler, Symbol(SOUND_UI_ZEBTRACKER_SENDTOWORK));
    // The cast gives null both for a missing button and for one without the career interface, so
    // either is skipped. The Zeb handed over is null when the scene does not have it.
    if (auto* workButton = dynamic_cast<ICareerGoToWorkButton*>(m_WorkButton.get()))
        workButton->SetZeb(GetZeb());
    m_WhistleButton = GetCastNodeNoCreate<UIButton>("BUTTON_WHISTLE");
    m_HomeButton = GetCastNodeNoCreate<UIButton>("BUTTON_HOME");
    // These lambdas hold a bare `this`, so they may run only while the row is alive.
    SetMethodForButton(m_WhistleButton, [this](const UIButton*, uint32_t) { TryCallOver(); },
                       Symbol(SOUND_UI_ZEBTRACKER_WHISTLE));
    SetMethodForButton(m_HomeButton, [this](const UIButton*, uint32_t) { TryGoHome(); },
                       Symbol(SOUND_UI_ZEBTRACKER_GOHOME));
    SetMethodForButton("BTN_BACKING",
                       [this](const UIButton* button, uint32_t pointer) { BackingButtonCallback(button, pointer); },
                       Symbol());
    RefreshButtons();
    // Makes the next Refresh pass its "nothing changed" test; otherwise a reused row could keep
    // the look of the Zeb it showed before.
    m_NeedsRefresh = true;
}

// Tests what rules out both actions first, then picks one by where the Zeb is. For a Zeb living in
// HOUSE_OPEN: not active gives call over, active while the current lot is HOUSE_SHUT gives go
// home, and active on HOUSE_OPEN gives none.
int HUDZebTrackerItem::GetZebAvailabilityState() const
{
    const IWorldspaceScene* world = IWorldspaceScene::Get();
    ISceneGame* scene = InfoPanel::GetGameScene();
    IZebObject* zeb = GetZeb();
    if (scene == nullptr || world == nullptr || zeb == nullptr)
        return AvailabilityNone;
    // Loading is tested before the active state, so a Zeb that is active but still loading is
    // offered neither button.
    if (zeb->IsBusy() || world->IsZebLoading(zeb->ToZebObject()))
        return AvailabilityNone;
    if (SaveGame::IsZebOfType(*m_Record, Symbol(OBJECT_INFANT)))
        return AvailabilityNone;
    // On the town map there is no lot to whistle the Zeb to, so an inactive Zeb falls through to
    // none.
    if (!zeb->IsActive() && !scene->IsMapMode())
        return AvailabilityCallOver;
    if (zeb->IsActive() && world->GetHouseID() != m_Record->GetHome())
        return AvailabilityGoHome;
    return AvailabilityNone;
}

void HUDZebTrackerItem::RefreshButtons()
{
    // The two buttons are switched as a pair; with either one missing, neither is touched.
    if (!m_WhistleButton || !m_HomeButton)
        return;
    const int state = GetZebAvailabilityState();
    m_WhistleButton->SetEnabled(state == AvailabilityCallOver);
    m_HomeButton->SetEnabled(state == AvailabilityGoHome);
    m_WhistleButton->SetVisible(state == AvailabilityCallOver);
    // The home button also shows for the none state, but disabled, so exactly one of the two is
    // visible at a time.
    m_HomeButton->SetVisible(state != AvailabilityCallOver);
}

// The first matching case sets the message and falls out to the shared ShowMessage; no match
// returns true at once. Without a world, save or record the answer is a silent no.
bool HUDZebTrackerItem::IsAllowedToLeave(const IZebObject& zeb, const Symbol& from, const Symbol& to) const
{
    IWorldspaceScene* world = IWorldspaceScene::Get();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (world == nullptr || !save || !m_Record)
        return false;
    // ToZebObject is not const, though the pointer is only passed on to queries here.
    const ZebObject* object = const_cast<IZebObject&>(zeb).ToZebObject();
    Symbol title;
    Symbol body;
    if (world->IsBabysitting(object)) {
        title = Symbol(STRING_BABYSITTER);
        body = Symbol(STRING_BABYSITTER_MSG);
    } else if (world->NeedsToTakeCareOfBabyInCot(object)) {
        title = Symbol(STRING_BABYSITTER);
        body = Symbol(STRING_BABYBUILDING_MSG);
    } else if ((m_Record->RequiresBabysitting() && save->GetAdultCountAtHouse(to) < 1) ||
               (m_Record->IsAdult() && save->GetAdultCountAtHouse(from) <= 1 &&
                save->IsChildLeavingTo(from))) {
        // Reached in two cases: a Zeb that needs babysitting would arrive where no adult is (count
        // 0), or an adult would leave while a child is on its way there and no other adult
        // remains. In the second case the leaving adult is itself counted, so 1 refuses and 2 lets
        // it go.
        title = Symbol(STRING_TODDLER_CALLOVER_NOADULT);
        body = Symbol(STRING_TODDLER_CALLOVER_NOADULT_MSG);
    } else {
        return true;
    }
    world->ShowMessage(title, body);
    return false;
}

// The refusals run in a fixed order, room first, then carers, then housebound, and each one
// returns, so a tap shows one message at most and touches no goal unless the Zeb is called.
void HUDZebTrackerItem::TryCallOver()
{
    IWorldspaceScene* world = IWorldspaceScene::Get();
    ISceneGame* scene = InfoPanel::GetGameScene();
    IZebObject* zeb = GetZeb();
    if (world == nullptr || scene == nullptr || zeb == nullptr)
        return;
    if (world->IsZebLoading(zeb->ToZebObject()) || zeb->IsActive())
        return;
    // The Zeb called would add one to the count, so reaching the limit already refuses: with a
    // limit of 6, a count of 5 passes and 6 does not.
    if (world->GetActiveControllableZebCount() >= scene->GetMaxZebModelsLoaded()) {
        world->ShowMessage(Symbol(STRING_TOO_MANY_ZEBS_HEADER), Symbol(STRING_TOO_MANY_ZEBS));
        return;
    }
    const Symbol lot = world->GetHouseID();
    if (!IsAllowedToLeave(*zeb, m_Record->GetMapLocation(), lot))
        return;
    // A housebound Zeb can still be whistled to its own home.
    if (zeb->IsHousebound() && lot != m_Record->GetHome()) {
        world->ShowHouseboundMessage(m_Record->GetID());
        return;
    }
    world->CallOver(m_Record->GetID());
    scene->CompleteEvent(Symbol(GOAL_TUTE_WHISTLEFORZEB), zeb->ToZebObject());
    // Goals are told only after the call has been made. Any call counts as moving a Zeb; a
    // community lot also counts as a visit to the lot's building, and the player's home as sending
    // a Zeb home.
    if (IGoalKeeper* keeper = scene->GetGoalKeeper()) {
        keeper->CheckGoalTypeAutoComplete(CallOrSendZebElsewhere);
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        const auto house = save ? save->GetHouseRecord(lot) : nullptr;
        if (scene->IsPlayerAtCommunityLot())
            keeper->CheckGoalComplete(house ? house->GetTownObjectType() : Symbol(), VisitBuilding);
        else if (scene->IsPlayerAtHome())
            keeper->CheckGoalTypeAutoComplete(SendHome);
    }
    // The buttons are brought up to date at once instead of waiting for the next refresh event.
    RefreshButtons();
}

void HUDZebTrackerItem::TryGoHome()
{
    IWorldspaceScene* world = IWorldspaceScene::Get();
    ISceneGame* scene = InfoPanel::GetGameScene();
    IZebObject* zeb = GetZeb();
    if (world == nullptr || scene == nullptr || zeb == nullptr || !zeb->IsActive())
        return;
    // The destination is the record's home, not the current lot, so the adult checks below look at
    // who is there.
    const Symbol home = m_Record->GetHome();
    if (!IsAllowedToLeave(*zeb, m_Record->GetMapLocation(), home))
        return;
    world->QueueLeaveArea(zeb->ToZebObject(), home);
    scene->CompleteEvent(Symbol(GOAL_TUTE_WHISTLEFORZEB), zeb->ToZebObject());
    if (IGoalKeeper* keeper = scene->GetGoalKeeper()) {
        keeper->CheckGoalTypeAutoComplete(CallOrSendZebElsewhere);
        // The destination is always the Zeb's home here, so this goal needs no test of the lot,
        // unlike in TryCallOver.
        keeper->CheckGoalTypeAutoComplete(SendHome);
    }
    RefreshButtons();
}

void HUDZebTrackerItem::BackingButtonCallback(const UIButton* button, uint32_t pointer)
{
    IZebObject* zeb = GetZeb();
    // The row's background reacts only while the Zeb's action is going to work; other taps on it
    // are ignored.
    if (zeb == nullptr || zeb->GetZebActionID() != Symbol(ACTION_GOTOWORK))
        return;
    // The handler is optional, and the progress panel opens with or without it.
    if (m_Handler)
        m_Handler(button, pointer);
    zeb->DisplayActionProgressPanel();
}

void HUDZebTrackerItem::Refresh()
{
    ISceneGame* scene = InfoPanel::GetGameScene();
    if (scene == nullptr)
        return;
    // Buttons and name are refreshed on each call, ahead of the early returns below, because they
    // can change without the active look changing.
    RefreshButtons();
    if (m_Record)
        SetStringValue("NAME", m_Record->GetName());
    IZebObject* zeb = GetZeb();
    // Returning here leaves m_NeedsRefresh as it was, so a pending full refresh is done once the
    // Zeb is in the scene.
    if (zeb == nullptr)
        return;
    const bool isPlayer = scene->GetPlayerZeb() == zeb;
    const bool townMap = scene->IsMapMode();
    // The animations and portrait are set again only when an input of the active look changed or a
    // full refresh is pending, so repeated events do not restart them.
    if (!m_NeedsRefresh && isPlayer == m_LastIsPlayer && townMap == m_LastTownMap)
        return;
    m_NeedsRefresh = false;
    // Both values must be stored before IsShownActive is asked, as it reads these fields and not
    // the scene.
    m_LastIsPlayer = isPlayer;
    m_LastTownMap = townMap;
    const bool active = IsShownActive();
    // The active look wins over the idle variants, which are chosen by the Zeb's type.
    if (active) {
        SetSingleAnimation(Symbol(ACTIVE));
    } else if (SaveGame::IsZebOfType(*m_Record, Symbol(OBJECT_TWEEN))) {
        SetSingleAnimation(Symbol(IDLE_TWEEN));
    } else if (SaveGame::IsZebOfType(*m_Record, Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR))) {
        SetSingleAnimation(Symbol("IDLE_SANTA"));
    } else {
        SetSingleAnimation(Symbol(IDLE));
    }
    SetSelected(active);
    if (m_Portrait)
        m_Portrait->SetZeb(m_Record->GetID(), Symbol(PORTRAIT_NORMAL));
    if (m_PortraitBorder)
        m_PortraitBorder->SetAnimation(active ? Symbol(ACTIVE).GetSymbol() : Symbol(IDLE).GetSymbol(), 0.0f, false,
                                       1.0f);
}

bool HUDZebTrackerItem::OnEvent(const Event& event)
{
    // The row updates itself first, and the base class still receives the event in either case.
    if (event.m_Type == EventRefresh || event.m_Type == EventZebChanged)
        Refresh();
    return UIListItem::OnEvent(event);
}

void HUDZebTrackerItem::OnUpdate(const Timestep& timestep)
{
    UIListItem::OnUpdate(timestep);
    IZebObject* zeb = GetZeb();
    if (zeb == nullptr)
        return;
    // Does the full refresh that Setup asked for, once there is a live Zeb to show.
    if (m_NeedsRefresh)
        Refresh();
    const float fraction = zeb->GetCurrentActionCompletionPercentage(0);
    // A negative fraction stands for no action to show. Zero is a real value, an action just
    // begun, and stays visible.
    const bool shown = fraction >= 0.0f;
    if (m_Percentage) {
        m_Percentage->SetVisible(shown);
        if (shown) {
            String text = StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT));
            // The cast drops the decimals: 0.999 gives 99.9 and shows 99, so 100 appears only when
            // the action is complete.
            internal::Replace(FormatOptions::Default, text, 0, int(fraction * 100.0f));
            m_Percentage->SetText(text);
        }
    }
    if (m_ActionBar) {
        m_ActionBar->SetVisible(shown);
        if (shown)
            m_ActionBar->SetProgress(fraction);
    }
    if (m_Status) {
        const IWorldspaceScene* world = IWorldspaceScene::Get();
        // The action is looked up only while there is progress, so the status text hides together
        // with the percentage and the bar.
        const Action* action = (shown && world != nullptr) ? world->GetActionForDisplay(zeb->ToZebObject()) : nullptr;
        m_Status->SetVisible(action != nullptr);
        if (action != nullptr)
            m_Status->SetText(StringHelper::GetInstance().GetLocalizedString(action->GetDescription()));
    }
}

} // namespace qf::app
