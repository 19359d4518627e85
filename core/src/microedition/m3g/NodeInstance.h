// A node that shows another node's subtree in its own place. The instanced
// node is held (counted) but is not a child: it has no parent link to the instance.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"

namespace m3g {

class NodeInstance : public Node {
public:
    static constexpr int s_M3GCastID = 0x571;
    static constexpr int s_M3GCastMask = 0x7FF;

    NodeInstance();
    explicit NodeInstance(Node* node);
    ~NodeInstance() override;

    Object3D* NewInstance() const override;
    // The copy shows the same instanced node; the node is not duplicated.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    Node* GetNode() const { return m_Node; }

private:
    midp::ReferenceCountedPointer<Node> m_Node;
};

} // namespace m3g
