// The context-menu layer: the prepared and the current menu, their opening
// and closing clips, and the pointer input it lets through.
#include "contextmenus/ui/ContextMenuLayer.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "notifications/ui/GameLayer.h"
#include "qf/PointerEvent.h"
#include "sound/GameSoundManager.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

const qf::Symbol& TransitionIn()
{
    static const qf::Symbol s_Clip("TRANSITION_IN");
    return s_Clip;
}

const qf::Symbol& TransitionOut()
{
    static const qf::Symbol s_Clip("TRANSITION_OUT");
    return s_Clip;
}

// The layers alive, newest last; game thread only.
std::vector<ContextMenuLayer*>& LiveLayers()
{
    static std::vector<ContextMenuLayer*> s_Layers;
    return s_Layers;
}

} // namespace

void ContextMenuData::Clear()
{
    m_Menu.reset();
    m_Rectangle.width = -1;
    m_Rectangle.height = -1;
    m_BeforeIn = nullptr;
    m_AfterIn = nullptr;
    m_BeforeOut = nullptr;
    m_AfterOut = nullptr;
    m_IsEmpty = nullptr;
    m_BlockerHitTest = nullptr;
    m_State = 0;
    m_HideFlags = 0;
}

ContextMenuLayer::ContextMenuLayer()
    : LayoutLayer("ContextMenuLayer")
{
    LiveLayers().push_back(this);
}

ContextMenuLayer::~ContextMenuLayer()
{
    std::vector<ContextMenuLayer*>& layers = LiveLayers();
    std::erase(layers, this);
}

ContextMenuLayer* ContextMenuLayer::GetContextMenuLayer()
{
    if (GameLayer* game = GameLayer::GetInstance())
        if (auto* layer = dynamic_cast<ContextMenuLayer*>(game->GetContextMenuLayerShared().get()))
            return layer;
    const std::vector<ContextMenuLayer*>& layers = LiveLayers();
    return layers.empty() ? nullptr : layers.back();
}

void ContextMenuLayer::SetPreparedCircularMenu(std::shared_ptr<CircularContextMenu> menu)
{
    m_Prepared.Clear();
    m_Prepared.m_Rectangle = {-1, -1, -1, -1};
    if (!menu)
        return;
    CircularContextMenu* raw = menu.get();
    m_Prepared.m_Menu = menu;
    m_Prepared.m_BeforeIn = [raw] { raw->OpenMenu(); };
    m_Prepared.m_AfterIn = [raw] { raw->TransitionedIn(); };
    m_Prepared.m_BeforeOut = [raw] { raw->OnTransitionOut(); };
    m_Prepared.m_AfterOut = [raw] { raw->CloseMenu(); };
    m_Prepared.m_IsEmpty = [raw] { return raw->IsEmpty(); };
    m_Prepared.m_HideFlags = kCircularMenuHideFlags;
}

bool ContextMenuLayer::IsPreparedMenuEmpty() const
{
    return !m_Prepared.m_Menu || !m_Prepared.m_IsEmpty || m_Prepared.m_IsEmpty();
}

void ContextMenuLayer::OpenPreparedMenu(int left, int top, int right, int bottom)
{
    OpenPreparedMenu(BaseRectangle<int> {left, top, right - left, bottom - top});
}

void ContextMenuLayer::OpenPreparedMenu(const BaseRectangle<int>& rectangle)
{
    if (m_Current.m_Menu) {
        TransitionCurrentOut();
        // Its closing clip must not end the menu that replaces it.
        if (m_Current.m_Menu)
            m_Current.m_Menu->ClearAnimEndHandler();
    }
    ClearScene();
    BaseRectangle<int> rect = rectangle;
    if (rect.width < 0 || rect.height < 0)
        rect = {0, 0, GetWidth(), GetHeight()};
    if (!m_Prepared.m_Menu)
        return;
    if (m_Prepared.m_Rectangle.width > 0 || m_Prepared.m_Rectangle.height > 0)
        rect = m_Prepared.m_Rectangle;
    // The old menu's record goes without its after-out: it is replaced.
    m_Current = std::move(m_Prepared);
    m_Prepared.Clear();
    m_Prepared.m_Rectangle = {-1, -1, -1, -1};
    m_OpenRectangle = rect;
    AddLayoutChild(m_Current.m_Menu);
    m_Current.m_Menu->SetBounds(rect);
    m_Current.m_Menu->EvaluateLayout(true);
    TransitionCurrentIn();
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol("SOUND_UI_MAINHUD_CONTEXTMENUOPEN"));
}

void ContextMenuLayer::TransitionCurrentIn()
{
    if (!m_Current.m_Menu)
        return;
    if (m_Current.m_State == kStateIn || m_Current.m_State == kStateOpen)
        return;
    if (m_Current.m_State == kStateNone && m_Current.m_BeforeIn)
        m_Current.m_BeforeIn();
    const std::shared_ptr<LayoutWidget> menu = m_Current.m_Menu;
    if (menu->SetAnimation(TransitionIn(), 0.0f, false, 1.0f)) {
        // Armed after the start, whose signal would otherwise end it.
        menu->SetAnimEndHandler(TransitionIn(), [this] { OnCurrentTransitionedIn(); });
        m_Current.m_State = kStateIn;
        return;
    }
    menu->ClearAnimEndHandler();
    m_Current.m_State = kStateOpen;
    if (m_Current.m_AfterIn)
        m_Current.m_AfterIn();
}

void ContextMenuLayer::OnCurrentTransitionedIn()
{
    m_Current.m_State = kStateOpen;
    if (m_Current.m_AfterIn)
        m_Current.m_AfterIn();
}

void ContextMenuLayer::TransitionCurrentOut()
{
    if (!m_Current.m_Menu || m_Current.m_State == kStateNone)
        return;
    if (m_Current.m_State == kStateOut) {
        // A second close finishes the first.
        OnCurrentTransitionedOut();
        return;
    }
    const std::shared_ptr<LayoutWidget> menu = m_Current.m_Menu;
    if (menu->SetAnimation(TransitionOut(), 0.0f, false, 1.0f)) {
        menu->SetAnimEndHandler(TransitionOut(), [this] { OnCurrentTransitionedOut(); });
    } else if (menu->SetAnimationReversed(TransitionIn())) {
        menu->SetAnimEndHandler(TransitionIn(), [this] { OnCurrentTransitionedOut(); });
    } else {
        menu->ClearAnimEndHandler();
        OnCurrentTransitionedOut();
        return;
    }
    m_Current.m_State = kStateOut;
    if (m_Current.m_BeforeOut)
        m_Current.m_BeforeOut();
}

void ContextMenuLayer::OnCurrentTransitionedOut()
{
    // The record may be replaced by what the callbacks do: work on a copy.
    const ContextMenuData closing = m_Current;
    if (closing.m_State != kStateNone && closing.m_AfterOut)
        closing.m_AfterOut();
    ClearScene();
    // The scene shows the HUD parts of GetHideFlags again: the record is
    // still filled.
    if (m_OnClose)
        m_OnClose();
    if (GameLayer* game = GameLayer::GetInstance())
        if (TownMapIconLayer* icons = game->GetTownMapIconLayer(); icons && icons->GetStack())
            icons->ShowTownMapIcons();
    if (m_Current.m_Menu == closing.m_Menu)
        m_Current.Clear();
}

void ContextMenuLayer::CloseContextMenu()
{
    if (m_Current.m_Menu)
        TransitionCurrentOut();
}

bool ContextMenuLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventPointerPress && m_Current.m_State == kStateOpen && m_Current.m_BlockerHitTest) {
        const auto& press = static_cast<const PointerEvent&>(event);
        const int x = static_cast<int>(std::floor(press.m_X + 0.5f));
        const int y = static_cast<int>(std::floor(press.m_Y + 0.5f));
        if (!m_Current.m_BlockerHitTest(x, y)) {
            TransitionCurrentOut();
            return true;
        }
    }
    const bool pointer = event.m_Type >= EventPointerPress && event.m_Type <= EventPointerCancel;
    if (pointer && m_Current.m_State != kStateOpen) {
        // A list with a blocker covers its own rectangle while it slides in
        // or out: a tap there must not reach the lot hidden beneath it (the
        // Zeb walking off, another menu replacing the list), so it is taken
        // and dropped. The circular menu lets the scene have it.
        return m_Current.m_Menu && (m_Current.m_State == kStateIn || m_Current.m_State == kStateOut) &&
               m_Current.m_BlockerHitTest != nullptr;
    }
    return LayoutLayer::OnEvent(event);
}

// ---- What the code that fills a menu and its tests ask ----
std::shared_ptr<CircularContextMenu> ContextMenuLayer::GetPreparedMenu() const
{
    if (auto prepared = std::dynamic_pointer_cast<CircularContextMenu>(m_Prepared.m_Menu))
        return prepared;
    return std::dynamic_pointer_cast<CircularContextMenu>(m_Current.m_Menu);
}

bool ContextMenuLayer::ChooseItem(int index)
{
    const auto menu = std::dynamic_pointer_cast<CircularContextMenu>(m_Current.m_Menu);
    const ContextMenuItem* item = menu ? menu->GetItem(index) : nullptr;
    if (!item)
        return false;
    item->Choose();
    return true;
}

void InstallContextMenuLayer()
{
    GameLayer::SetContextMenuLayerFactory([]() -> std::shared_ptr<Layer> { return std::make_shared<ContextMenuLayer>(); });
}

} // namespace qf::app
