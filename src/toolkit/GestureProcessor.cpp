// The swipe recognition of screen layers.
#include "toolkit/GestureProcessor.h"

#include "game/IGameApplication.h"
#include "qf/PointerEvent.h"

#include <cmath>
#include <cstdlib>

namespace qf::app {

namespace {

// Positions far outside any screen are held to a range a whole number keeps.
int32_t GestureWholeUnits(float value)
{
    // The negated comparison also catches NaN, which fails every comparison; NaN becomes 0 because
    // converting it to an integer is undefined.
    if (!(value > -1.0e9f))
        return value != value ? 0 : -1000000000;
    if (value > 1.0e9f)
        return 1000000000;
    // Halves round upwards: 500.6 gives 501, 398.4 gives 398 and -2.5 gives -2.
    return static_cast<int32_t>(std::floor(value + 0.5f));
}

} // namespace

GestureProcessor::GestureProcessor()
{
    // Without an application both sizes stay 0, and so does the height limit in the release
    // handler; no swipe is then recognised, since |dy| < 0 cannot hold.
    if (IGameApplication* application = GetApplication()) {
        m_ScreenWidth = application->GetWidth();
        m_ScreenHeight = application->GetHeight();
    }
}

GestureProcessor::~GestureProcessor() = default;

bool GestureProcessor::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
        OnPointerPressEvent(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerMove:
        OnPointerMoveEvent(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerRelease:
        OnPointerReleaseEvent(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerCancel:
        OnPointerCancelEvent(static_cast<const PointerEvent&>(event));
        break;
    default:
        break;
    }
    return false;
}

bool GestureProcessor::OnPointerPressEvent(const PointerEvent& event)
{
    // The first finger keeps the stroke until its release or a cancel; later presses leave the
    // start point alone.
    if (m_PointerId != -1)
        return false;
    m_PointerId = event.m_Pointer;
    m_StartX = GestureWholeUnits(event.m_X);
    m_StartY = GestureWholeUnits(event.m_Y);
    return true;
}

bool GestureProcessor::OnPointerMoveEvent(const PointerEvent& event)
{
    return event.m_Pointer == m_PointerId;
}

bool GestureProcessor::OnPointerReleaseEvent(const PointerEvent& event)
{
    if (m_PointerId == -1 || event.m_Pointer != m_PointerId)
        return false;
    // 64-bit differences: far-off positions cannot overflow.
    const int64_t dx = static_cast<int64_t>(GestureWholeUnits(event.m_X)) - m_StartX;
    const int64_t dy = static_cast<int64_t>(GestureWholeUnits(event.m_Y)) - m_StartY;
    // Both limits are cut to whole units and compared strictly: 1024 wide gives 102, so 103 is the
    // shortest swipe; 768 high gives 499, so 498 is the largest drift.
    const int64_t minimumX = static_cast<int32_t>(static_cast<float>(m_ScreenWidth) * 0.1f);
    const int64_t maximumY = static_cast<int32_t>(static_cast<float>(m_ScreenHeight) * 0.65f);
    if (std::llabs(dx) > minimumX && std::llabs(dy) < maximumY)
        m_Swipes |= dx < 0 ? SwipeLeft : SwipeRight;
    m_PointerId = -1;
    return false;
}

bool GestureProcessor::OnPointerCancelEvent(const PointerEvent& event)
{
    (void)event;
    // A cancel of any pointer ends the stroke, but swipes already recorded stay until the next
    // update.
    m_PointerId = -1;
    return false;
}

void GestureProcessor::OnUpdate(const Timestep& timestep)
{
    (void)timestep;
    // The followed pointer is kept, so a stroke may span many updates.
    m_Swipes = 0;
}

} // namespace qf::app
