// The developer menu's layer: its registration, the activation gesture, the
// host's open and choose requests, and drawing the screen or the taps.
#include "qf/debug/DebugMenuLayer.h"

#include "qf/PointerEvent.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuUI.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <chrono>
#include <cmath>

namespace qf::debug {

namespace {

const Color kRegionPressedColour(197, 38, 255, 255);
const Color kBarPressedColour(255, 255, 255, 255);
const Color kRegionColour(197, 38, 255, 64);
const Color kRegionOutlineColour(197, 38, 255, 128);
const Color kBarColour(255, 255, 255, 192);
// The M3G blending value of alpha blending.
constexpr int kAlphaBlending = 64;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsPointer(const Event& event)
{
    return event.m_Type >= EventPointerPress && event.m_Type <= EventPointerCancel;
}

} // namespace

DebugMenuLayer::DebugMenuLayer()
    : Scene2DLayer("DebugMenuLayer"), m_Clock(&SteadySeconds)
{
    // The base's: hiding at birth saves nothing.
    Scene2DLayer::SetVisible(false);
    DebugMenu::SetDebugMenuLayer(this);
}

DebugMenuLayer::~DebugMenuLayer()
{
    if (DebugMenu::GetDebugMenuLayer() == this)
        DebugMenu::ReleaseDebugMenuLayer();
}

const std::shared_ptr<DebugMenuUI>& DebugMenuLayer::GetMenu()
{
    if (!m_Menu) {
        m_Menu = std::make_shared<DebugMenuUI>();
        m_Menu->SetDismissHandler([this] { SetVisible(false); });
        SetRoot(m_Menu);
    }
    return m_Menu;
}

void DebugMenuLayer::SetVisible(bool visible)
{
    if (IsVisible() == visible)
        return;
    Scene2DLayer::SetVisible(visible);
    if (!visible) {
        m_StandingChoice.clear();
        DebugMenu::SaveAllAutosaveItems();
        return;
    }
    // A gesture half done before the menu showed starts afresh after it.
    m_TapCount = 0;
    m_Pressed = false;
    m_TrackedPointer = -1;
    GetMenu();
    DebugMenu::Refresh();
    m_Menu->OnActivate();
}

BaseRectangle<int> DebugMenuLayer::GetActivationRegion() const
{
    const DebugMenu::Region region = DebugMenu::GetActivationRegion();
    return BaseRectangle<int>{static_cast<int>(region.m_X), static_cast<int>(region.m_Y),
                              static_cast<int>(region.m_Width), static_cast<int>(region.m_Height)};
}

bool DebugMenuLayer::InRegion(const PointerEvent& event) const
{
    const BaseRectangle<int> region = GetActivationRegion();
    return event.m_X >= static_cast<float>(region.x) && event.m_X < static_cast<float>(region.x + region.width) &&
           event.m_Y >= static_cast<float>(region.y) && event.m_Y < static_cast<float>(region.y + region.height);
}

void DebugMenuLayer::ForgetOldTaps(double now)
{
    if (m_TapCount > 0 && !m_Pressed && now - m_FirstTapTime > kTapWindowSeconds)
        m_TapCount = 0;
}

bool DebugMenuLayer::OnEvent(const Event& event)
{
    if (IsVisible()) {
        if (IsPointer(event))
            m_StandingChoice.clear();
        return Scene2DLayer::OnEvent(event);
    }
    // A size change while hidden still reaches the screen, so that it shows
    // at the layer's size when it opens.
    if (event.m_Type == EventLayerResize && m_Menu)
        Scene2DLayer::OnEvent(event);
    if (!IsPointer(event) || !DebugMenu::IsEnabled())
        return false;
    return OnGesture(static_cast<const PointerEvent&>(event));
}

bool DebugMenuLayer::OnGesture(const PointerEvent& event)
{
    const double now = m_Clock();
    ForgetOldTaps(now);
    const bool inside = InRegion(event);
    const bool tracked = m_TrackedPointer != -1 && event.m_Pointer == m_TrackedPointer;
    switch (event.m_Type) {
    case EventPointerPress:
        if (m_TrackedPointer == -1 && inside) {
            m_Pressed = true;
            m_TrackedPointer = event.m_Pointer;
            m_PressTime = now;
        }
        break;
    case EventPointerRelease:
        if (!tracked)
            break;
        m_Pressed = false;
        m_TrackedPointer = -1;
        if (!inside) {
            // A tap that left the region is no tap, and breaks the series.
            m_TapCount = 0;
            break;
        }
        if (m_TapCount == 0 || now - m_FirstTapTime > kTapWindowSeconds) {
            m_TapCount = 0;
            m_FirstTapTime = m_PressTime;
        }
        if (++m_TapCount >= kTapsToOpen)
            SetVisible(true);
        break;
    case EventPointerCancel:
        if (tracked) {
            m_Pressed = false;
            m_TrackedPointer = -1;
        }
        break;
    default:
        break;
    }
    return DebugMenuUI::EnableTapBlocking && (inside || tracked);
}

bool DebugMenuLayer::IsTapDisplayActive() const
{
    return DebugMenuUI::EnableTapDisplay && (m_Pressed || m_TapCount >= 1);
}

BaseRectangle<int> DebugMenuLayer::GetTapBar() const
{
    const BaseRectangle<int> region = GetActivationRegion();
    const int steps = m_TapCount + (m_Pressed ? 1 : 0);
    return BaseRectangle<int>{region.x + 5, region.y + 5, region.width * steps / kTapsToOpen - 10, region.height - 10};
}

void DebugMenuLayer::OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    Scene2DLayer::OnPrepare(renderer);
    // The requests wait for the first screen below the overlays; the
    // shipped build keeps the menu hidden whatever is asked.
    LayerStack* stack = GetStack();
    if (!DebugMenu::IsEnabled() || (stack && stack->GetVisibleLayerCount() < 1))
        return;
    CString path;
    if (DebugMenu::TakeOpenRequest(path)) {
        GetMenu()->SetCurrentPath(path);
        SetVisible(true);
    }
    while (DebugMenu::PeekChooseRequest(path)) {
        // An entry the game registers later is chosen once it is there.
        if (!ChooseEntry(path))
            return;
        DebugMenu::PopChooseRequest();
    }
    // The game registers entries while it starts, and each registration
    // closes an open panel: the panel the host asked for opens again until
    // the developer takes over.
    if (!m_StandingChoice.empty() && m_Menu && !m_Menu->GetActionPanel())
        ChooseEntry(m_StandingChoice);
}

bool DebugMenuLayer::ChooseEntry(const CString& path)
{
    CString leaf;
    CString folder;
    ActionList::SplitPath(path, leaf, folder);
    std::shared_ptr<IAction> action;
    bool found = false;
    ActionList& list = ActionList::GetActionList();
    list.Lock();
    for (const NamedAction& entry : list.GetActions(folder)) {
        if (entry.name == leaf) {
            found = true;
            if (entry.action && entry.action->Actionable())
                action = entry.action;
            break;
        }
    }
    list.Unlock();
    if (!found)
        return false;
    const std::shared_ptr<DebugMenuUI>& menu = GetMenu();
    if (menu->GetCurrentPath() != folder)
        menu->SetCurrentPath(folder);
    menu->Choose(path, action);
    // Only a panel stands: a command runs once, whatever follows.
    m_StandingChoice = menu->GetActionPanel() ? path : CString();
    return true;
}

void DebugMenuLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    ForgetOldTaps(m_Clock());
    if (!IsVisible() && !IsTapDisplayActive())
        return;
    const std::shared_ptr<DebugMenuUI>& menu = GetMenu();
    ScopedThreadLock hold(menu->GetLock());
    renderer->SetDebugDrawCallCount(-1);
    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    sprites.SetFlushReasonRecording(false);
    SpriteGraphicsLayer::OnDraw(renderer);
    sprites.SetFlushReasonRecording(true);
}

void DebugMenuLayer::OnDraw(SpriteGraphics& graphics)
{
    if (!IsTapDisplayActive()) {
        Scene2DLayer::OnDraw(graphics);
        return;
    }
    graphics.PushAppearance();
    const BaseRectangle<int> region = GetActivationRegion();
    if (m_Pressed) {
        graphics.SetColor(kRegionPressedColour);
        graphics.FillRect(region);
        graphics.SetColor(kBarPressedColour);
    } else {
        graphics.SetBlending(kAlphaBlending);
        graphics.SetColor(kRegionColour);
        graphics.FillRect(region);
        graphics.SetColor(kRegionOutlineColour);
        graphics.DrawRect(region);
        graphics.SetColor(kBarColour);
    }
    graphics.FillRect(GetTapBar());
    graphics.PopAppearance();
}

} // namespace qf::debug
