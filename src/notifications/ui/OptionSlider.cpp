// The option slider's steps and drags.
#include "notifications/ui/OptionSlider.h"

#include "qf/PointerEvent.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qf::app {

namespace {

// Turns button clicks and finger drags into a value from 0 to 1. The fill bar itself holds the
// current value, so a click reads it back and adds this step, while a drag computes a fresh value
// from the pointer's position. Both then clamp, update the bar and call the change callback. Init
// has to run first, as it finds the bar and stores the callback.
constexpr float kStep = 0.1f;

int WholeUnits(float coordinate)
{
    // Rounds to the nearest whole unit: 12.5 gives 13 and -0.6 gives -1. Without the floor, the
    // cast would cut -0.1 to 0 and a press just outside the edge would count as inside.
    return int(std::floor(coordinate + 0.5f));
}

float Clamped(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

OptionSlider::OptionSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

OptionSlider::~OptionSlider() = default;

bool OptionSlider::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
        OnPointerPressed(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerMove:
        OnPointerMoved(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerRelease:
    case EventPointerCancel:
        // A cancel ends the drag just as a release does, or later moves of that pointer would
        // still change the value.
        OnPointerReleased(static_cast<const PointerEvent&>(event));
        break;
    default:
        break;
    }
    return LayoutWidget::OnEvent(event);
}

void OptionSlider::Init(float value, std::function<void(float)> callback)
{
    m_Fill = GetCastNodeNoCreate<ProgressBar>("FILL");
    m_Minus = GetCastNodeNoCreate<UIButton>("BTN_MINUS");
    m_Plus = GetCastNodeNoCreate<UIButton>("BTN_PLUS");
    if (m_Minus && m_Plus) {
        m_Minus->SetHandler(this, [this](const UIButton*, uint32_t) { ChangeValue(-kStep); },
                            UIButton::ButtonEventClick);
        m_Plus->SetHandler(this, [this](const UIButton*, uint32_t) { ChangeValue(kStep); },
                           UIButton::ButtonEventClick);
    }
    // Showing the starting value does not call the callback; only later clicks and drags do.
    SetValueGraphic(value);
    m_OnChange = std::move(callback);
}

void OptionSlider::ChangeValue(float step)
{
    // A bar showing 0.95 goes to 1.0 on a plus click, not 1.05.
    const float shown = m_Fill ? std::max(m_Fill->GetProgress(), 0.0f) : 0.0f;
    const float value = Clamped(shown + step);
    SetValueGraphic(value);
    if (m_OnChange)
        m_OnChange(value);
}

void OptionSlider::SetValueGraphic(float value)
{
    if (m_Fill)
        m_Fill->SetProgress(value);
}

void OptionSlider::OnPointerPressed(const PointerEvent& press)
{
    const int x = WholeUnits(press.m_X);
    const int y = WholeUnits(press.m_Y);
    // Both edges count as inside: at a width of 200, x from 0 to 200 is accepted.
    if (x < 0 || float(x) > GetRight() - GetLeft() || y < 0 || float(y) > GetBottom() - GetTop())
        return;
    // The latest press inside takes over the drag, even from another finger.
    m_Pointer = press.m_Pointer;
    DragTo(x);
}

void OptionSlider::OnPointerMoved(const PointerEvent& move)
{
    if (m_Pointer == -1 || move.m_Pointer != m_Pointer)
        return;
    // Moves are not checked against the box, so a finger that slides past an edge holds the value
    // at 0 or 1.
    DragTo(WholeUnits(move.m_X));
}

void OptionSlider::OnPointerReleased(const PointerEvent& release)
{
    if (m_Pointer != -1 && release.m_Pointer == m_Pointer)
        m_Pointer = -1;
}

void OptionSlider::DragTo(int x)
{
    const float width = GetRight() - GetLeft();
    // At a width of 200, x = 50 gives 0.25 and x = -30 gives 0. The width test avoids a division
    // by zero.
    const float value = width > 0.0f ? Clamped(float(x) / width) : 0.0f;
    SetValueGraphic(value);
    if (m_OnChange)
        m_OnChange(value);
}

} // namespace qf::app
