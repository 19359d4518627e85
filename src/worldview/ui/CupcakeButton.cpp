// The cupcake button's states, taps and refresh.
#include "worldview/ui/CupcakeButton.h"

#include "notifications/IGameLayer.h"
#include "notifications/INotificationDirector.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "worldview/ui/IWorldspaceScene.h"

#include <string>

namespace qf::app {

// Runs the cupcake as a four-state machine: idle, opening, open and closing. Taps start the ACTIVE
// clip forwards or backwards, and the clip's end handler, set in StateTransition, completes the
// move. A confirm counts only in the open state, where it buys through the worldspace scene or
// shows the box for a failed purchase, then returns to idle. Refresh events read the Zeb's motive
// average again and enable or disable the button.
CupcakeButton::CupcakeButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CupcakeButton::~CupcakeButton() = default;

void CupcakeButton::Init()
{
    UIButton::Init();
    const Symbol select(SOUND_UI_GENERIC_SELECTITEM);
    SetHandler(this, [this](const UIButton*, uint32_t) { OnPressCupcake(); }, ButtonEventClick);
    // The select sound is a click handler of its own, so it does not depend on whether the tap
    // changes the state.
    AddHandler(this, [select](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(select); },
               ButtonEventClick);
    m_Confirm = GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_LIFEPOINTS));
    // Without a confirm button in the layout the cupcake still opens and closes; only the price
    // and the purchase are left out.
    if (!m_Confirm)
        return;
    m_Confirm->SetStringValue("AMOUNT", StringFromCString(std::to_string(Tweaks::CUPCAKE_LIFEPOINTS_COST).c_str()));
    SetMethodForButton(m_Confirm, [this](const UIButton*, uint32_t) { OnPressConfirm(); }, select);
}

void CupcakeButton::StateTransition(int state)
{
    // Stored before anything else because UpdateAnimation, called at the end, picks its clip by
    // m_CupcakeState.
    m_CupcakeState = state;
    switch (state) {
    case CupcakeButtonIdle:
        if (IsEnabled()) {
            SetAnimation(Symbol(IDLE).GetSymbol(), 0.0f, false, 1.0f);
            StopAnimation(Symbol(IDLE).GetSymbol());
        } else {
            SetAnimation(Symbol(DISABLED).GetSymbol(), 0.0f, false, 1.0f);
        }
        break;
    case CupcakeButtonOpening:
        // Opening and closing share the ACTIVE clip, so each sets the end handler anew: the same
        // clip end leads to open here and to idle when closing.
        SetAnimEndHandler(Symbol(ACTIVE).GetSymbol(), [this] { StateTransition(CupcakeButtonOpen); });
        break;
    case CupcakeButtonClosing:
        SetAnimEndHandler(Symbol(ACTIVE).GetSymbol(), [this] { StateTransition(CupcakeButtonIdle); });
        break;
    default:
        break;
    }
    UpdateAnimation(GetState());
}

void CupcakeButton::UpdateAnimation(int state)
{
    // The parameter is the UIButton state and matters only while idle; the other cases go by the
    // cupcake's own state.
    switch (m_CupcakeState) {
    case CupcakeButtonIdle:
        UIButton::UpdateAnimation(state);
        break;
    case CupcakeButtonOpening:
        SetAnimation(Symbol(ACTIVE).GetSymbol(), 0.0f, false, 1.0f);
        break;
    case CupcakeButtonClosing:
        SetAnimationReversed(Symbol(ACTIVE).GetSymbol());
        break;
    default:
        break;
    }
}

void CupcakeButton::SetEnabled(bool enabled)
{
    // Only the open state is cut short. A cupcake that is opening or closing keeps its state until
    // its clip ends.
    if (!enabled && m_CupcakeState == CupcakeButtonOpen)
        StateTransition(CupcakeButtonIdle);
    UIButton::SetEnabled(enabled);
}

void CupcakeButton::OnPressCupcake()
{
    // Taps during the opening or closing clip match neither branch and change nothing.
    if (m_CupcakeState == CupcakeButtonIdle)
        StateTransition(CupcakeButtonOpening);
    else if (m_CupcakeState == CupcakeButtonOpen)
        StateTransition(CupcakeButtonClosing);
}

void CupcakeButton::OnPressConfirm()
{
    const ZebObject* zeb = m_Zeb.Get();
    IWorldspaceScene* scene = IWorldspaceScene::Get();
    // Returning here leaves the state as it is, so an open cupcake whose Zeb is gone stays open.
    if (m_CupcakeState != CupcakeButtonOpen || zeb == nullptr || scene == nullptr)
        return;
    if (scene->CanCupcake(zeb)) {
        if (INotificationDirector* director = INotificationDirector::GetCurrent())
            director->AddCupcakeRewardDialog();
        scene->Cupcake(zeb);
        // Sent after the purchase so that whatever refreshes on it reads the scene as the cupcake
        // left it.
        if (IGameLayer* layer = IGameLayer::GetCurrent())
            layer->SendEventToGameLayers(RefreshEvent(0));
    } else {
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
        scene->ShowBuyFailBox(CString("Cupcake"), Symbol(STRING_NOT_ENOUGH_LSP_TITLE), Symbol(STRING_CUPCAKE_NEED_LP),
                              Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    }
    // Bought or refused, the button goes straight to idle without the closing clip.
    StateTransition(CupcakeButtonIdle);
}

void CupcakeButton::OnRefresh(const RefreshEvent& event)
{
    (void)event;
    const ZebObject* zeb = m_Zeb.Get();
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const float average = (zeb != nullptr && scene != nullptr) ? scene->GetMotiveAverage(zeb) : 0.0f;
    // The limit itself is excluded: with a limit of 0.75, an average of 0.74 enables and 0.75
    // disables. A missing Zeb or scene counts as 0.
    SetEnabled(average < float(Tweaks::CUPCAKE_MAX_MOOD));
}

bool CupcakeButton::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        OnRefresh(static_cast<const RefreshEvent&>(event));
    return UIButton::OnEvent(event);
}

} // namespace qf::app
