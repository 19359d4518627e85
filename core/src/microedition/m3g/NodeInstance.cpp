// Instanced subtrees: the instance shares its node, also with its copies.
#include "microedition/m3g/NodeInstance.h"

#include <new>

namespace m3g {

// Keeps a counted hold on a node placed elsewhere, and lets Duplicate build an empty instance
// first and then fill it through DuplicateTo.
NodeInstance::NodeInstance() = default;

NodeInstance::NodeInstance(Node* node) : m_Node(node)
{
}

NodeInstance::~NodeInstance() = default;

Object3D* NodeInstance::NewInstance() const
{
    return new (std::nothrow) NodeInstance();
}

void NodeInstance::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Node::DuplicateTo(copy, context);
    // The cast relies on Duplicate passing the object that NewInstance made for this source.
    static_cast<NodeInstance*>(copy)->m_Node = m_Node;
}

int NodeInstance::GetM3GUniqueClassID() const
{
    return 23;
}

int NodeInstance::GetM3GCastID() const
{
    return s_M3GCastID;
}

int NodeInstance::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

} // namespace m3g
