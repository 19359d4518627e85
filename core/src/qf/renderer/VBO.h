// The vertices of a batch of small meshes merged into one draw: positions
// already in world space, colours and texture coordinates already baked, in
// one interleaved array the renderer reuses from batch to batch.
#pragma once

#include "qf/Memory.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>

namespace qf::m3g {

class VBO {
public:
    // One interleaved vertex: 24 bytes, the stride the batch is drawn with.
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 24, "a merged vertex is drawn with a stride of 24 bytes");
    static_assert(offsetof(Vertex, r) == 12 && offsetof(Vertex, u) == 16, "merged vertex layout");

    using VertexList = vnstl::vector<Vertex, qf::VNSTLAllocator>;

    VertexList m_Vertices;
    // Set when a batch starts, cleared when it is drawn.
    bool m_Dirty = true;
};

} // namespace qf::m3g
