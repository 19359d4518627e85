// A two-state switch of the game's screens: idle, active or disabled, each
// shown by a clip, with a further clip while a finger holds it. A click only
// tells its handlers; the owner decides whether it becomes active.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf {
class PointerEvent;
}

namespace qf::app {

class UIToggle : public LayoutWidget {
public:
    enum ToggleState : int32_t {
        ToggleStateIdle = 0,
        ToggleStateActive = 1,
        ToggleStateDisabled = 2,
    };

    using ClickHandler = std::function<void(const UIToggle*)>;

    explicit UIToggle(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIToggle() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;

    // "IDLE", "PRESSING", "ACTIVE" and "DISABLED"; no pressed look when the
    // layout lacks the pressing clip.
    void SetDefaultAnimations();
    // Does not restart the clip shown; the disabled clip goes back to "DISABLED".
    void SetAnimations(const Symbol& idle, const Symbol& pressing, const Symbol& active);
    // True activates from any state; false idles only an active toggle.
    void SetActivated(bool activated);
    // True disables; false idles only a disabled toggle.
    void SetDisabled(bool disabled);
    void AddClickHandler(ClickHandler handler);
    // Starts the clip of the held look or of the state when it is not the
    // one shown; a clip the layout lacks leaves the look as it was.
    void SetAnimationForState();

    int32_t GetState() const { return m_State; }
    int32_t GetPointerId() const { return m_PointerId; }
    const Symbol& GetCurrentAnimation() const { return m_CurrentAnimation; }
    const Symbol& GetPressingAnimation() const { return m_PressingAnimation; }

protected:
    bool OnNodeAddEvent(const Event& event);
    bool OnPointerPress(const PointerEvent& event);
    bool OnPointerMove(const PointerEvent& event);
    bool OnPointerRelease(const PointerEvent& event);
    bool OnPointerCancel(const PointerEvent& event);

private:
    // Forgets a pressing clip the layout does not have.
    void CheckPressingAnimation();
    bool IsHitAt(float x, float y);

    int32_t m_State = ToggleStateIdle;
    int32_t m_PointerId = -1;
    Symbol m_CurrentAnimation;
    Symbol m_IdleAnimation;
    Symbol m_ActiveAnimation;
    Symbol m_DisabledAnimation;
    Symbol m_PressingAnimation;
    std::vector<ClickHandler> m_ClickHandlers;
    NodePtr m_TouchRegion;
};

} // namespace qf::app
