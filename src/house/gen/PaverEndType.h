// What lies beyond one end of a pool's paver strip, which decides how the
// strip closes that end.
#pragma once

#include <cstdint>

namespace qf::app {

enum class PaverEndType : int32_t {
    // Nothing pool-like beyond: a convex corner of the rim.
    END_OUTER_CORNER = 0,
    // The pool row goes on straight beyond the end, in a touching pool.
    END_STRAIGHT = 1,
    // The tile straight ahead outside the rim is a pool tile: a concave
    // corner of the pool group.
    END_INNER_CORNER = 2,
};

} // namespace qf::app
