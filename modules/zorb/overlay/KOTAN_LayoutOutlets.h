// The views of a controller built from a layout: each stands where the
// layout puts the node of its outlet's name (at a frame of the controller's
// own where the layout has no such node), and the node itself is no longer
// drawn, the view showing in its place.
#pragma once

#include "viewkit/Geometry.h"
#include "viewkit/LayoutView.h"

#include <memory>

namespace zorb {

// The frame of the outlet `name` in `layout`'s coordinates, else `fallback`;
// the layout stops drawing the node.
qf::ui::Rect TakeOutletFrame(qf::ui::LayoutView& layout, const char* name, const qf::ui::Rect& fallback);

template <class ViewType>
std::shared_ptr<ViewType> MakeOutletView(qf::ui::LayoutView& layout, const char* name, const qf::ui::Rect& fallback)
{
    return std::make_shared<ViewType>(TakeOutletFrame(layout, name, fallback));
}

} // namespace zorb
