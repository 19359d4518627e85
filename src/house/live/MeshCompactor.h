// The compacted static scenery of the shown location. Until the compaction
// itself lands, the compactor keeps its source meshes and draws them as they
// are: it collects them once, culls each by its world box, hides and shows
// them as submesh instances, and tints them.
#pragma once

#include "house/IMeshCompactor.h"

#include "microedition/ReferenceCountedPointer.h"
#include "qf/renderer/SortedRenderNode.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <vector>

namespace m3g {
class Group;
class Mesh;
class Node;
class NodeInstance;
} // namespace m3g

namespace qf::app {

namespace gamecamera {
class Frustum;
}

class MeshCompactor : public IMeshCompactor {
public:
    // Collects every mesh under the scenery with its world matrix and box,
    // as they stand now: the scenery is static. The flag is the compaction's
    // and is not read here.
    MeshCompactor(::m3g::Group* scenery, bool flag);
    virtual ~MeshCompactor();
    MeshCompactor(const MeshCompactor&) = delete;
    MeshCompactor& operator=(const MeshCompactor&) = delete;

    // IMeshCompactor: the instances of the meshes under the node (the node
    // itself included), in collection order; the instance is not read.
    void CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                          std::vector<SubmeshInstance>& out) override;
    void SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible) override;

    // Each mesh's box against the frustum; until the first call every mesh
    // counts as in view.
    virtual void PerformVisibilityCulling(const gamecamera::Frustum& frustum);
    // Adds the meshes that are shown, in view and have rendering enabled.
    virtual void OnRender(::m3g::RenderNodeList& list);
    virtual void ApplyTintColour(uint32_t colour);
    // The compaction would drop its sources here; the stand-in draws them.
    virtual void FreeOriginalMeshes(bool free) { (void)free; }

    // The number of meshes kept, and whether one is shown and in view.
    int GetMeshCount() const { return int(m_Entries.size()); }
    bool IsMeshShown(int index) const { return m_Entries[size_t(index)].m_Shown; }
    bool IsMeshInView(int index) const { return m_Entries[size_t(index)].m_InView; }

private:
    struct Entry {
        midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
        Vectormath::Aos::Matrix4 m_World;
        Vectormath::Aos::Point3 m_Centre;
        Vectormath::Aos::Vector3 m_HalfSize;
        bool m_Shown = true;
        bool m_InView = true;
    };
    void Collect(::m3g::Node* node, const Vectormath::Aos::Matrix4& parent);

    // Filled once by the constructor: the draw list points at the matrices.
    std::vector<Entry> m_Entries;
    std::vector<::m3g::Mesh*> m_Meshes;
};

} // namespace qf::app
