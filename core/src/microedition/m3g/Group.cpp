// Children, visibility push-down, animation, find, references and
// duplication of groups.
#include "microedition/m3g/Group.h"

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/BindingEdits.h"
#include "microedition/m3g/Object3DFinder.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <new>

namespace m3g {

Group::Group() = default;

Group::~Group()
{
    // The subtree is released through one work list rather than by each
    // group's destructor releasing its own children, so a deep tree costs no
    // stack per level: a group whose last count is in the list hands its
    // children over before it is destroyed, and dies childless.
    ChildVector pending;
    TakeChildren(pending);
    while (!pending.empty()) {
        midp::ReferenceCountedPointer<Node> node = std::move(pending.back());
        pending.pop_back();
        Group* group = node ? node->AsGroup() : nullptr;
        if (group && group->GetReferenceCount() == 1)
            group->TakeChildren(pending);
    }
}

void Group::TakeChildren(ChildVector& out)
{
    // A node kept elsewhere must never point at a dead parent. Pushed last
    // to first, so the work list releases the first child first.
    if (!m_Children.empty())
        NoteBindingEdit();
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        if (*it && (*it)->GetParent() == this)
            (*it)->SetParent(nullptr);
        out.push_back(std::move(*it));
    }
    m_Children.clear();
}

Object3D* Group::NewInstance() const
{
    return new (std::nothrow) Group();
}

int Group::GetM3GUniqueClassID() const
{
    return 9;
}

int Group::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Group::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

Group* Group::AsGroup()
{
    return this;
}

Mesh* Group::AsMesh()
{
    return nullptr;
}

SkinnedMesh* Group::AsSkinnedMesh()
{
    return nullptr;
}

const Group* Group::AsGroup() const
{
    return this;
}

const Mesh* Group::AsMesh() const
{
    return nullptr;
}

const SkinnedMesh* Group::AsSkinnedMesh() const
{
    return nullptr;
}

void Group::SetRenderingEnable(bool enable)
{
    const bool before = IsRenderingEnabled();
    Node::SetRenderingEnable(enable);
    const bool after = IsRenderingEnabled();
    if (before != after) {
        for (const midp::ReferenceCountedPointer<Node>& child : m_Children)
            child->SetParentVisibility(after);
    }
}

void Group::SetParentVisibility(bool visible)
{
    const bool before = IsRenderingEnabled();
    Node::SetParentVisibility(visible);
    const bool after = IsRenderingEnabled();
    if (before != after) {
        for (const midp::ReferenceCountedPointer<Node>& child : m_Children)
            child->SetParentVisibility(after);
    }
}

bool Group::IsSelfOrAncestor(const Node* node) const
{
    for (const Node* walk = this; walk; walk = walk->GetParent()) {
        if (walk == node)
            return true;
    }
    return false;
}

bool Group::AddChild(Node* child)
{
    if (!child || IsSelfOrAncestor(child))
        return false;
    NoteBindingEdit();
    child->SetParent(this);
    child->SetParentVisibility(IsRenderingEnabled());
    m_Children.emplace_back(child);
    return true;
}

void Group::RemoveChild(Node* child)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (!child || found == m_Children.end())
        return;
    if (child->GetParent() == this)
        child->SetParent(nullptr);
    NoteBindingEdit();
    m_Children.erase(found);
}

bool Group::InterposeChild(Group* group, Node* child)
{
    auto found = std::find(m_Children.begin(), m_Children.end(), child);
    if (!child || found == m_Children.end())
        return false;
    if (!group || group == child || IsSelfOrAncestor(group))
        return false;
    child->SetParent(nullptr);
    group->AddChild(child);
    group->SetParent(this);
    // The new group is counted before the child's count here is released;
    // the child lives on in the new group.
    NoteBindingEdit();
    *found = group;
    return true;
}

Node* Group::GetChild(int index) const
{
    assert(index >= 0 && index < GetChildCount());
    return m_Children[static_cast<size_t>(index)];
}

int Group::AnimateReferences(int time) const
{
    if (!IsAnimationEnabled())
        return 0;
    int smallest = INT_MAX;
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        if (Object3D* track = GetAnimationTrack(i))
            smallest = std::min(smallest, track->Animate(time));
    }
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        smallest = std::min(smallest, (*it)->Animate(time));
    return smallest;
}

void Group::FindReferences(Object3DFinder& finder) const
{
    Node::FindReferences(finder);
    for (auto it = m_Children.rbegin(); it != m_Children.rend() && !finder.IsFound(); ++it)
        finder.Search(*it);
}

int Group::GetReferences(midp::array<Object3D*>& references) const
{
    const int count = Node::GetReferences(references);
    if (!references.IsEmpty()) {
        for (size_t i = 0; i < m_Children.size(); ++i) {
            const int index = count + static_cast<int>(i);
            if (index < references.Length())
                references[index] = m_Children[i];
        }
    }
    return count + GetChildCount();
}

void Group::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Node::DuplicateTo(copy, context);
    Group* target = static_cast<Group*>(copy);
    for (const midp::ReferenceCountedPointer<Node>& child : m_Children) {
        if (Object3D* duplicate = child->Duplicate(&context))
            target->AddChild(static_cast<Node*>(duplicate));
    }
}

} // namespace m3g
