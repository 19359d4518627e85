// The developer menu slider's dragging and drawing.
#include "qf/debug/DebugMenuSlider.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace debug {

namespace {

// Units of track above the maximum and below the minimum, half a knob.
constexpr int kTrackMargin = 15;
// Twice kTrackMargin, so the knob's centre stops half a knob short of either end of the track.
constexpr int kKnobHeight = 30;
const Color kTrackColour(50, 50, 50, 200);
const Color kLineColour(255, 255, 255, 255);

// Rounds to the nearest whole unit, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Nearest(float v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

// m_Value stays 0 until it is set, even when 0 lies outside the bounds.
DebugMenuSlider::DebugMenuSlider(float minimum, float maximum) : m_Minimum(minimum), m_Maximum(maximum) {}

DebugMenuSlider::~DebugMenuSlider() = default;

bool DebugMenuSlider::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
        return OnPointerPress(static_cast<const PointerEvent&>(event));
    case EventPointerMove:
        return OnPointerMove(static_cast<const PointerEvent&>(event));
    case EventPointerRelease:
        return OnPointerRelease(static_cast<const PointerEvent&>(event));
    case EventPointerCancel:
        return OnPointerCancel(static_cast<const PointerEvent&>(event));
    default:
        return false;
    }
}

bool DebugMenuSlider::OnPointerPress(const PointerEvent& event)
{
    // One pointer drags at a time; a second press is refused until the first is released or
    // cancelled.
    if (m_TrackedPointer != -1 || !HitTest(Nearest(event.m_X), Nearest(event.m_Y)))
        return false;
    // The value jumps to the pressed place at once, without waiting for a move.
    UpdateValue(Nearest(event.m_X), Nearest(event.m_Y));
    m_TrackedPointer = event.m_Pointer;
    return true;
}

bool DebugMenuSlider::OnPointerMove(const PointerEvent& event)
{
    // There is no hit test here, so a drag goes on outside the slider and UpdateValue holds the
    // value at the nearer bound. The check for -1 keeps an event with that pointer number from
    // matching an idle slider.
    if (event.m_Pointer != m_TrackedPointer || m_TrackedPointer == -1)
        return false;
    UpdateValue(Nearest(event.m_X), Nearest(event.m_Y));
    return true;
}

bool DebugMenuSlider::OnPointerRelease(const PointerEvent& event)
{
    if (event.m_Pointer != m_TrackedPointer || m_TrackedPointer == -1)
        return false;
    // The release position is not read; the value of the last press or move stands.
    m_TrackedPointer = -1;
    return true;
}

bool DebugMenuSlider::OnPointerCancel(const PointerEvent& event)
{
    if (event.m_Pointer == m_TrackedPointer)
        m_TrackedPointer = -1;
    // Not handled is the answer even when the drag ended here, and the value is kept.
    return false;
}

void DebugMenuSlider::OnValueChange()
{
    // Calling an empty std::function would throw.
    if (m_ValueChanged)
        m_ValueChanged(m_Value);
}

void DebugMenuSlider::UpdateValue(int, int y)
{
    // Pointer positions arrive in the slider's own coordinates, so the
    // track starts at 0 whatever the slider's place in its panel.
    const BaseRectangle<int> bounds = GetBounds();
    // t is 0 at the maximum and 1 at the minimum. With a height of 230 and bounds 0 to 100, y = 65
    // gives t = 50 / 200 = 0.25 and the value 75.
    const float t = static_cast<float>(y - kTrackMargin) / static_cast<float>(bounds.height - 2 * kTrackMargin);
    float value = m_Minimum + (1.0f - t) * (m_Maximum - m_Minimum);
    // std::clamp needs its lower bound first, and the bounds may be given in descending order.
    value = std::clamp(value, std::min(m_Minimum, m_Maximum), std::max(m_Minimum, m_Maximum));
    // Moves that leave the value unchanged, such as sideways ones, are not reported.
    if (value != m_Value) {
        m_Value = value;
        OnValueChange();
    }
}

void DebugMenuSlider::OnDraw(SpriteGraphics& graphics)
{
    BaseRectangle<int> track = GetBounds();
    track.width = std::min(track.width, GetSliderWidth());
    graphics.SetColor(kTrackColour);
    graphics.FillRect(track);
    graphics.SetColor(kLineColour);
    const float centre = static_cast<float>(track.x + track.width / 2);
    graphics.DrawLine(centre, static_cast<float>(track.y), centre, static_cast<float>(track.y + track.height));
    const float range = m_Maximum - m_Minimum;
    // Equal bounds would divide by zero; the knob then rests at the bottom.
    const float fraction = range != 0.0f ? (m_Value - m_Minimum) / range : 0.0f;
    // This mirrors UpdateValue: at height 230 and fraction 0.75 the top is 0.25 * 200 = 50 below
    // the track's, so the knob's centre is at 65, where a pointer sets that value.
    const int top = static_cast<int>(static_cast<float>(track.y) +
                                     (1.0f - fraction) * static_cast<float>(track.height - kKnobHeight) +
                                     static_cast<float>(kTrackMargin)) -
                    kTrackMargin;
    graphics.SetColor(kTrackColour);
    graphics.FillRect(BaseRectangle<int>{track.x, top, GetSliderWidth(), kKnobHeight});
    graphics.SetColor(kLineColour);
    graphics.DrawRect(BaseRectangle<int>{track.x, top, GetSliderWidth() - 1, kKnobHeight - 1});
}

} // namespace debug
} // namespace qf
