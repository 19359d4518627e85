// One submesh of the town's compacted scenery, as the compactor hands it out
// for the meshes of a node: which batch holds it and where in that batch.
#pragma once

#include <cstdint>

namespace qf::app {

struct SubmeshInstance {
    int32_t m_Batch = -1;
    int32_t m_Index = -1;

    bool operator==(const SubmeshInstance& other) const
    {
        return m_Batch == other.m_Batch && m_Index == other.m_Index;
    }
};

} // namespace qf::app
