// The draw record of the render list: one visible submesh with the keys the
// list is sorted by and the matrices it is drawn with, copied by value.
#pragma once

#include "qf/Memory.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class AppearanceBase;
class IndexBuffer;
class Mesh;
class Submesh;
class VertexBuffer;

struct SortedRenderNode {
    // Not counted: the scene keeps the mesh alive while its list is in use.
    const Mesh* mesh = nullptr;
    // The mesh's model-to-world matrix, owned by the mesh.
    const Vectormath::Aos::Matrix4* modelMatrix = nullptr;
    // An outer matrix pushed before the model matrix; null when none.
    const Vectormath::Aos::Matrix4* parentMatrix = nullptr;
    int layer = 0;
    // The compositing mode's blending; REPLACE (68) without a compositing mode.
    int blending = 68;
    bool skinned = false;
    AppearanceBase* appearance = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    Submesh* submesh = nullptr;
    // 1-based position in the list when the record was appended.
    int order = 0;
    // At most 0: farther from the camera is more negative.
    float depth = 0.0f;
};

using RenderNodeList = vnstl::vector<SortedRenderNode, qf::VNSTLAllocator>;

} // namespace m3g
