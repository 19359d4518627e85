// Typed element copies between scene-graph arrays.
#pragma once

#include "microedition/array.h"

#include <cstdint>

namespace midp {

class System {
public:
    // destination[destinationIndex + i] = source[sourceIndex + i] for i from 0
    // upward. Unchecked (asserted in debug builds): the caller keeps both
    // ranges inside their arrays.
    static void Arraycopy(const array<unsigned short>& source, int32_t sourceIndex,
                          array<unsigned short>& destination, int32_t destinationIndex, int32_t count);
    static void Arraycopy(const array<float>& source, int32_t sourceIndex, array<float>& destination,
                          int32_t destinationIndex, int32_t count);
};

} // namespace midp
