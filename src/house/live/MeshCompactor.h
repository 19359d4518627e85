// The location's static scenery gathered into few batches, and the compacted
// submeshes that stand for a node's meshes. Declared here with what world
// preparation calls; built with the render pass's house stand-ins.
#pragma once

#include "house/IMeshCompactor.h"

namespace m3g {
class Group;
}

namespace qf::app {

class MeshCompactor : public IMeshCompactor {
public:
    MeshCompactor(::m3g::Group* scenery, bool keepOriginals);
    virtual ~MeshCompactor();
    MeshCompactor(const MeshCompactor&) = delete;
    MeshCompactor& operator=(const MeshCompactor&) = delete;

    void CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                          std::vector<SubmeshInstance>& out) override;
    void SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible) override;
    void FreeOriginalMeshes(bool all);
};

} // namespace qf::app
