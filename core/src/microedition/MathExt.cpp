// The runtime's angle normalisation is the engine's own.
#include "microedition/MathExt.h"

#include "qf/math/Angle.h"

namespace MathExt {

float normaliseAngleDegrees(float degrees)
{
    return qf::math::normaliseAngleDegrees(degrees);
}

} // namespace MathExt
