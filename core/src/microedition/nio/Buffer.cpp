// Index checking of the native buffers, compiled out of release builds.
#include "microedition/nio/Buffer.h"

#include <cassert>

namespace nio {

int32_t Buffer::RequireValidIndex(int32_t index) const
{
    assert(index >= 0 && index < m_Limit);
    return index;
}

} // namespace nio
