// The facing shade of outside walls.
#include "house/gen/HGFacingColour3D.h"

#include "vectormath/Matrix3.h"

namespace qf::app {

qf::Color HGFacingColour3D(const Vectormath::Aos::Vector3& normal, float angle)
{
    constexpr float kFacingDegreesToRadians = 0.017453292f;
    const Vectormath::Aos::Vector3 turned =
        Vectormath::Aos::Matrix3::rotationY(-angle * kFacingDegreesToRadians) * normal;
    const float f = turned.getZ();
    const float h = turned.getX();
    float level = 0.6f;
    if (f < -0.5f)
        level = 0.95f;
    else if (f > 0.5f)
        level = 0.5f;
    else if (h > 0.5f)
        level = 0.85f;
    return qf::Color::Interpolate(qf::Color::BLACK, qf::Color::WHITE, level);
}

} // namespace qf::app
