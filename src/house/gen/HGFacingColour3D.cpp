// The facing shades of roof and wall faces.
#include "house/gen/HGFacingColour3D.h"

#include "qf/math/Color.h"

#include <cmath>

namespace qf::app {

namespace {

// Turns (x, y) by minus the angle and picks a level from the result. At 90 degrees the normal (1,
// 0) becomes about (0, -1), so it gets 0.95.
uint32_t FacingGrey(float x, float y, int angle)
{
    constexpr float kDegreesToRadians = 0.017453294f;
    const float a = -static_cast<float>(angle) * kDegreesToRadians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float turnedX = c * x - s * y;
    const float turnedY = s * x + c * y;
    // The order matters: y is tested before x, so a diagonal (0.707, 0.707) gets 0.5 and not 0.85.
    // When the normal is not a number each comparison fails and 0.6 remains.
    float level = 0.6f;
    if (turnedY < -0.5f)
        level = 0.95f;
    else if (turnedY > 0.5f)
        level = 0.5f;
    else if (turnedX > 0.5f)
        level = 0.85f;
    const qf::Color grey = qf::Color::Interpolate(qf::Color::BLACK, qf::Color::WHITE, level);
    return static_cast<uint32_t>(grey.m_R) | static_cast<uint32_t>(grey.m_G) << 8 |
           static_cast<uint32_t>(grey.m_B) << 16 | static_cast<uint32_t>(grey.m_A) << 24;
}

} // namespace

uint32_t HGFacingColour(const Vectormath::Aos::Vector3& normal, int angle)
{
    return FacingGrey(normal.getX(), normal.getY(), angle);
}

uint32_t HGFacingColour3D(const Vectormath::Aos::Vector3& normal, int angle)
{
    // Passing z as the second coordinate is the only difference from HGFacingColour; the height y
    // has no effect.
    return FacingGrey(normal.getX(), normal.getZ(), angle);
}

} // namespace qf::app
