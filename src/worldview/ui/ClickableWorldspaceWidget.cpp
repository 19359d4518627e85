// Press, release and cancel handling of tappable world-anchored widgets.
#include "worldview/ui/ClickableWorldspaceWidget.h"

#include "worldview/ui/IWorldspaceScene.h"

#include "qf/Event.h"
#include "qf/PointerEvent.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"

#include <cmath>

namespace qf::app {

// Follows one pointer from press to release and runs the click callback when both land on the
// widget. m_PressedPointer holds that pointer's id, or -1 when nothing is pressed. AcceptsTouch
// guards press and release alike, so a widget disabled or left without its owner in between does
// not fire. A tap that starts the ACTIVE clip also disables the widget; ResetState makes it usable
// again.
ClickableWorldspaceWidget::ClickableWorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

ClickableWorldspaceWidget::ClickableWorldspaceWidget(const Symbol& identifier,
                                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(identifier, entity)
{
}

ClickableWorldspaceWidget::~ClickableWorldspaceWidget() = default;

void ClickableWorldspaceWidget::AppendChild(const NodePtr& child)
{
    if (!m_ButtonNode && child)
        m_ButtonNode = child;
    WorldspaceWidget::AppendChild(child);
}

bool ClickableWorldspaceWidget::PlayButtonAnimation(const Symbol& clip)
{
    if (!m_ButtonNode)
        return false;
    return StartClip(*m_ButtonNode, clip);
}

void ClickableWorldspaceWidget::SetEnabled(bool enabled)
{
    WorldspaceWidget::SetEnabled(enabled);
    // Only this icon type changes its clip with the enabled state. Dropping the press keeps a
    // release that follows from completing a tap.
    if (m_IconType == Symbol(MINIGAME_ICON)) {
        m_PressedPointer = -1;
        PlayButtonAnimation(enabled ? Symbol(IDLE) : Symbol("DISABLE"));
    }
}

void ClickableWorldspaceWidget::ResetState()
{
    m_PressedPointer = -1;
    SetVisible(true);
    SetEnabled(true);
    // SetEnabled plays IDLE only for the minigame icon, so other types need it started here.
    PlayButtonAnimation(Symbol(IDLE));
}

bool ClickableWorldspaceWidget::AcceptsTouch(const PointerEvent& event)
{
    if (!IsEnabled() || m_Owner.Get() == nullptr)
        return false;
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (scene && scene->IsFullScreenNotificationDisplayed() && !m_ClickableDuringFullscreen)
        return false;
    return HitTest(WholeUnit(event.m_X), WholeUnit(event.m_Y));
}

bool ClickableWorldspaceWidget::OnPointerPress(const PointerEvent& event)
{
    if (!AcceptsTouch(event))
        return false;
    m_PressedPointer = event.m_Pointer;
    PlayButtonAnimation(Symbol(PRESSING));
    // The press is recorded and animated either way, but reported as handled only when there is a
    // callback to run.
    return static_cast<bool>(m_ClickCallback);
}

bool ClickableWorldspaceWidget::OnPointerRelease(const PointerEvent& event)
{
    // The -1 test stops an event whose pointer id is itself -1 from matching the idle state.
    const bool pressing = m_PressedPointer != -1 && event.m_Pointer == m_PressedPointer;
    if (!pressing)
        return false;
    if (!AcceptsTouch(event)) {
        // Released elsewhere: the button lets go, the press stays recorded.
        PlayButtonAnimation(Symbol(IDLE));
        return false;
    }
    // Cleared before the callback runs, so a release handled during it cannot complete the same
    // tap again.
    m_PressedPointer = -1;
    if (PlayButtonAnimation(Symbol(ACTIVE))) {
        SetEnabled(false);
        m_DismissAnimated = false;
    }
    if (IWorldspaceScene::Get() != nullptr) {
        // The callback may replace the widget's settings: the sound is taken
        // first.
        const Symbol sound = m_ClickSound;
        if (m_ClickCallback) {
            // Runs a copy, because the callback may call SetClickCallback and so destroy the
            // stored function while it is still executing.
            const std::function<void()> callback = m_ClickCallback;
            callback();
        }
        if (sound != Symbol())
            sound::GameSoundManager::GetInstance().PlaySound2D(sound);
    }
    return false;
}

bool ClickableWorldspaceWidget::OnPointerCancel(const PointerEvent& event)
{
    (void)event;
    if (m_PressedPointer != -1) {
        m_PressedPointer = -1;
        PlayButtonAnimation(Symbol(IDLE));
    }
    return false;
}

} // namespace qf::app
