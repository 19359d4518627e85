// The pointer-block layer: one blocking region stretched over the layer.
#include "toolkit/PointerBlockLayer.h"

#include "toolkit/LayoutLayerRoot.h"

namespace qf::app {

// Adds the blocking region's layout and hides the layer, so it blocks nothing until it is shown;
// SetSize then gives the region the layer's new size.
PointerBlockLayer::PointerBlockLayer() : LayoutLayer("PointerBlock")
{
    AddLayoutChild("region_pointer_block");
    SetVisible(false);
}

PointerBlockLayer::~PointerBlockLayer() = default;

void PointerBlockLayer::SetSize(int32_t width, int32_t height)
{
    LayoutLayer::SetSize(width, height);
    const float right = static_cast<float>(width);
    const float bottom = static_cast<float>(height);
    // Each child of the root gets the full box, so anything else added to this layer would be
    // stretched too.
    for (const NodePtr& child : m_Root->GetChildren())
        child->SetBox(0.0f, 0.0f, right, bottom, true);
}

} // namespace qf::app
