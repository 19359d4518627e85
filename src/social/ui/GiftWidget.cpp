// GiftWidget's press, release and cancel.
#include "social/ui/GiftWidget.h"

#include "notifications/INotificationDirector.h"
#include "qf/PointerEvent.h"

#include <cmath>

namespace qf::app {

// Turns pointer events into a gift's clips and its collection. A press remembers its pointer in
// m_PressingPointer, where -1 means none, and the release must come from the same pointer to
// count. CanTakeInput guards both steps, so a gift disabled or covered between them does not fire.
// ResetState makes a gift that was disabled by its own collection pressable again and keeps its
// handler and sound.
GiftWidget::GiftWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity) {}

GiftWidget::~GiftWidget() = default;

void GiftWidget::AppendChild(const NodePtr& child)
{
    if (!m_AnimatedChild)
        m_AnimatedChild = child;
    LayoutWidget::AppendChild(child);
}

void GiftWidget::PlayChildClip(const char* clip)
{
    if (m_AnimatedChild)
        m_AnimatedChild->SetAnimation(Symbol(clip).GetSymbol(), 0.0f, false, 1.0f);
}

bool GiftWidget::CanTakeInput(float x, float y)
{
    if (!IsEnabled())
        return false;
    if (const INotificationDirector* director = INotificationDirector::GetCurrent())
        if (director->IsDisplayingFullscreenNotification())
            return false;
    // Rounds to the nearest unit, halves upwards: 10.4 tests 10 and 10.5 tests 11.
    return HitTest(static_cast<int>(std::floor(x + 0.5f)), static_cast<int>(std::floor(y + 0.5f)));
}

bool GiftWidget::OnEvent(const Event& event)
{
    if (LayoutWidget::OnEvent(event))
        return true;
    switch (event.m_Type) {
    case EventPointerPress: {
        const auto& press = static_cast<const PointerEvent&>(event);
        if (!CanTakeInput(press.m_X, press.m_Y))
            return false;
        m_PressingPointer = press.m_Pointer;
        PlayChildClip("PRESSING");
        // Without a handler the press still animates but is left for others to handle.
        return static_cast<bool>(m_ClickHandler);
    }
    case EventPointerRelease: {
        const auto& release = static_cast<const PointerEvent&>(event);
        if (release.m_Pointer != m_PressingPointer || m_PressingPointer == -1)
            return false;
        if (!CanTakeInput(release.m_X, release.m_Y)) {
            PlayChildClip("IDLE");
            return false;
        }
        m_PressingPointer = -1;
        // Disabling comes before the handler, so the gift is already closed while the handler
        // runs. If the clip does not start, the gift stays enabled.
        if (m_AnimatedChild && m_AnimatedChild->SetAnimation(Symbol("ACTIVE").GetSymbol(), 0.0f, false, 1.0f))
            SetEnabled(false);
        if (m_ClickHandler)
            m_ClickHandler();
        if (m_ClickSound != Symbol())
            PlaySound(m_ClickSound);
        return false;
    }
    case EventPointerCancel:
        if (m_PressingPointer != -1) {
            m_PressingPointer = -1;
            PlayChildClip("IDLE");
        }
        return false;
    default:
        return false;
    }
}

void GiftWidget::ResetState()
{
    m_PressingPointer = -1;
    SetVisible(true);
    SetEnabled(true);
    PlayChildClip("IDLE");
}

} // namespace qf::app
