// The walk that finds a shown part of a tree under a point.
#include "toolkit/ShownHitTest.h"

#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Node.h"
#include "toolkit/UIButton.h"

#include <cmath>

namespace qf::app {

namespace {

int ShownHitWholeUnits(float value)
{
    // Halves round up, below zero too: -1.5 gives -1. Without the floor, -0.7 would become -0.2
    // and be cut to 0, not -1.
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

bool IsShownAt(scene2d_new::Node& node, float x, float y)
{
    if (!node.GetVisible() || node.GetColor().m_A == 0 || node.HasFlag(scene2d_new::Node::FlagRenderSuppressed))
        return false;
    node.TransformCoordinate(x, y);
    // A miss here is not final: the button then takes the group or leaf path below.
    if (auto* button = dynamic_cast<UIButton*>(&node);
        button != nullptr && button->HitTest(ShownHitWholeUnits(x), ShownHitWholeUnits(y)))
        return true;
    auto* group = dynamic_cast<scene2d_new::Group*>(&node);
    if (group == nullptr)
        return node.HitTest(ShownHitWholeUnits(x), ShownHitWholeUnits(y));
    for (const scene2d_new::NodePtr& child : group->GetChildren()) {
        // The point goes down by value, so a child's transform cannot shift it for the siblings
        // after it.
        if (child && IsShownAt(*child, x, y))
            return true;
    }
    return false;
}

} // namespace qf::app
