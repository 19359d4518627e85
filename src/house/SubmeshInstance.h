// One source submesh of compacted scenery, as the compactor hands it out for
// the meshes of a node: the submesh and the node instance through which its
// mesh was reached (null when reached directly). The compactor keeps what
// replaced each one under this pair.
#pragma once

#include <cstddef>

namespace m3g {
class NodeInstance;
class Submesh;
} // namespace m3g

namespace qf::app {

struct SubmeshInstance {
    ::m3g::Submesh* m_Submesh = nullptr;
    ::m3g::NodeInstance* m_Instance = nullptr;

    bool operator==(const SubmeshInstance& other) const
    {
        return m_Submesh == other.m_Submesh && m_Instance == other.m_Instance;
    }
};

// The two pointer values combined by exclusive or.
struct SubmeshInstanceHash {
    size_t operator()(const SubmeshInstance& key) const
    {
        return reinterpret_cast<size_t>(key.m_Submesh) ^ reinterpret_cast<size_t>(key.m_Instance);
    }
};

} // namespace qf::app
