// A frame's world-space debug shapes, collected as coloured lines for the
// developer overlay to draw on top of the frame. Nothing draws the batch in
// this build: its lines stay readable for tests.
#pragma once

#include "qf/math/Color.h"
#include "vectormath/Vector4.h"

#include <vector>

namespace qf {
namespace debug {

class DebugGraphics {
public:
    struct Line {
        // World-space points with w = 1.
        Vectormath::Aos::Vector4 m_Start;
        Vectormath::Aos::Vector4 m_End;
        Color m_Colour;
        // 0 a plain line, 1 an arrow whose head is at the end.
        int m_Style = 0;
    };

    DebugGraphics() = default;
    virtual ~DebugGraphics() = default;

    // Appends the twelve edges of the box between the two corners, style 0.
    // Instantiated for Vectormath's Vector3 and Point3.
    template <typename T>
    void DrawAABB(const T& minimum, const T& maximum, const Color& colour);

    // Producers append to the list directly; in insertion order.
    std::vector<Line> m_Lines;
};

} // namespace debug
} // namespace qf
