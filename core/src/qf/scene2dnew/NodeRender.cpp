// The node's part of drawing: its transform and colour around what it and
// its subtree draw.
#include "qf/scene2dnew/Node.h"

namespace qf::scene2d_new {

bool Node::BeginRender(SpriteGraphics& graphics)
{
    (void)graphics;
    return !HasFlag(FlagRenderSuppressed);
}

void Node::SetTransform(SpriteGraphics& graphics)
{
    (void)graphics;
}

void Node::EndRender(SpriteGraphics& graphics)
{
    (void)graphics;
}

} // namespace qf::scene2d_new
