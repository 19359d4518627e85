// The data of one input event handed to a scene: three pointer tracks, each
// with its pointer id and three points (first, second, current), and the
// elapsed milliseconds of a gesture.
#pragma once

#include <array>
#include <cstdint>

namespace qf::app {

struct GameInputPoint {
    int32_t m_X = 0;
    int32_t m_Y = 0;
};

struct GameInputPointerTrack {
    // -1 for a track that follows no pointer.
    int32_t m_Id = -1;
    // How many of the points hold a position.
    int32_t m_PointCount = 0;
    std::array<GameInputPoint, 3> m_Points {};

    // How far the current point lies from the second one, squared. In
    // floating point, so that no pair of positions overflows.
    float DragDistanceSq() const
    {
        const float dx = float(m_Points[1].m_X) - float(m_Points[2].m_X);
        const float dy = float(m_Points[1].m_Y) - float(m_Points[2].m_Y);
        return dx * dx + dy * dy;
    }
};

struct GameInputEventArg {
    std::array<GameInputPointerTrack, 3> m_Tracks {};
    int32_t m_ElapsedMs = 0;
};

} // namespace qf::app
