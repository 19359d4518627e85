// A node with children, in insertion order. The group owns its children
// (counted) and pushes its effective visibility down to them whenever it changes.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "qf/vnstl.h"

namespace m3g {

class Group : public Node {
public:
    static constexpr int s_M3GCastID = 0x271;
    static constexpr int s_M3GCastMask = 0x7FF;

    Group();
    ~Group() override;

    Object3D* NewInstance() const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    void FindReferences(Object3DFinder& finder) const override;
    int AnimateReferences(int time) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    Group* AsGroup() override;
    Mesh* AsMesh() override;
    SkinnedMesh* AsSkinnedMesh() override;
    const Group* AsGroup() const override;
    const Mesh* AsMesh() const override;
    const SkinnedMesh* AsSkinnedMesh() const override;

    void SetRenderingEnable(bool enable) override;
    void SetParentVisibility(bool visible) override;

    // Links the child to this group, hands it this group's visibility and
    // appends it. The child is not taken from a previous parent: callers
    // remove it first. False, and nothing changes, for a null child, this
    // group itself or one of its ancestors (which would close a cycle).
    bool AddChild(Node* child);
    // Unlinks and releases the child; nothing when it is not a child.
    void RemoveChild(Node* child);
    // Puts `group` into `child`'s place and `child` into `group`. False, and
    // nothing changes, when `child` is not a child or `group` could not take
    // it (null, the child itself, this group or one of its ancestors).
    bool InterposeChild(Group* group, Node* child);

    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // `index` must be below the child count (asserted in debug builds).
    Node* GetChild(int index) const;

private:
    // Whether making `node` a child of this group would make a cycle.
    bool IsSelfOrAncestor(const Node* node) const;

    using ChildVector = vnstl::vector<midp::ReferenceCountedPointer<Node>>;

    // Moves the children to the end of `out` (last child first), clearing
    // their parent links.
    void TakeChildren(ChildVector& out);

    ChildVector m_Children;
};

} // namespace m3g
