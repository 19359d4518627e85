// Groups: the child list, its notices, look-ups, deferred child layout and
// the passing of updates, events and drawing down the tree.
#include "qf/scene2dnew/Group.h"

#include "qf/LogBuffer.h"
#include "qf/scene2dnew/NodeEvent.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <typeinfo>

namespace qf::scene2d_new {

namespace {

// The raw pointers of a group's children, taken before calling into them so
// that the calls may change the list. Small groups stay on the stack.
class GroupChildSnapshot {
public:
    GroupChildSnapshot(const std::vector<NodePtr>& children, bool reversed)
    {
        m_Count = children.size();
        Node** target = m_Inline.data();
        if (m_Count > m_Inline.size()) {
            m_Heap.resize(m_Count);
            target = m_Heap.data();
        }
        for (size_t i = 0; i < m_Count; ++i)
            target[i] = children[reversed ? m_Count - 1 - i : i].get();
        m_Nodes = target;
    }

    Node* const* begin() const { return m_Nodes; }
    Node* const* end() const { return m_Nodes + m_Count; }

private:
    // Only the first m_Count entries are written and read: no need to clear
    // the rest on every walk.
    std::array<Node*, 64> m_Inline;
    std::vector<Node*> m_Heap;
    Node** m_Nodes = nullptr;
    size_t m_Count = 0;
};

} // namespace

Group::Group() = default;

Group::Group(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Node(entity)
{
}

Group::~Group()
{
    for (const std::vector<NodePtr>* list : {&m_Children, &m_KeptAlive}) {
        for (const NodePtr& node : *list) {
            if (node && node->m_Parent == this) {
                node->m_Parent = nullptr;
                // A root now: its switch is its own.
                node->KeepUpdateAwake();
            }
        }
    }
}

// --- the child list ------------------------------------------------------------------

void Group::Adopt(std::vector<NodePtr>::const_iterator position, const NodePtr& child)
{
    if (!child)
        return;
    m_Children.insert(position, child);
    child->m_Parent = this;
    // The child reads a new parent's switch and layout requests.
    child->WakeUpdateAndAncestors();
    OnEvent(NodeAddEvent(child));
}

void Group::AppendChild(const NodePtr& child)
{
    Adopt(m_Children.end(), child);
}

void Group::PrependChild(const NodePtr& child)
{
    Adopt(m_Children.begin(), child);
}

void Group::InsertChildBefore(const NodePtr& reference, const NodePtr& child)
{
    Adopt(std::find(m_Children.begin(), m_Children.end(), reference), child);
}

void Group::InsertChildAfter(const NodePtr& reference, const NodePtr& child)
{
    auto found = std::find(m_Children.cbegin(), m_Children.cend(), reference);
    Adopt(found == m_Children.cend() ? found : found + 1, child);
}

void Group::RemoveChild(const NodePtr& child)
{
    if (!child)
        return;
    m_KeptAlive.push_back(child);
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), child), m_Children.end());
    child->m_Parent = nullptr;
    child->KeepUpdateAwake();
    // The next update lets the kept node go.
    WakeUpdate();
    OnEvent(NodeRemoveEvent(child));
}

void Group::ReplaceChild(const NodePtr& oldChild, const NodePtr& newChild)
{
    if (!oldChild || !newChild)
        return;
    // A node that is not a child is left alone, and so is the new node: no
    // link is set and no notice sent for a change that did not happen.
    if (std::find(m_Children.begin(), m_Children.end(), oldChild) == m_Children.end())
        return;
    m_KeptAlive.push_back(oldChild);
    std::replace(m_Children.begin(), m_Children.end(), oldChild, newChild);
    oldChild->m_Parent = nullptr;
    oldChild->KeepUpdateAwake();
    newChild->m_Parent = this;
    newChild->WakeUpdateAndAncestors();
    OnEvent(NodeRemoveEvent(oldChild));
    OnEvent(NodeAddEvent(newChild));
}

void Group::ClearChildren()
{
    // The notices may change the list; every child of the moment goes.
    std::vector<NodePtr> children;
    children.swap(m_Children);
    WakeUpdate();
    for (const NodePtr& child : children) {
        child->m_Parent = nullptr;
        child->KeepUpdateAwake();
        OnEvent(NodeRemoveEvent(child));
    }
    m_KeptAlive.insert(m_KeptAlive.end(), children.begin(), children.end());
}

int Group::GetChildCount()
{
    return static_cast<int>(m_Children.size());
}

void Group::DisposeChildren()
{
    std::vector<NodePtr> children = m_Children;
    for (const NodePtr& child : children)
        child->SendEvent(NodeDisposeEvent(child));
}

// --- look-ups and walks ---------------------------------------------------------------

NodePtr Group::GetEntity(Symbol identifier)
{
    return LookUp([identifier](const Node& node) { return node.GetIdentifier() == identifier; },
                  identifier == Symbol(), nullptr);
}

NodePtr Group::GetEntity(const char* name)
{
    return LookUp([name](const Node& node) { return std::strcmp(node.GetIdentifier().c_str(), name) == 0; },
                  name == nullptr || *name == '\0', nullptr);
}

NodePtr Group::FindEntity(Symbol identifier)
{
    return LookUp([identifier](const Node& node) { return node.GetIdentifier() == identifier; },
                  identifier == Symbol(), [identifier](Node& child) { return child.FindEntity(identifier); });
}

NodePtr Group::FindEntity(const char* name)
{
    return LookUp([name](const Node& node) { return std::strcmp(node.GetIdentifier().c_str(), name) == 0; },
                  name == nullptr || *name == '\0', [name](Node& child) { return child.FindEntity(name); });
}

NodePtr Group::LookUp(const std::function<bool(const Node&)>& matches, bool emptyKey,
                      const std::function<NodePtr(Node&)>& descend)
{
    // Nodes without an identifier never match, so an empty key finds nothing.
    if (emptyKey)
        return {};
    for (const NodePtr& child : m_Children) {
        if (matches(*child))
            return child;
        if (!descend)
            continue;
        if (NodePtr found = descend(*child))
            return found;
    }
    return {};
}

NodePtr Group::Find(const std::function<bool(const NodePtr&)>& predicate)
{
    for (const NodePtr& child : m_Children) {
        if (predicate(child))
            return child;
        if (NodePtr found = child->Find(predicate))
            return found;
    }
    return {};
}

void Group::ForEach(const std::function<void(const NodePtr&)>& function)
{
    std::vector<NodePtr> children = m_Children;
    for (const NodePtr& child : children)
        function(child);
}

void Group::ForEachNoCopy(const std::function<void(const NodePtr&)>& function)
{
    for (const NodePtr& child : m_Children)
        function(child);
}

void Group::ForEachDeepNoCopy(const std::function<void(const NodePtr&)>& function)
{
    for (const NodePtr& child : m_Children) {
        function(child);
        child->ForEachDeepNoCopy(function);
    }
}

bool Group::IsGroup() const
{
    return true;
}

// --- animation queries and enabled state --------------------------------------------

bool Group::AnimatesOnItsOwn(Node& child)
{
    return child.GetClip() && !child.HasFlag(FlagClipFinished) && child.IsAnimationEnabled();
}

bool Group::AreDirectChildrenAnimating()
{
    for (const NodePtr& child : m_Children) {
        if (AnimatesOnItsOwn(*child))
            return true;
    }
    return false;
}

bool Group::AreChildrenAnimating()
{
    for (const NodePtr& child : m_Children) {
        if (AnimatesOnItsOwn(*child) || child->AreChildrenAnimating())
            return true;
    }
    return false;
}

bool Group::AreChildrenAnimatingNonLooping()
{
    for (const NodePtr& child : m_Children) {
        if (child->IsAnimatingNonLooping() || child->AreChildrenAnimatingNonLooping())
            return true;
    }
    return false;
}

void Group::SetEnabled(bool enabled)
{
    Node::SetEnabled(enabled);
    for (const NodePtr& child : m_Children)
        child->SetEnabled(enabled);
}

// --- update and deferred child layout -------------------------------------------------

void Group::OnUpdate(const Timestep& timestep)
{
    if (m_UpdateResting)
        return;
    const uint32_t flagsBefore = m_Flags;
    m_Updating = true;
    Node::OnUpdate(timestep);
    m_Updating = false;
    m_KeptAlive.clear();
    // The children read the group's animation switch (its copy of its
    // parent's) and its layout requests: a change of either is work for
    // every child.
    if (((flagsBefore ^ m_Flags) & FlagParentAnimationEnabled) != 0 ||
        HasFlag(FlagChildrenReevaluate | FlagChildrenTranslate))
        WakeChildren();
    if (!m_ChildrenResting) {
        // Taken to be true until a child that stays awake, or a wake from
        // the children's updates (which reaches this group), says otherwise.
        m_ChildrenResting = true;
        bool allResting = true;
        if (!m_Children.empty()) {
            GroupChildSnapshot snapshot(m_Children, false);
            for (Node* child : snapshot) {
                if (child == nullptr)
                    continue;
                // A child the group leaves out may be let in on any frame.
                if (!IsChildUpdated(*child)) {
                    allResting = false;
                    continue;
                }
                if (!child->m_UpdateResting)
                    child->OnUpdate(timestep);
                allResting = allResting && child->m_UpdateResting;
            }
        }
        m_ChildrenResting = m_ChildrenResting && allResting;
    }
    m_KeptAlive.clear();
    if (m_Visible)
        m_Flags &= ~(FlagChildrenReevaluate | FlagChildrenTranslate);
    // A group that never rests, even in part, passes with one test. A
    // layout request still waiting for the children (a hidden group keeps
    // it) is work for them on every frame.
    if (m_BaseUpdateResting) {
        const bool childrenIdle = m_ChildrenResting && !HasFlag(FlagChildrenReevaluate | FlagChildrenTranslate);
        m_UpdateResting = m_UpdateResting && childrenIdle;
        m_BaseUpdateResting = childrenIdle;
    }
}

void Group::WakeChildren()
{
    for (const NodePtr& child : m_Children) {
        if (child)
            child->KeepUpdateAwake();
    }
    m_ChildrenResting = false;
}

bool Group::CanUpdateRest() const
{
    return typeid(*this) == typeid(Group);
}

bool Group::IsChildUpdated(const Node&) const
{
    return true;
}

void Group::CalculateChildLayouts()
{
    if (m_Updating) {
        m_Flags |= FlagChildrenReevaluate;
        m_Flags &= ~FlagChildrenTranslate;
        return;
    }
    for (const NodePtr& child : m_Children)
        child->EvaluateLayout(true);
}

void Group::TranslateChildLayouts(float dx, float dy)
{
    if (m_Updating) {
        if (HasFlag(FlagChildrenReevaluate))
            return;
        if (HasFlag(FlagChildrenTranslate)) {
            m_PendingOffsetX += dx;
            m_PendingOffsetY += dy;
        } else {
            m_Flags |= FlagChildrenTranslate;
            m_PendingOffsetX = dx;
            m_PendingOffsetY = dy;
        }
        return;
    }
    for (const NodePtr& child : m_Children)
        child->TranslateLayout(dx, dy);
}

// --- events -------------------------------------------------------------------------------

bool Group::SendEvent(const Event& event)
{
    if (OnEvent(event))
        return true;
    return SendEventToChildren(event);
}

bool Group::OfferToChildren(const Event& event, bool recursive)
{
    GroupChildSnapshot snapshot(m_Children, true);
    for (Node* child : snapshot) {
        if (child == nullptr)
            continue;
        if (recursive ? child->BroadcastEvent(event) : child->ReceiveEvent(event))
            return true;
    }
    return false;
}

bool Group::SendEventToChildren(const Event& event)
{
    return OfferToChildren(event, true);
}

bool Group::SendEventToDirectChildren(const Event& event)
{
    return OfferToChildren(event, false);
}

// --- drawing --------------------------------------------------------------------------------

void Group::OnPrepare(SpriteGraphics& graphics)
{
    if (!m_Visible)
        return;
    for (const NodePtr& child : m_Children)
        child->OnPrepare(graphics);
}

void Group::OnDraw(SpriteGraphics& graphics)
{
    if (!m_Visible || !BeginRender(graphics))
        return;
    for (const NodePtr& child : m_Children)
        child->OnDraw(graphics);
    EndRender(graphics);
}

// --- debugging --------------------------------------------------------------------------------

void Group::DebugPrint(const std::string& prefix, const std::string& indent)
{
    Node::DebugPrint(prefix, indent);
    for (const NodePtr& child : m_Children)
        child->DebugPrint(prefix, indent + "\t");
}

void Group::DumpStack(log::LogBuffer& log, int depth)
{
    DumpLine(log, depth, "Group");
    DumpChildStack(log, depth);
}

void Group::DumpChildStack(log::LogBuffer& log, int depth)
{
    for (const NodePtr& child : m_Children) {
        if (child)
            child->DumpStack(log, depth + 1);
    }
}

void Group::SortChildren(const std::function<bool(const NodePtr&, const NodePtr&)>& less)
{
    std::sort(m_Children.begin(), m_Children.end(), less);
}

} // namespace qf::scene2d_new
