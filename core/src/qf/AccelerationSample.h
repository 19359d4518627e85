// One reading of the accelerometer as the engine hands it on: the time since
// the previous reading and the acceleration in units of gravity, already
// turned to the interface orientation.
#pragma once

#include "vectormath/Vector3.h"

#include <cstdint>

namespace qf {

struct AccelerationSample {
    // Milliseconds since the previous sample; never negative.
    int32_t m_TimeDelta = 0;
    Vectormath::Aos::Vector3 m_Acceleration{0.0f, 0.0f, 0.0f};
};

} // namespace qf
