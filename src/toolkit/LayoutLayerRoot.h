// The root widget of every game screen layer: it takes nodes out of the tree
// on request at once and keeps them alive until the end of its next update,
// so that no node is destroyed inside code of its own that is still running.
// It follows the layer's size.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <vector>

namespace qf::app {

class LayoutLayerRoot : public LayoutWidget {
public:
    LayoutLayerRoot();
    ~LayoutLayerRoot() override;

    // Takes safe-removal requests (consumed) and resizes (not consumed).
    bool OnEvent(const Event& event) override;
    // Releases the pending nodes after the tree's update.
    void OnUpdate(const Timestep& timestep) override;

    // Detaches `node` from its parent now and releases it after the next
    // update.
    void RemoveNodeSafely(const NodePtr& node);
    // The same for every child.
    void RemoveChildrenSafely();

    const std::vector<NodePtr>& GetPendingRemovals() const { return m_PendingRemovals; }

private:
    std::vector<NodePtr> m_PendingRemovals;
};

} // namespace qf::app
