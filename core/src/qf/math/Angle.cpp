// Reduction of angles in degrees by whole turns.
#include "qf/math/Angle.h"

#include <cmath>

namespace qf::math {

namespace {

// Beyond this magnitude 360 * turns no longer rounds exactly in single
// precision, so the turn-counting formula below drifts.
constexpr float kExactTurnsLimit = 16777216.0f;

// The remainder by whole turns, exact for every float, with the same
// half-open ranges as the turn-counting formula.
float ReduceExactly(float degrees)
{
    float r = std::fmod(degrees, 360.0f);
    if (degrees > 0.0f) {
        if (r >= 180.0f)
            r -= 360.0f;
    } else if (r <= -180.0f) {
        r += 360.0f;
    }
    return r;
}

} // namespace

float normaliseAngleDegrees(float degrees)
{
    if (degrees >= -180.0f && degrees <= 180.0f)
        return degrees;
    const float recip360 = 0.0027777778f;
    float result;
    if (degrees > 180.0f) {
        const float turns = std::floor((degrees + 180.0f) * recip360);
        result = degrees - 360.0f * std::fmax(1.0f, turns);
    } else {
        const float turns = std::floor((180.0f - degrees) * recip360);
        result = degrees + 360.0f * std::fmax(1.0f, turns);
    }
    // The rounded product can count one turn too many just below an odd
    // multiple of 180 (899.99994 would give -180.00006), and huge angles
    // lose whole turns: both take the exact remainder instead.
    if (!(result >= -180.0f && result <= 180.0f) || std::fabs(degrees) >= kExactTurnsLimit)
        return ReduceExactly(degrees);
    return result;
}

} // namespace qf::math
