// Counting and indexing of axis flags.
#include "qf/math/Axis.h"

namespace qf::math::Axis {

int Count(uint32_t flags)
{
    return ((flags & X) ? 1 : 0) + ((flags & Y) ? 1 : 0) + ((flags & Z) ? 1 : 0);
}

int AxisToIndex(uint32_t flag)
{
    if (flag & X)
        return 0;
    if (flag & Y)
        return 1;
    if (flag & Z)
        return 2;
    return 0;
}

} // namespace qf::math::Axis
