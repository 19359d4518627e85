// The widget that follows one pointer from press to release: it shows
// pressed, dragged-out and released states and reports a click, either to
// its click handler or as a ClickEvent that bubbles up from the button.
#pragma once

#include "qf/Event.h"
#include "qf/scene2dnew/Widget.h"

#include <functional>
#include <memory>

namespace qf {
class PointerEvent;
}

namespace qf::scene2d_new::layouts {

class Button;

// A button was clicked.
class ClickEvent : public BaseEvent<EventClick, _ClickEventName> {
public:
    explicit ClickEvent(Button* button) : m_Button(button) {}

    Button* m_Button;
};

class Button : public Widget {
public:
    enum ButtonState : int {
        ButtonStateNormal = 0,
        ButtonStatePressed = 1,
        // Pressed, with the pointer outside the button.
        ButtonStatePressedOutside = 2,
        // Released inside: the click is due.
        ButtonStateReleased = 3,
    };

    Button();
    explicit Button(const std::shared_ptr<LayoutEntity>& entity);
    ~Button() override;

    bool OnEvent(const Event& event) override;
    // The actual state follows the requested one; a release is shown pressed
    // for at least one update, clicks, shows released for one, then normal.
    void OnUpdate(const Timestep& timestep) override;
    // Tests the touch area ("_touch") when there is one, else the own box.
    bool HitTest(int x, int y) override;
    void AppendChild(const NodePtr& child) override;
    // Locking a button that tracks a pointer returns it to normal first.
    void SetTransitionLocked(bool locked) override;

    virtual void OnClick();
    // The requested state.
    virtual void SetState(ButtonState state);
    // Calls OnStateChanged when the state changes.
    virtual void SetActualState(ButtonState state);
    virtual void OnStateChanged(ButtonState previous);

    // A pointer event reaches a child as a plain PointerEvent of its kind
    // (a parent's broadcast makes a copy in the child's coordinates), so the
    // handlers take that type.
    bool OnPointerPress(const PointerEvent& event);
    bool OnPointerMove(const PointerEvent& event);
    bool OnPointerRelease(const PointerEvent& event);
    bool OnPointerCancel(const PointerEvent& event);

    ButtonState GetState() const { return m_RequestedState; }
    ButtonState GetActualState() const { return m_ActualState; }
    // -1 when no pointer is tracked.
    int GetTrackedPointer() const { return m_TrackedPointer; }
    void SetCancelWhenDraggedOut(bool cancel) { m_CancelWhenDraggedOut = cancel; }
    bool GetCancelWhenDraggedOut() const { return m_CancelWhenDraggedOut; }
    // What a press that presses the button returns.
    void SetConsumePress(bool consume) { m_ConsumePress = consume; }
    bool GetConsumePress() const { return m_ConsumePress; }
    const NodePtr& GetTouchArea() const { return m_TouchArea; }
    // Replaces the ClickEvent; an empty handler brings it back.
    void SetClickHandler(std::function<void()> handler) { m_ClickHandler = std::move(handler); }

protected:
    ButtonState m_ActualState = ButtonStateNormal;
    ButtonState m_RequestedState = ButtonStateNormal;
    int m_TrackedPointer = -1;
    bool m_CancelWhenDraggedOut = false;
    bool m_ConsumePress = true;
    NodePtr m_TouchArea;
    std::function<void()> m_ClickHandler;

private:
    // The start of every pointer handler: false when disabled, which also
    // forgets the tracked pointer; else whether the event's local position hits.
    bool TrackableHit(const PointerEvent& event, bool& hit);
    bool IsPressed() const { return m_ActualState == ButtonStatePressed; }
};

} // namespace qf::scene2d_new::layouts
