// The town scenery's mesh compactor as the models reach it: the compacted
// submeshes that stand for a node's meshes, and their visibility. The world
// owns the compactor and installs the accessor; without one, models collect
// nothing.
#pragma once

#include "house/SubmeshInstance.h"

#include <functional>
#include <vector>

namespace m3g {
class Node;
class NodeInstance;
} // namespace m3g

namespace qf::app {

class IMeshCompactor {
public:
    // Appends the compacted submeshes that came from the node's subtree.
    virtual void CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                                  std::vector<SubmeshInstance>& out) = 0;
    virtual void SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible) = 0;

protected:
    ~IMeshCompactor() = default;
};

using MeshCompactorAccessor = std::function<IMeshCompactor*()>;

// The world's compactor through the installed accessor; null without one.
IMeshCompactor* GetMeshCompactor();
// Installs the accessor (an empty one withdraws it).
void SetMeshCompactorAccessor(MeshCompactorAccessor accessor);

} // namespace qf::app
