// Follows the pointers of a screen layer for its gestures. For now it tracks
// presses, moves, releases and cancels and reports no swipes.
#pragma once

#include <cstdint>
#include <map>

namespace qf {
class Event;
class Timestep;
}

namespace qf::app {

class GestureProcessor {
public:
    GestureProcessor();
    ~GestureProcessor();

    // Follows pointer events; the result is never used to consume anything.
    bool OnEvent(const Event& event);
    void OnUpdate(const Timestep& timestep);

    bool HasSwipeLeft() const { return false; }
    bool HasSwipeRight() const { return false; }
    // How many pointers are down now.
    int GetPointerCount() const { return static_cast<int>(m_Pointers.size()); }

private:
    struct PointerPosition {
        float m_X = 0.0f;
        float m_Y = 0.0f;
    };

    std::map<int32_t, PointerPosition> m_Pointers;
};

} // namespace qf::app
