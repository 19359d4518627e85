// The highest write stamp among the objects a kept answer was read from.
// Stamps only rise and a write gives its object a stamp above every earlier
// one, so the highest stays exactly while none of those objects (nor the
// whole database) was written.
#pragma once

#include "qf/serialization/Database.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qf::app {

inline uint64_t HighestObjectWriteStamp(const serialization::Database& database, const std::vector<int>& objects)
{
    uint64_t highest = 0;
    for (const int object : objects)
        highest = std::max(highest, database.GetObjectWriteStamp(object));
    return highest;
}

} // namespace qf::app
