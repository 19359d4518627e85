// The root widget of every game screen layer: it takes nodes out of the tree
// on request at once and keeps them alive until the end of its next update,
// so that no node is destroyed inside code of its own that is still running
// (a button's handler closing its own screen). It follows the layer's size.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <vector>

namespace qf {
class LayerResizeEvent;
}

namespace qf::app {

class SafeRemoveEvent;

class LayoutLayerRoot : public LayoutWidget {
public:
    LayoutLayerRoot();
    ~LayoutLayerRoot() override;

    // Takes safe-removal requests (consumed) and resizes (passed on to the
    // widget base as well).
    bool OnEvent(const Event& event) override;
    // Releases the pending nodes after the tree's update.
    void OnUpdate(const Timestep& timestep) override;

    // The event's node leaves its parent now and is released after the next
    // update; consumed.
    bool OnSafeRemoveNode(const SafeRemoveEvent& event);
    // The root's box becomes the layer's new size; not consumed.
    bool OnResizeLayer(const LayerResizeEvent& event);

    // Detaches `node` from its parent now and releases it after the next
    // update.
    void RemoveNodeSafely(const NodePtr& node);
    // The same for every child.
    void RemoveChildrenSafely();

    const std::vector<NodePtr>& GetPendingRemovals() const { return m_PendingRemovals; }

protected:
    // The releases run every frame, but the tree's update is asked for only
    // while it has work.
    bool CanBaseUpdateRest() const override;

private:
    std::vector<NodePtr> m_PendingRemovals;
};

} // namespace qf::app
