// A 2D node with children: it owns them in drawing order, keeps their parent
// links, passes updates, events, preparation and drawing down the tree, finds
// descendants, and defers its children's layout work while it updates itself.
#pragma once

#include "qf/scene2dnew/Node.h"

#include <vector>

namespace qf::scene2d_new {

class Group : public Node {
public:
    Group();
    explicit Group(const std::shared_ptr<layouts::LayoutEntity>& entity);
    // Clears the parent link of every child and kept-alive node that still
    // names this group, so a node that outlives its group never reaches it.
    ~Group() override;

    void ForEach(const std::function<void(const NodePtr&)>& function) override;
    void ForEachNoCopy(const std::function<void(const NodePtr&)>& function) override;
    void ForEachDeepNoCopy(const std::function<void(const NodePtr&)>& function) override;
    NodePtr Find(const std::function<bool(const NodePtr&)>& predicate) override;
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    bool SendEvent(const Event& event) override;
    bool SendEventToChildren(const Event& event) override;
    NodePtr FindEntity(Symbol identifier) override;
    NodePtr FindEntity(const char* name) override;
    NodePtr GetEntity(Symbol identifier) override;
    NodePtr GetEntity(const char* name) override;
    void DebugPrint(const std::string& prefix, const std::string& indent) override;
    bool AreChildrenAnimating() override;
    bool AreDirectChildrenAnimating() override;
    bool AreChildrenAnimatingNonLooping() override;
    void SetEnabled(bool enabled) override;
    bool IsGroup() const override;
    void CalculateChildLayouts() override;
    void DumpStack(log::LogBuffer& log, int depth) override;
    void TranslateChildLayouts(float dx, float dy) override;
    bool SendEventToDirectChildren(const Event& event) override;

    virtual void AppendChild(const NodePtr& child);
    virtual void PrependChild(const NodePtr& child);
    virtual void RemoveChild(const NodePtr& child);
    virtual void InsertChildBefore(const NodePtr& reference, const NodePtr& child);
    virtual void InsertChildAfter(const NodePtr& reference, const NodePtr& child);
    virtual void ReplaceChild(const NodePtr& oldChild, const NodePtr& newChild);
    virtual void ClearChildren();
    virtual int GetChildCount();
    virtual void DisposeChildren();
    virtual void DumpChildStack(log::LogBuffer& log, int depth);
    // Orders the children in place by `less` (the draw order); the order of
    // children that compare equal is not kept. Nothing is allocated.
    void SortChildren(const std::function<bool(const NodePtr&, const NodePtr&)>& less);
    // Gives back the child list's spare capacity, once a tree is built.
    void ShrinkChildrenToFit() { m_Children.shrink_to_fit(); }

    // The first direct child `identifier` names that is a T; otherwise a new,
    // empty T with that identifier, appended. Never empty.
    template <class T>
    std::shared_ptr<T> GetOrCreateEntity(Symbol identifier);
    // The same for nodes, matching the identifier's text.
    template <class T>
    std::shared_ptr<T> GetOrCreateEntity(const char* name);

    const std::vector<NodePtr>& GetChildren() const { return m_Children; }
    const std::vector<NodePtr>& GetKeptAlive() const { return m_KeptAlive; }
    // The offset children apply while a translate request is pending.
    float GetPendingOffsetX() const { return m_PendingOffsetX; }
    float GetPendingOffsetY() const { return m_PendingOffsetY; }

    // Whether the group's update (the node's part and the children's walk)
    // would change nothing on this frame. A class with work of its own
    // every frame that opts in (CanBaseUpdateRest) asks this and leaves out
    // the group's update while it holds; the same changes that wake a
    // resting group end it.
    bool IsBaseUpdateResting() const { return m_BaseUpdateResting && m_ChildrenResting; }

protected:
    // Whether the group's update reaches `child`; every child does here.
    virtual bool IsChildUpdated(const Node& child) const;
    bool CanUpdateRest() const override;
    // Makes every child update on the next frame: they read something of
    // the group's that changed.
    void WakeChildren();

private:
    // Inserts `child` at `position`, links it and tells the group.
    void Adopt(std::vector<NodePtr>::const_iterator position, const NodePtr& child);
    bool AnimatesOnItsOwn(Node& child);
    // The first child that matches, or else what `descend` (when given)
    // finds below it, in list order; empty for an empty key.
    NodePtr LookUp(const std::function<bool(const Node&)>& matches, bool emptyKey,
                   const std::function<NodePtr(Node&)>& descend);
    // Offers `event` to the children, topmost first, until one consumes it.
    bool OfferToChildren(const Event& event, bool recursive);

    float m_PendingOffsetX = 0.0f;
    float m_PendingOffsetY = 0.0f;
    std::vector<NodePtr> m_Children;
    std::vector<NodePtr> m_KeptAlive;
    bool m_Updating = false;
};

template <class T>
std::shared_ptr<T> Group::GetOrCreateEntity(Symbol identifier)
{
    if (identifier != Symbol()) {
        for (const NodePtr& child : m_Children) {
            if (child->GetIdentifier() != identifier)
                continue;
            if (std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(child))
                return typed;
        }
    }
    std::shared_ptr<T> created = std::make_shared<T>(std::shared_ptr<layouts::LayoutEntity>());
    created->SetIdentifier(identifier);
    AppendChild(created);
    return created;
}

template <class T>
std::shared_ptr<T> Group::GetOrCreateEntity(const char* name)
{
    // Symbols are interned, so matching the interned name matches the text.
    return GetOrCreateEntity<T>(Symbol(name));
}

} // namespace qf::scene2d_new
