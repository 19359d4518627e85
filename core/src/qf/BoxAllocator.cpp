// Free-space tree of the rectangle packer: each placement splits a free leaf
// into the rectangle's slot and the rest.
#include "qf/BoxAllocator.h"

namespace qf {

BoxAllocator::Node::Node(int x, int y, int width, int height)
    : m_X(x), m_Y(y), m_Width(width), m_Height(height)
{
}

BoxAllocator::Node::~Node()
{
    Clear();
}

void BoxAllocator::Node::Clear()
{
    delete m_First;
    delete m_Second;
    m_First = nullptr;
    m_Second = nullptr;
    m_Used = false;
}

BoxAllocator::Node* BoxAllocator::Node::Insert(int width, int height)
{
    // Walk down iteratively: a long run of placements can make the tree deep,
    // and recursion per split level would then risk the stack.
    Node* node = this;
    while (true) {
        if (node->m_First) {
            if (Node* placed = node->m_First->Insert(width, height))
                return placed;
            node = node->m_Second;
            continue;
        }
        if (node->m_Used)
            return nullptr;
        if (node->m_Width < width || node->m_Height < height)
            return nullptr;
        if (node->m_Width == width && node->m_Height == height) {
            node->m_Used = true;
            return node;
        }
        int dw = node->m_Width - width;
        int dh = node->m_Height - height;
        if (dw > dh) {
            node->m_First = new Node(node->m_X, node->m_Y, width, node->m_Height);
            node->m_Second = new Node(node->m_X + width, node->m_Y, node->m_Width - width, node->m_Height);
        } else {
            node->m_First = new Node(node->m_X, node->m_Y, node->m_Width, height);
            node->m_Second = new Node(node->m_X, node->m_Y + height, node->m_Width, node->m_Height - height);
        }
        node = node->m_First;
    }
}

BoxAllocator::BoxAllocator(int width, int height)
    : m_Root(0, 0, width, height)
{
}

bool BoxAllocator::Alloc(int width, int height, BaseRectangle<int>& out)
{
    // An empty or negative request would carve degenerate regions out of the
    // free space; refuse it instead.
    if (width <= 0 || height <= 0)
        return false;
    Node* placed = m_Root.Insert(width, height);
    if (!placed)
        return false;
    out = BaseRectangle<int>{placed->m_X, placed->m_Y, placed->m_Width, placed->m_Height};
    return true;
}

void BoxAllocator::Clear()
{
    m_Root.Clear();
}

} // namespace qf
