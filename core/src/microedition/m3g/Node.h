// Anything placed in the scene tree: a transformable object with a parent
// link, a rendering switch combined with the visibility its parent pushes
// down, an alpha factor in 16.16 fixed point, transforms to other nodes on
// its line of descent, virtual down-casts and pre-render hooks for the
// renderer, and the named animation clips of its subtree.
#pragma once

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Transformable.h"
#include "qf/Symbol.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

#include <cstdint>
#include <memory>

namespace qf {
class ThreadLock;
}

namespace m3g {

class Group;
class Mesh;
class SkinnedMesh;

class Node : public Transformable {
public:
    static constexpr int s_M3GCastID = 0x71;
    static constexpr int s_M3GCastMask = 0xFF;

    Node();
    ~Node() override;

    void UpdateAnimationProperty(int property, const float* values, int count) override;
    void PostAnimate(int time) override;
    // The transform's properties, and alpha and visibility (1 each).
    int GetAnimationPropertyComponentCount(int property) const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Down-casts for the renderer; null unless this node is one.
    virtual Group* AsGroup();
    virtual Mesh* AsMesh();
    virtual SkinnedMesh* AsSkinnedMesh();
    virtual const Group* AsGroup() const;
    virtual const Mesh* AsMesh() const;
    virtual const SkinnedMesh* AsSkinnedMesh() const;

    // Called by the renderer before the node is drawn; nothing here.
    virtual void PreRender(const Transform* view, const Transform* world);
    virtual void PreRender(const Transform* view, const Transform* world, const Vectormath::Aos::Matrix4& projection);

    virtual void SetRenderingEnable(bool enable);
    // The effective visibility of the parent, pushed down by groups.
    virtual void SetParentVisibility(bool visible);

    Node* GetParent() const { return m_Parent; }
    // Only groups link their children; the parent is not counted.
    void SetParent(Node* parent) { m_Parent = parent; }

    // The node's own switch AND the visibility pushed down by its parent.
    bool IsRenderingEnabled() const { return m_RenderingEnable && m_ParentVisibility; }
    // The node's own switch alone.
    bool GetRenderingEnable() const { return m_RenderingEnable; }
    bool GetParentVisibility() const { return m_ParentVisibility; }

    void SetAlphaFactor(float alpha);
    float GetAlphaFactor() const;
    // The stored 16.16 value.
    int32_t GetAlphaFactorFixed() const { return m_AlphaFactor; }

    void SetScope(int32_t scope) { m_Scope = scope; }
    int32_t GetScope() const { return m_Scope; }
    // The coarsest level of detail the renderer draws this subtree with (0,
    // full detail, by default); a deeper node may ask for a coarser one.
    void SetLevelOfDetail(int32_t level) { m_LevelOfDetail = level; }
    int32_t GetLevelOfDetail() const { return m_LevelOfDetail; }
    // Picking is not supported.
    void SetPickingEnable(bool) {}

    // The transform from this node's coordinates to `target`'s, for nodes on
    // one line of descent (either may be the ancestor, or both the same).
    // False for nodes in different branches, a null target or a transform
    // that cannot be inverted; `out` is then untouched.
    bool GetTransformTo(const Node* target, Transform* out) const;

    // The product of the ancestors' composites and this node's, root first;
    // stores it (and each ancestor's own) as the world transform.
    Transform* CalculateWorldTransform();

    // The first node of the subtree with this user ID (this node first, then
    // the children in order, depth first, skeletons included), or null.
    Node* FindNode(int32_t userID);

    // The node's animation clips. The first three create the group when the
    // node has none (and do nothing when memory is exhausted).
    void SetAnimationMap(const std::shared_ptr<AnimationGroup::AnimationMap>& map);
    void AddAnimationTarget(Object3D* object, int property, KeyframeSequence* sequence, int skipCount);
    void ReserveAnimationTargets(int count);
    bool HasAnimationGroup() const { return m_AnimationGroup != nullptr; }
    AnimationGroup* GetAnimationGroup() const { return m_AnimationGroup; }
    // Deletes the group with its targets and its share of the clip table.
    void RemoveAnimationGroup();
    // The number of clips in the table (0 without a group).
    int GetAnimationCount() const;
    bool HasAnimation(const qf::Symbol& clip) const;
    // The clip's duration, 0 when there is no such clip.
    float GetAnimationDuration(const qf::Symbol& clip) const;
    // Samples the clip at `time` into the targets (only `target` when given),
    // scaled by `weight`; the values take effect in CommitAnimation. With
    // `hints`, resized to two entries per target, each target's keyframe
    // search continues from the previous call. False, and nothing is
    // animated, without a group or without the clip.
    bool ApplyAnimation(const qf::Symbol& clip, float time, float weight, vnstl::vector<int>* hints = nullptr,
                        Object3D* target = nullptr);
    // Commits what the applied clips accumulated (PostAnimate with time 0 on
    // every target object, in order).
    void CommitAnimation();
    // Multiplies the clip weight when this node is itself a clip target.
    float GetAnimationWeight() const { return m_AnimationWeight; }
    void SetAnimationWeight(float weight) { m_AnimationWeight = weight; }

private:
    Node* m_Parent;
    bool m_RenderingEnable;
    bool m_ParentVisibility;
    int32_t m_AlphaFactor;
    int32_t m_Scope;
    int32_t m_LevelOfDetail;
    AnimationGroup* m_AnimationGroup;
    float m_AnimationWeight;

    bool m_AlphaAnimated;
    bool m_VisibilityAnimated;
    float m_AlphaSum;
    float m_VisibilitySum;

    using NodeList = vnstl::vector<const Node*>;
    // The scratch path of GetTransformTo, kept for reuse and released by the
    // ordered shutdown (null afterwards), and the lock that guards it. The
    // list is read under the lock only.
    static NodeList* GetNodeList();
    static qf::ThreadLock& GetNodeListLock();

    // The group, created when absent; null when memory is exhausted.
    AnimationGroup* CreateAnimationGroup();
};

} // namespace m3g
