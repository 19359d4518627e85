// The developer menu's vertical slider: dragging along its track sets a
// value between its bounds, the top of the track being the maximum.
#pragma once

#include "qf/scene2dnew/Node.h"

#include <functional>

namespace qf {
class PointerEvent;

namespace debug {

class DebugMenuSlider : public scene2d_new::Node {
public:
    // The creator sets the value.
    DebugMenuSlider(float minimum, float maximum);
    ~DebugMenuSlider() override;

    static int GetSliderWidth() { return 40; }

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    // Tells the value-changed function, when one is set.
    virtual void OnValueChange();

    // `y` is in the slider's own coordinates, as its pointer events are.
    void UpdateValue(int x, int y);

    float m_Value = 0.0f;
    float m_Minimum;
    float m_Maximum;
    std::function<void(float)> m_ValueChanged;
    // -1 while no pointer drags the slider.
    int m_TrackedPointer = -1;

private:
    bool OnPointerPress(const PointerEvent& event);
    bool OnPointerMove(const PointerEvent& event);
    bool OnPointerRelease(const PointerEvent& event);
    bool OnPointerCancel(const PointerEvent& event);
};

} // namespace debug
} // namespace qf
