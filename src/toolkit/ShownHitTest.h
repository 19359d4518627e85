// Whether a screen's tree shows anything at a point: what lets a screen take
// the touches on its visible parts, a disabled button or a bare panel as well
// as a working button, and leave those on its see-through parts to the layers
// below.
#pragma once

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

// `x` and `y` are in the coordinates in which `node` receives pointer events
// (its parent's; the layer's for a screen's root). True when a visible part
// of the tree that is not wholly transparent lies under the point: the box of
// a drawn leaf (a rectangle, a picture, a text), or a button's hit area (its
// touch region when it has one), whether the button is enabled or not. A
// group counts only through what it holds, so the empty room inside a panel
// is not shown; hidden, fully transparent and masking nodes hide their whole
// subtree, as they do from drawing and from pointer events.
bool IsShownAt(scene2d_new::Node& node, float x, float y);

} // namespace qf::app
