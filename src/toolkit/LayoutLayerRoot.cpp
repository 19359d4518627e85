// Safe removal and resizing at the root of a game screen.
#include "toolkit/LayoutLayerRoot.h"

#include "toolkit/GameUIEvents.h"
#include "qf/LayerEvents.h"

#include <typeinfo>

namespace qf::app {

LayoutLayerRoot::LayoutLayerRoot() = default;

LayoutLayerRoot::~LayoutLayerRoot() = default;

bool LayoutLayerRoot::OnEvent(const Event& event)
{
    if (event.m_Type == EventSafeRemove)
        return OnSafeRemoveNode(static_cast<const SafeRemoveEvent&>(event));
    if (event.m_Type == EventLayerResize && OnResizeLayer(static_cast<const LayerResizeEvent&>(event)))
        return true;
    return LayoutWidget::OnEvent(event);
}

bool LayoutLayerRoot::OnSafeRemoveNode(const SafeRemoveEvent& event)
{
    RemoveNodeSafely(event.m_Node);
    return true;
}

bool LayoutLayerRoot::OnResizeLayer(const LayerResizeEvent& event)
{
    SetBox(0.0f, 0.0f, static_cast<float>(event.m_Width), static_cast<float>(event.m_Height), true);
    return false;
}

void LayoutLayerRoot::RemoveNodeSafely(const NodePtr& node)
{
    if (!node)
        return;
    m_PendingRemovals.push_back(node);
    if (auto* parent = dynamic_cast<scene2d_new::Group*>(node->GetParent()))
        parent->RemoveChild(node);
}

void LayoutLayerRoot::RemoveChildrenSafely()
{
    const std::vector<NodePtr>& children = GetChildren();
    m_PendingRemovals.insert(m_PendingRemovals.end(), children.begin(), children.end());
    ClearChildren();
}

void LayoutLayerRoot::OnUpdate(const Timestep& timestep)
{
    // A settled screen leaves its whole tree out of the frame, as a resting
    // subtree would be; the same changes wake it.
    if (!IsBaseUpdateResting())
        LayoutWidget::OnUpdate(timestep);
    if (m_PendingRemovals.empty())
        return;
    // Released outside the list: a node's destruction may ask for more
    // removals, which then wait for the next update.
    std::vector<NodePtr> released;
    released.swap(m_PendingRemovals);
    released.clear();
}

bool LayoutLayerRoot::CanBaseUpdateRest() const
{
    return typeid(*this) == typeid(LayoutLayerRoot);
}

} // namespace qf::app
