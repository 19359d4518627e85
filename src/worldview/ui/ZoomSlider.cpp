// The zoom slider's knob, pointer and zoom.
#include "worldview/ui/ZoomSlider.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "toolkit/GameUIEvents.h"

#include "qf/PointerEvent.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

// Turns a finger dragged along a vertical track into a zoom from 0 at the top to 1 at the bottom,
// and moves the knob along. AppendChild picks out the knob and the touch region, and OnEvent
// routes pointer events to the handlers. A press on the region stores the finger, moves count only
// for that finger, and its release sets the stored pointer back to -1.
ZoomSlider::ZoomSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity) {}

ZoomSlider::~ZoomSlider() = default;

// The two parts are recognised by identifier and still passed on to the base class. The handlers
// cope with either one being absent.
void ZoomSlider::AppendChild(const NodePtr& child)
{
    if (child) {
        if (child->GetIdentifier() == Symbol("BUTTON_MAGNIFY"))
            m_Knob = child;
        else if (child->GetIdentifier() == Symbol("TOUCHREGION"))
            m_TouchRegion = child;
    }
    LayoutWidget::AppendChild(child);
}

bool ZoomSlider::OnEvent(const Event& event)
{
    bool handled = false;
    switch (event.m_Type) {
    case EventPointerPress:
        handled = OnPointerPress(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerMove:
        handled = OnPointerMove(static_cast<const PointerEvent&>(event));
        break;
    case EventPointerRelease:
        handled = OnPointerRelease(static_cast<const PointerEvent&>(event));
        break;
    case EventRefresh:
        handled = Refresh();
        break;
    default:
        break;
    }
    // An event consumed here does not reach the base class; releases return false and so always
    // do.
    return handled || LayoutWidget::OnEvent(event);
}

// Rounds to the nearest whole pixel before converting to the region's coordinates. Callers must
// have checked that the touch region exists.
void ZoomSlider::ToRegion(const PointerEvent& event, int& x, int& y) const
{
    x = int(std::floor(event.m_X + 0.5f));
    y = int(std::floor(event.m_Y + 0.5f));
    m_TouchRegion->TransformCoordinate(x, y);
}

bool ZoomSlider::OnPointerPress(const PointerEvent& event)
{
    // A knob held by one finger is not taken over by another.
    if (!m_TouchRegion || (m_HoldingPointer != -1 && event.m_Pointer != m_HoldingPointer))
        return false;
    int x = 0, y = 0;
    ToRegion(event, x, y);
    if (!m_TouchRegion->HitTest(x, y))
        return false;
    m_HoldingPointer = event.m_Pointer;
    return true;
}

bool ZoomSlider::OnPointerMove(const PointerEvent& event)
{
    if (event.m_Pointer != m_HoldingPointer || m_HoldingPointer == -1 || !m_TouchRegion)
        return false;
    int x = 0, y = 0;
    ToRegion(event, x, y);
    const float top = m_TouchRegion->GetTop();
    const float bottom = m_TouchRegion->GetBottom();
    if (m_Knob) {
        // For a region from 100 to 300, y 50 puts the centre at 150 and the zoom at 0.25. The
        // inner max keeps the upper limit from falling below the lower one, which std::clamp does
        // not allow.
        const int centre = std::clamp(int(top) + y, int(top), std::max(int(top), int(bottom)));
        const int width = int(m_Knob->GetRight() - m_Knob->GetLeft());
        m_Knob->SetBox(float(int(m_Knob->GetLeft())), float(centre - width / 2), float(width), float(width), true);
    }
    // A track of no height has no positions between its ends: the zoom
    // stays at the near end instead of dividing by nothing.
    const float height = bottom - top;
    const float zoom = height > 0.0f ? std::clamp(float(y) / height, 0.0f, 1.0f) : 0.0f;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr)
        scene->SetZoom(zoom);
    return true;
}

bool ZoomSlider::OnPointerRelease(const PointerEvent& event)
{
    if (event.m_Pointer == m_HoldingPointer)
        m_HoldingPointer = -1;
    return false;
}

bool ZoomSlider::Refresh()
{
    return false;
}

} // namespace qf::app
