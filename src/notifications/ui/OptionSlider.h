// A widget of the options page for a value from 0.0 to 1.0: the fill bar
// "FILL" shows it, "BTN_MINUS" and "BTN_PLUS" step it by a tenth, and a
// finger pressed inside the widget drags it.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf {
class PointerEvent;
}

namespace qf::app {

class ProgressBar;
class UIButton;

class OptionSlider : public LayoutWidget {
public:
    explicit OptionSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~OptionSlider() override;

    // Press, move, release and cancel go to the pointer handlers, none of
    // which consumes; then the widget's usual handling.
    bool OnEvent(const Event& event) override;

    // Finds the fill and the buttons, binds the buttons (when both exist),
    // shows `value` and keeps `callback` for every change.
    void Init(float value, std::function<void(float)> callback);
    // The shown value (below 0 taken as 0) plus `step`, within 0..1, shown
    // and reported.
    void ChangeValue(float step);
    // Shows the value without reporting it.
    void SetValueGraphic(float value);

    void OnPointerPressed(const PointerEvent& press);
    void OnPointerMoved(const PointerEvent& move);
    void OnPointerReleased(const PointerEvent& release);

    int32_t GetPointer() const { return m_Pointer; }
    const std::shared_ptr<ProgressBar>& GetFill() const { return m_Fill; }

private:
    // The value at the pointer's x, within 0..1, shown and reported.
    void DragTo(int x);

    std::shared_ptr<ProgressBar> m_Fill;
    std::shared_ptr<UIButton> m_Minus;
    std::shared_ptr<UIButton> m_Plus;
    std::function<void(float)> m_OnChange;
    int32_t m_Pointer = -1;
};

} // namespace qf::app
