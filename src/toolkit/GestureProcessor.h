// Recognises a horizontal swipe of one finger across the screen. A screen
// layer feeds it every event before its widgets and clears it at the start of
// every update, so a screen reads a swipe right after the release.
#pragma once

#include "qf/IEventListener.h"

#include <cstdint>

namespace qf {
class PointerEvent;
class Timestep;
}

namespace qf::app {

class GestureProcessor : public IEventListener {
public:
    enum SwipeBits : uint32_t {
        SwipeLeft = 1,
        SwipeRight = 2,
    };

    // The screen size is the application's at construction.
    GestureProcessor();
    ~GestureProcessor() override;

    // Follows the pointer; never consumes, so the widgets see every event.
    bool OnEvent(const Event& event) override;
    // Forgets the swipes of the last frame.
    void OnUpdate(const Timestep& timestep);

    bool HasSwipeLeft() const { return (m_Swipes & SwipeLeft) != 0; }
    bool HasSwipeRight() const { return (m_Swipes & SwipeRight) != 0; }
    // How many pointers are followed: one at most.
    int GetPointerCount() const { return m_PointerId != -1 ? 1 : 0; }
    int32_t GetPointerId() const { return m_PointerId; }

protected:
    bool OnPointerPressEvent(const PointerEvent& event);
    bool OnPointerMoveEvent(const PointerEvent& event);
    bool OnPointerReleaseEvent(const PointerEvent& event);
    bool OnPointerCancelEvent(const PointerEvent& event);

private:
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    int32_t m_PointerId = -1;
    int32_t m_StartX = 0;
    int32_t m_StartY = 0;
    uint32_t m_Swipes = 0;
};

} // namespace qf::app
