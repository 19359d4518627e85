// Scene-tree nodes: visibility, alpha, the animated alpha and visibility
// sums, transforms along a line of descent, world transforms and clip playback.
#include "microedition/m3g/Node.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/FindNodeVisitor.h"
#include "qf/SystemShutdownItem.h"
#include "qf/ThreadLock.h"
#include "qf/debug/DebugHUDValueInt.h"
#include "qf/m3gext/M3GVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace m3g {

namespace {

// value * 65536 + 0.5 truncated toward zero, saturating at the ends of the
// 32-bit range (not-a-number gives 0) so that no float converts out of range.
int32_t ToFixedRounded(float value)
{
    const float scaled = value * 65536.0f + 0.5f;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return INT32_MAX;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// Holds a count on a node for a scope, giving it back without destroying
// anything (the caller's own references keep the node alive).
class ScopedCount {
public:
    explicit ScopedCount(const Node* node) : m_Node(node)
    {
        if (m_Node)
            m_Node->_incRef();
    }
    ~ScopedCount()
    {
        if (m_Node)
            m_Node->_decRef();
    }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    const Node* m_Node;
};

// The scratch list of GetTransformTo, released by the ordered shutdown under
// the lock that guards its use, so a transform computed on another thread
// never meets a freed list.
class NodeListItem : public qf::SystemShutdownItem {
public:
    explicit NodeListItem(qf::ThreadLock& lock) : m_Lock(lock), m_List(new vnstl::vector<const Node*>()) {}
    ~NodeListItem() override { delete m_List; }

    void Shutdown() override
    {
        qf::ScopedThreadLock hold(m_Lock);
        delete m_List;
        m_List = nullptr;
    }

    // Null after the shutdown; read under the lock.
    vnstl::vector<const Node*>* Get() const { return m_List; }

private:
    qf::ThreadLock& m_Lock;
    vnstl::vector<const Node*>* m_List;
};

// The debug values of clip playback, kept until the ordered shutdown.
struct AnimationDebugCounters {
    qf::debug::DebugHUDValueInt m_Tracks{"Animation Tracks"};
    qf::debug::DebugHUDValueInt m_TracksSampled{"Animation Tracks Sampled"};
};

void EnsureAnimationDebugCounters()
{
    static qf::SystemShutdownPointer<AnimationDebugCounters>* s_Holder = nullptr;
    if (s_Holder && s_Holder->Get())
        return;
    // An item emptied by the shutdown is unlinked already; deleting it
    // touches nothing else.
    delete s_Holder;
    s_Holder = new (std::nothrow) qf::SystemShutdownPointer<AnimationDebugCounters>(
        new (std::nothrow) AnimationDebugCounters());
}

} // namespace

Node::Node()
    : m_Parent(nullptr),
      m_RenderingEnable(true),
      m_ParentVisibility(true),
      m_AlphaFactor(0x10000),
      m_Scope(-1),
      m_LevelOfDetail(0),
      m_AnimationGroup(nullptr),
      m_AnimationWeight(1.0f),
      m_AlphaAnimated(false),
      m_VisibilityAnimated(false),
      m_AlphaSum(0.0f),
      m_VisibilitySum(0.0f)
{
}

Node::~Node()
{
    delete m_AnimationGroup;
}

int Node::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Node::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

Group* Node::AsGroup()
{
    return nullptr;
}

Mesh* Node::AsMesh()
{
    return nullptr;
}

SkinnedMesh* Node::AsSkinnedMesh()
{
    return nullptr;
}

const Group* Node::AsGroup() const
{
    return nullptr;
}

const Mesh* Node::AsMesh() const
{
    return nullptr;
}

const SkinnedMesh* Node::AsSkinnedMesh() const
{
    return nullptr;
}

void Node::PreRender(const Transform*, const Transform*)
{
}

void Node::PreRender(const Transform*, const Transform*, const Vectormath::Aos::Matrix4&)
{
}

void Node::SetRenderingEnable(bool enable)
{
    m_RenderingEnable = enable;
}

void Node::SetParentVisibility(bool visible)
{
    m_ParentVisibility = visible;
}

void Node::SetAlphaFactor(float alpha)
{
    m_AlphaFactor = ToFixedRounded(alpha);
}

float Node::GetAlphaFactor() const
{
    return static_cast<float>(m_AlphaFactor) * (1.0f / 65536.0f);
}

void Node::UpdateAnimationProperty(int property, const float* values, int count)
{
    Transformable::UpdateAnimationProperty(property, values, count);
    if (!values || count < 1)
        return;
    if (property == ALPHA) {
        m_AlphaSum += values[0];
        m_AlphaAnimated = true;
    } else if (property == VISIBILITY) {
        m_VisibilitySum += values[0];
        m_VisibilityAnimated = true;
    }
}

int Node::GetAnimationPropertyComponentCount(int property) const
{
    if (property == ALPHA || property == VISIBILITY)
        return 1;
    return Transformable::GetAnimationPropertyComponentCount(property);
}

void Node::PostAnimate(int time)
{
    if (m_AlphaAnimated) {
        m_AlphaFactor = ToFixedRounded(m_AlphaSum);
        m_AlphaSum = 0.0f;
        m_AlphaAnimated = false;
    }
    if (m_VisibilityAnimated) {
        SetRenderingEnable(m_VisibilitySum > 0.5f);
        m_VisibilitySum = 0.0f;
        m_VisibilityAnimated = false;
    }
    // Hidden nodes drop this frame's movement instead of deferring it.
    if (IsRenderingEnabled())
        Transformable::PostAnimate(time);
    else
        ClearAnimationAccumulators();
}

void Node::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Transformable::DuplicateTo(copy, context);
    Node* target = static_cast<Node*>(copy);
    target->m_AlphaFactor = m_AlphaFactor;
    target->SetRenderingEnable(m_RenderingEnable);
    if (m_AnimationGroup) {
        if (AnimationGroup* group = target->CreateAnimationGroup())
            m_AnimationGroup->DuplicateTo(*group, context);
    }
}

AnimationGroup* Node::CreateAnimationGroup()
{
    if (!m_AnimationGroup)
        m_AnimationGroup = new (std::nothrow) AnimationGroup();
    return m_AnimationGroup;
}

void Node::SetAnimationMap(const std::shared_ptr<AnimationGroup::AnimationMap>& map)
{
    if (AnimationGroup* group = CreateAnimationGroup())
        group->SetAnimationMap(map);
}

void Node::AddAnimationTarget(Object3D* object, int property, KeyframeSequence* sequence, int skipCount)
{
    if (AnimationGroup* group = CreateAnimationGroup())
        group->AddTarget(AnimationGroup::Target(object, property, sequence, skipCount));
}

void Node::ReserveAnimationTargets(int count)
{
    if (AnimationGroup* group = CreateAnimationGroup())
        group->Reserve(count);
}

void Node::RemoveAnimationGroup()
{
    delete m_AnimationGroup;
    m_AnimationGroup = nullptr;
}

int Node::GetAnimationCount() const
{
    if (!m_AnimationGroup || !m_AnimationGroup->GetAnimationMap())
        return 0;
    return static_cast<int>(m_AnimationGroup->GetAnimationMap()->size());
}

bool Node::HasAnimation(const qf::Symbol& clip) const
{
    if (!m_AnimationGroup || !m_AnimationGroup->GetAnimationMap())
        return false;
    return m_AnimationGroup->GetAnimationMap()->count(clip) != 0;
}

float Node::GetAnimationDuration(const qf::Symbol& clip) const
{
    if (!m_AnimationGroup || !m_AnimationGroup->GetAnimationMap())
        return 0.0f;
    const AnimationGroup::AnimationMap& map = *m_AnimationGroup->GetAnimationMap();
    auto found = map.find(clip);
    return found == map.end() ? 0.0f : static_cast<float>(found->second.m_Duration);
}

bool Node::ApplyAnimation(const qf::Symbol& clip, float time, float weight, vnstl::vector<int>* hints,
                          Object3D* target)
{
    EnsureAnimationDebugCounters();
    const Animation* animation = nullptr;
    if (m_AnimationGroup && m_AnimationGroup->GetAnimationMap()) {
        const AnimationGroup::AnimationMap& map = *m_AnimationGroup->GetAnimationMap();
        auto found = map.find(clip);
        if (found != map.end())
            animation = &found->second;
    }
    if (!animation) {
        EnsureAnimationDebugCounters();
        return false;
    }

    const int count = m_AnimationGroup->GetTargetCount();
    if (hints)
        hints->resize(static_cast<size_t>(count) * 2, 0);
    // The clip wraps with a period of duration + 1; a period of 0 (from a
    // duration of -1) plays its start instead of a time that is not a number.
    const double period = static_cast<double>(animation->m_Duration) + 1.0;
    const double offset = period != 0.0 ? std::fmod(static_cast<double>(time), period) : 0.0;
    const float sequenceTime = static_cast<float>(static_cast<double>(animation->m_Start) + offset);

    // One buffer, sized by each sequence in turn, serves every target; the
    // receiver is told how many components it holds.
    vnstl::vector<float> values;
    for (int k = 0; k < count; ++k) {
        const AnimationGroup::Target& entry = m_AnimationGroup->GetTarget(k);
        KeyframeSequence* sequence = entry.m_Sequence;
        Object3D* object = entry.m_Object;
        if (!sequence || !object || !object->IsAnimationEnabled() || (target && object != target))
            continue;
        const float w = entry.m_Node ? weight * entry.m_Node->m_AnimationWeight : weight;

        const int components = sequence->GetComponentCount();
        values.assign(static_cast<size_t>(components), 0.0f);
        sequence->SetSearchHint(hints ? hints->data() + 2 * k : nullptr);
        sequence->Sample(sequenceTime, 0, values.data());
        sequence->SetSearchHint(nullptr);
        for (float& value : values)
            value *= w;
        object->UpdateAnimationProperty(entry.m_Property, components > 0 ? values.data() : nullptr, components);

        // A hidden node's subtree is not animated.
        if (entry.m_Property == VISIBILITY && components > 0 && values[0] < 0.5f * w && entry.m_SkipCount >= 1)
            k += std::min(entry.m_SkipCount, count - 1 - k);
    }
    EnsureAnimationDebugCounters();
    return true;
}

void Node::CommitAnimation()
{
    if (!m_AnimationGroup)
        return;
    const int count = m_AnimationGroup->GetTargetCount();
    for (int k = 0; k < count; ++k) {
        if (Object3D* object = m_AnimationGroup->GetTarget(k).m_Object)
            object->PostAnimate(0);
    }
}

Node::NodeList* Node::GetNodeList()
{
    // The item itself is never deleted, so a call after the ordered shutdown
    // still finds it (and gets null).
    static NodeListItem* s_NodeList = new NodeListItem(GetNodeListLock());
    return s_NodeList->Get();
}

qf::ThreadLock& Node::GetNodeListLock()
{
    // Never destroyed: the render thread may still ask at process exit.
    static qf::ThreadLock* s_NodeListLock = new qf::ThreadLock;
    return *s_NodeListLock;
}

bool Node::GetTransformTo(const Node* target, Transform* out) const
{
    if (!target || !out)
        return false;
    ScopedCount holdThis(this);
    ScopedCount holdTarget(target);
    qf::ScopedThreadLock lock(GetNodeListLock());
    NodeList* shared = GetNodeList();
    NodeList local;
    NodeList& path = shared ? *shared : local;
    path.clear();

    // Up from this node to the target, else up from the target to this node.
    const Node* node = this;
    while (node && node != target) {
        path.push_back(node);
        node = node->m_Parent;
    }
    bool fromTarget = false;
    if (!node) {
        path.clear();
        node = target;
        while (node && node != this) {
            path.push_back(node);
            node = node->m_Parent;
        }
        if (!node) {
            path.clear();
            return false;
        }
        fromTarget = true;
    }

    Transform result;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        (*it)->GetCompositeTransformCumulative(&result);
    path.clear();
    if (fromTarget && !result.Invert())
        return false;
    out->SetMatrix(result.GetMatrix());
    return true;
}

Transform* Node::CalculateWorldTransform()
{
    Transform* world = GetWorldTransform();
    if (m_Parent)
        world->SetMatrix(m_Parent->CalculateWorldTransform()->GetMatrix());
    else
        world->SetIdentity();
    GetCompositeTransformCumulative(world);
    return world;
}

Node* Node::FindNode(int32_t userID)
{
    FindNodeVisitor visitor(userID);
    qf::m3gext::M3GVisitor::Apply(visitor, *this, true);
    return visitor.GetFound();
}

} // namespace m3g
