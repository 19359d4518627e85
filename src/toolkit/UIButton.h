// The pressable widget of the game's screens: an optional touch region, a
// state machine driven by the pointer that pressed it, one clip per state,
// and handler lists by owner and kind. The click is deferred until the
// pressed look has been drawn.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qf {
class PointerEvent;
}

namespace qf::app {

class UIButton : public LayoutWidget {
public:
    enum ButtonState : int {
        ButtonStateIdle = 0,
        // The tracked pointer is inside.
        ButtonStatePressing = 1,
        // The tracked pointer was pressed inside and has moved out.
        ButtonStateNotInside = 2,
        // Released inside: the click is pending.
        ButtonStateReleased = 3,
        ButtonStateDisabled = 4,
    };

    enum ButtonEvent : int {
        ButtonEventPress = 0,
        ButtonEventReleaseInside = 1,
        ButtonEventClick = 2,
    };

    enum InputFlags : uint8_t {
        InputFlagBlockHandled = 0x01,
        InputFlagDisabled = 0x02,
    };

    struct ButtonEventHandler {
        // Identifies who registered the handler; never dereferenced.
        const void* m_Owner = nullptr;
        ButtonMethod m_Handler;
        ButtonEvent m_Event = ButtonEventPress;
    };

    explicit UIButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Also makes `identifier` the node's name.
    UIButton(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIButton() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    bool SendEvent(const Event& event) override;
    bool HitTest(int x, int y) override;
    void SetEnabled(bool enabled) override;
    void Init() override;

    // Calls every click handler.
    virtual void OnClick();
    // Plays the clip of `state`, when it has one.
    virtual void UpdateAnimation(int state);

    void SetStateAnimation(int state, const qf::Symbol& clip);
    void SetDefaultAnimations();

    // Duplicates are allowed.
    void AddHandler(const void* owner, ButtonMethod handler, ButtonEvent kind);
    // Replaces the owner's handlers of that kind by `handler`.
    void SetHandler(const void* owner, ButtonMethod handler, ButtonEvent kind);
    void ClearHandler(const void* owner, ButtonEvent kind);
    void ClearAllHandlers(ButtonEvent kind);

    void SetInputEnabled(bool enabled);
    // Whether presses and moves the button handled stop there.
    void SetBlockHandledInput(bool block);
    // Forgets the pointer; a pressed or released button goes back to idle and
    // its pending click is dropped.
    void Reset();

    // What screens and layers do to wire a button: `owner`'s click handlers
    // on it become `method`, followed by one that plays `sound` unless that
    // is the empty symbol. An empty button is ignored. A button wired with
    // one of the game's back sounds becomes a back button.
    static void WireClick(const std::shared_ptr<UIButton>& button, const void* owner, const ButtonMethod& method,
                          const Symbol& sound);

    // Whether the button leads back (its click plays a back sound): the
    // back key presses the screen's shown back button.
    bool IsBackButton() const { return m_BackButton; }
    // Makes a button wired without a back sound lead back all the same (a
    // back that plays no sound of its own); wiring it again decides anew.
    void SetBackButton(bool back) { m_BackButton = back; }
    static bool IsBackSound(const Symbol& sound);

    int GetState() const { return m_State; }
    int GetDrawnState() const { return m_DrawnState; }
    int GetTrackedPointer() const { return m_TrackedPointer; }
    uint8_t GetInputFlags() const { return m_InputFlags; }
    const std::vector<ButtonEventHandler>& GetHandlers() const { return m_Handlers; }
    const std::shared_ptr<scene2d_new::Group>& GetTouchRegion() const { return m_TouchRegion; }

protected:
    // Its update is the widget's and the deferred click.
    bool CanUpdateRest() const override;
    bool OnNodeAddEvent(const Event& event);
    bool OnPointerPressEvent(const PointerEvent& event);
    bool OnPointerMoveEvent(const PointerEvent& event);
    bool OnPointerReleaseEvent(const PointerEvent& event);
    bool OnPointerCancelEvent(const PointerEvent& event);
    bool SendPointerPressEvent(const Event& event);
    bool SendPointerMoveEvent(const Event& event);

    std::shared_ptr<scene2d_new::Group> m_TouchRegion;
    int32_t m_TrackedPointer = -1;
    uint8_t m_InputFlags = InputFlagBlockHandled;
    std::map<int, qf::Symbol> m_StateAnimations;
    int m_DrawnState = ButtonStateIdle;
    int m_State = ButtonStateIdle;
    std::vector<ButtonEventHandler> m_Handlers;
    bool m_BackButton = false;

private:
    // Enters `state`, playing its clip, unless the button is in it already.
    void ChangeState(int state);
    // Calls the handlers of `kind` in registration order.
    void CallHandlers(ButtonEvent kind);
    // A release drawn as pressed: the update clicks.
    bool IsClickDue() const;
    bool IsInputEnabled() const { return (m_InputFlags & InputFlagDisabled) == 0; }
    bool IsHitAt(float x, float y);
};

} // namespace qf::app
