// The heads-up display's zoom slider: the player drags its knob along a
// track to set the camera's zoom directly, from 0 at the track's top to 1
// at its bottom. One pointer holds the knob from a press inside the touch
// region until it is released.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <memory>

namespace qf {
class PointerEvent;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZoomSlider : public LayoutWidget {
public:
    explicit ZoomSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZoomSlider() override;

    bool OnEvent(const Event& event) override;
    // Keeps the knob ("BUTTON_MAGNIFY") and the touch region ("TOUCHREGION").
    void AppendChild(const NodePtr& child) override;

    // A press inside the touch region takes the knob unless another
    // pointer holds it; consumed then.
    virtual bool OnPointerPress(const PointerEvent& event);
    // The holding pointer moves the knob and sets the zoom; consumed.
    virtual bool OnPointerMove(const PointerEvent& event);
    // The holding pointer lets go; never consumed.
    virtual bool OnPointerRelease(const PointerEvent& event);
    virtual bool Refresh();

    const NodePtr& GetKnob() const { return m_Knob; }
    const NodePtr& GetTouchRegion() const { return m_TouchRegion; }
    int32_t GetHoldingPointer() const { return m_HoldingPointer; }

private:
    // The event's position in whole units, in the touch region's coordinates.
    void ToRegion(const PointerEvent& event, int& x, int& y) const;

    NodePtr m_Knob;
    NodePtr m_TouchRegion;
    int32_t m_HoldingPointer = -1;
};

} // namespace qf::app
