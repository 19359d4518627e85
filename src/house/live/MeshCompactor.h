// Static scenery (the town map, a lot's scenery) merged into few big meshes:
// the submeshes that can share one draw are copied, in the root's space,
// into one vertex buffer per batch, each keeping its own index buffer as a
// submesh of the merged mesh. The sources are hidden and may be freed; the
// merged submesh of each source stays addressable, so parts of an object can
// be shown or hidden later, and each is culled by its own box.
#pragma once

#include "house/IMeshCompactor.h"

#include "microedition/ReferenceCountedPointer.h"
#include "qf/renderer/SortedRenderNode.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace m3g {
class AppearanceBase;
class Group;
class Mesh;
class Node;
class NodeInstance;
class Submesh;
} // namespace m3g

namespace qf::app {

namespace gamecamera {
class Frustum;
}

class MeshData;

// The most source submeshes one merged mesh takes; offered to the debug menu.
extern int g_MaxSubmeshCount;

class MeshCompactor : public IMeshCompactor {
public:
    using MeshPointer = midp::ReferenceCountedPointer<::m3g::Mesh>;
    using SubmeshPointer = midp::ReferenceCountedPointer<::m3g::Submesh>;

    // One future merged mesh: the vertices gathered so far and its sources.
    struct AppearanceData {
        AppearanceData() { m_Instances.reserve(256); }
        uint32_t m_VertexCount = 0;
        std::vector<SubmeshInstance> m_Instances;
    };

    // What replaced one merged source submesh.
    struct SourceRecord {
        SubmeshPointer m_MergedSubmesh;
        // The box of its vertices in the root's space.
        Vectormath::Aos::Vector3 m_BoundsMin{0.0f};
        Vectormath::Aos::Vector3 m_BoundsMax{0.0f};
        bool m_Hidden = false;
        // The source is held while the compactor lives, so that freeing the
        // originals twice, or after the scene let them go, never reaches a
        // submesh that is gone.
        SubmeshPointer m_Source;
        bool m_Freed = false;
    };

    // Merges everything mergeable under the root (normals copied too with
    // `withNormals`) and hides the merged sources. A null root merges nothing.
    MeshCompactor(::m3g::Group* root, bool withNormals);
    virtual ~MeshCompactor();
    MeshCompactor(const MeshCompactor&) = delete;
    MeshCompactor& operator=(const MeshCompactor&) = delete;

    // IMeshCompactor: appends every submesh under the node with the node
    // instance it was reached through: a node instance passes itself on into
    // the node it shows, a group its instance into each child, a mesh gives
    // its submeshes in order; other nodes and a null node give nothing.
    void CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                          std::vector<SubmeshInstance>& out) override;
    // Hides (false) or shows again the merged submeshes of the sources;
    // sources that were not merged are ignored. Takes effect at the next
    // culling.
    void SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible) override;

    // Each merged submesh is shown exactly when its source is not hidden and
    // its box is in the frustum.
    virtual void PerformVisibilityCulling(const gamecamera::Frustum& frustum);
    // Adds every merged mesh to the list; its vertices are in the root's space.
    virtual void OnRender(::m3g::RenderNodeList& list) const;
    virtual void ApplyTintColour(uint32_t colour);
    // Takes the merged sources out of the scene: a submesh out of a mesh that
    // has others, else the whole mesh out of its parent. Sources reached
    // through a node instance stay. With `clean` the groups left empty under
    // the root go too.
    virtual void FreeOriginalMeshes(bool clean);

    // The record of a merged source; null for one that was not merged.
    const SourceRecord* FindRecord(const SubmeshInstance& source) const;
    // The merged meshes by appearance, in the order the appearances were met.
    const std::vector<std::pair<::m3g::AppearanceBase*, std::vector<MeshPointer>>>& GetMergedMeshes() const
    {
        return m_MergedMeshes;
    }
    size_t GetSourceCount() const { return m_SourceSubmeshes.size(); }

private:
    // Where a collected source goes: its batch and its place there.
    struct Slot {
        size_t m_Appearance = 0;
        size_t m_Entry = 0;
        size_t m_Index = 0;
    };
    // One batch being filled.
    struct Fill;

    // Calls `visit(mesh, instance, world)` for every mesh that may be merged
    // under the group, in order, skipping animated subtrees, animation
    // targets, camera-aligned groups and skinned meshes.
    template <typename Visit>
    void Walk(::m3g::Group* group, ::m3g::NodeInstance* instance, const Vectormath::Aos::Matrix4& world,
              std::vector<const ::m3g::Node*>& path, Visit& visit);
    void CollectUniqueAppearances(::m3g::Mesh& mesh, ::m3g::NodeInstance* instance);
    // Copies the mesh's merged submeshes into their batches.
    void FillMeshData(::m3g::Mesh& mesh, ::m3g::NodeInstance* instance, const Vectormath::Aos::Matrix4& world,
                      std::vector<std::vector<Fill>>& fills);
    // The mesh's vertices in the root's space, with their coordinates,
    // normals and colours.
    void CopyToScratch(const ::m3g::Mesh& mesh, const Vectormath::Aos::Matrix4& world);

    bool m_WithNormals = false;
    std::vector<float> m_ScratchPositions;
    std::vector<float> m_ScratchTexCoords;
    std::vector<float> m_ScratchNormals;
    std::vector<uint32_t> m_ScratchColours;
    uint32_t m_ScratchCapacity = 0;
    // Whether the mesh in the scratch arrays brought colours.
    bool m_ScratchHasColours = false;
    midp::ReferenceCountedPointer<::m3g::Group> m_Group;
    // Objects animated by a group's clips, met during construction.
    std::unordered_set<const void*> m_AnimationTargets;
    // The batches being gathered, by appearance in the order met.
    std::vector<std::pair<::m3g::AppearanceBase*, std::vector<AppearanceData>>> m_Appearances;
    std::unordered_map<SubmeshInstance, Slot, SubmeshInstanceHash> m_Slots;
    std::unordered_map<SubmeshInstance, SourceRecord, SubmeshInstanceHash> m_SourceSubmeshes;
    std::vector<std::pair<::m3g::AppearanceBase*, std::vector<MeshPointer>>> m_MergedMeshes;
};

} // namespace qf::app
