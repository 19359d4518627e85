// Groups: the child list and its notices, event order, look-ups, typed
// look-up or creation, deferred child layout, and children that outlive
// their group.
#include "qf/scene2dnew/Group.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::Symbol;
using qf::Timestep;
using qf::scene2d_new::Group;
using qf::scene2d_new::Node;
using qf::scene2d_new::NodePtr;
using qf::scene2d_new::Sprite;
using qf::scene2d_new::layouts::LayoutEntity;

// Records the child-list notices a group sends itself, by identifier text.
class NoticeRecorder : public Group {
public:
    // Both notice types are read as NodeAddEvent to reach the node, and the sign in front tells
    // them apart: adding a node named "a" is logged as "+a", removing it as "-a".
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::EventNodeAdd || event.m_Type == qf::EventNodeRemove) {
            const auto& notice = static_cast<const qf::scene2d_new::NodeAddEvent&>(event);
            m_Notices.push_back((event.m_Type == qf::EventNodeAdd ? "+" : "-") +
                                std::string(notice.m_Node->GetIdentifier().c_str()));
        }
        // With m_Consume set, the group swallows pointer presses itself; all other events report
        // as not consumed, so they travel on.
        return m_Consume && event.m_Type == qf::EventPointerPress;
    }
    std::vector<std::string> m_Notices;
    bool m_Consume = false;
};

// A leaf that consumes pointer presses inside its box and remembers them.
class PressTarget : public Node {
public:
    // Events other than presses keep the base behaviour; a press outside the box returns false,
    // which lets the group offer it to the next child below.
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type != qf::EventPointerPress)
            return Node::OnEvent(event);
        const auto& press = static_cast<const qf::PointerEvent&>(event);
        if (!HitTest(static_cast<int>(press.m_X), static_cast<int>(press.m_Y)))
            return false;
        ++m_Presses;
        return true;
    }
    int m_Presses = 0;
};

// The text goes through Symbol, so a node made here is found by symbol and by plain text alike.
NodePtr Named(const char* name)
{
    auto node = std::make_shared<Node>();
    node->SetIdentifier(Symbol(name));
    return node;
}

// Reads the list through the const accessor, so the result is the drawing order, first drawn
// first.
std::vector<std::string> Names(const Group& group)
{
    std::vector<std::string> names;
    for (const NodePtr& child : group.GetChildren())
        names.push_back(child->GetIdentifier().c_str());
    return names;
}

TEST(Group, KeepsItsChildListInOrderAndNotifiesItself)
{
    auto group = std::make_shared<NoticeRecorder>();
    NodePtr a = Named("a"), b = Named("b"), c = Named("c"), d = Named("d"), stray = Named("stray");
    group->AppendChild(a);
    group->PrependChild(b);
    group->InsertChildAfter(a, c);     // after the last: as append
    group->InsertChildBefore(stray, d); // reference not a child: at the end
    EXPECT_EQ(Names(*group), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(a->GetParent(), group.get());

    // Had this call done anything, an "e" would show up in the names below and in the notices
    // further down.
    group->ReplaceChild(stray, Named("e")); // not a child: nothing at all
    group->ReplaceChild(a, Named("f"));
    EXPECT_EQ(Names(*group), (std::vector<std::string>{"b", "f", "c", "d"}));
    EXPECT_EQ(a->GetParent(), nullptr);
    group->RemoveChild(stray); // not a child: notice only
    group->ClearChildren();
    EXPECT_EQ(group->GetChildCount(), 0);
    // The order matters as much as the content: a replacement reports the removal before the
    // addition ("-a", "+f"), and clearing reports the children from first to last.
    EXPECT_EQ(group->m_Notices, (std::vector<std::string>{"+a", "+b", "+c", "+d", "-a", "+f", "-stray", "-b", "-f",
                                                          "-c", "-d"}));
    // The six are a (replaced), stray (removed without being a child) and b, f, c, d (cleared).
    // They stay held until the group's next update lets them go.
    EXPECT_EQ(group->GetKeptAlive().size(), 6u);
    group->OnUpdate(Timestep(16));
    EXPECT_TRUE(group->GetKeptAlive().empty());
}

TEST(Group, OffersEventsToItselfThenToTheTopmostChildFirst)
{
    auto group = std::make_shared<NoticeRecorder>();
    group->SetBox(0, 0, 100, 100, false);
    auto below = std::make_shared<PressTarget>();
    below->SetBox(0, 0, 50, 50, false);
    auto above = std::make_shared<PressTarget>();
    above->SetBox(10, 10, 50, 50, false);
    group->AppendChild(below);
    group->AppendChild(above);

    // The point (20, 20) lies in both boxes, so only the order of offering decides: the child
    // appended last is asked first, and its true result stops the walk.
    EXPECT_TRUE(group->SendEvent(qf::PointerPressEvent(20, 20, 0)));
    EXPECT_EQ(above->m_Presses, 1);
    EXPECT_EQ(below->m_Presses, 0);
    EXPECT_TRUE(group->SendEvent(qf::PointerPressEvent(5, 5, 0))); // outside the upper one
    EXPECT_EQ(below->m_Presses, 1);
    // A hidden child is passed over, so the same point that hit the upper node before now reaches
    // the lower one and raises its count to 2.
    above->SetVisible(false);
    EXPECT_TRUE(group->SendEvent(qf::PointerPressEvent(20, 20, 0)));
    EXPECT_EQ(below->m_Presses, 2);

    // The point (5, 5) hit the lower child earlier; its count staying at 2 shows that the group's
    // own OnEvent runs before any child is asked.
    group->m_Consume = true;
    EXPECT_TRUE(group->SendEvent(qf::PointerPressEvent(5, 5, 0)));
    EXPECT_EQ(below->m_Presses, 2);
}

TEST(Group, FindsDescendantsByIdentifierNameAndPredicate)
{
    auto root = std::make_shared<Group>();
    auto panel = std::make_shared<Group>();
    panel->SetIdentifier(Symbol("panel"));
    // This child has the empty identifier, so the empty-key look-ups below would find it if an
    // empty key were compared like any other.
    root->AppendChild(Named(""));
    root->AppendChild(panel);
    NodePtr deep = Named("ok");
    panel->AppendChild(deep);
    NodePtr shallow = Named("ok");
    root->AppendChild(shallow);

    EXPECT_EQ(root->GetEntity(Symbol()), nullptr);
    EXPECT_EQ(root->GetEntity(""), nullptr);
    // GetEntity looks at direct children only: the panel comes earlier in the list and holds an
    // "ok" too, but the shallow one is returned.
    EXPECT_EQ(root->GetEntity(Symbol("ok")), shallow);
    EXPECT_EQ(root->FindEntity(Symbol("ok")), deep); // the panel's subtree comes first
    EXPECT_EQ(root->FindEntity("ok"), deep);
    // The root is a group as well, yet the panel is the result: the search covers descendants and
    // leaves out the node it starts from.
    EXPECT_EQ(root->Find([](const NodePtr& node) { return node->IsGroup(); }), panel);
    int visited = 0;
    root->ForEachDeepNoCopy([&](const NodePtr&) { ++visited; });
    // The four are the unnamed node, the panel, the "ok" inside it and the shallow "ok"; the root
    // is not visited.
    EXPECT_EQ(visited, 4);
}

// A widget-like group whose constructor does something of its own.
class TestWidget : public Group {
public:
    // GetOrCreateEntity passes an empty entity pointer to this constructor, so a type used with it
    // must accept one. The counter shows how often a new object was really made.
    explicit TestWidget(const std::shared_ptr<LayoutEntity>& entity) : Group(entity) { ++s_Constructed; }
    static int s_Constructed;
};
int TestWidget::s_Constructed = 0;

TEST(Group, GetOrCreateEntityReturnsAChildOfTheTypeOrAppendsANewOne)
{
    auto root = std::make_shared<Group>();
    auto node = root->GetOrCreateEntity<Node>("title");
    ASSERT_TRUE(node);
    EXPECT_EQ(root->GetOrCreateEntity<Node>(Symbol("title")), node);
    EXPECT_TRUE(node->HasFlag(Node::FlagBoxExplicit));

    // A node of another type is passed over: a sprite is appended, and the
    // plain look-up still finds the first child.
    auto sprite = root->GetOrCreateEntity<Sprite>(Symbol("title"));
    EXPECT_NE(std::static_pointer_cast<Node>(sprite), node);
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetEntity(Symbol("title")), node);
    // The plain node called "title" comes first but fails the cast to Sprite, so the loop goes on
    // to the sprite appended before instead of creating another.
    EXPECT_EQ(root->GetOrCreateEntity<Sprite>(Symbol("title")), sprite);

    TestWidget::s_Constructed = 0;
    auto widget = root->GetOrCreateEntity<TestWidget>(Symbol("panel"));
    EXPECT_EQ(root->GetOrCreateEntity<TestWidget>(Symbol("panel")), widget);
    // The second call returned the existing child without building a spare object first.
    EXPECT_EQ(TestWidget::s_Constructed, 1);
    EXPECT_EQ(widget->GetParent(), root.get());

    // The empty identifier never matches: every call creates.
    root->GetOrCreateEntity<Node>(Symbol());
    root->GetOrCreateEntity<Node>(Symbol());
    // Five children: the plain "title" node, the sprite, the widget and the two nodes with empty
    // identifiers.
    EXPECT_EQ(root->GetChildCount(), 5);
}

TEST(Group, KeepsANodeRemovedDuringItsUpdateAliveUntilTheUpdateEnds)
{
    class RemovesSibling : public Node {
    public:
        void OnUpdate(const Timestep& timestep) override
        {
            Node::OnUpdate(timestep);
            // The lock holds the sibling only for the length of this call; afterwards its life
            // depends on what the group still keeps.
            if (auto sibling = m_Sibling.lock())
                static_cast<Group*>(GetParent())->RemoveChild(sibling);
        }
        // A weak pointer, because a strong one would keep the removed node alive and the expiry
        // check at the end could not succeed.
        std::weak_ptr<Node> m_Sibling;
    };
    class CountsUpdates : public Node {
    public:
        void OnUpdate(const Timestep& timestep) override
        {
            Node::OnUpdate(timestep);
            ++*m_Updates;
        }
        // The counter is shared so that the test can still read it after the node that owns it is
        // gone.
        std::shared_ptr<int> m_Updates = std::make_shared<int>(0);
    };
    auto group = std::make_shared<Group>();
    auto remover = std::make_shared<RemovesSibling>();
    auto victim = std::make_shared<CountsUpdates>();
    std::shared_ptr<int> updates = victim->m_Updates;
    std::weak_ptr<Node> watch = victim;
    remover->m_Sibling = victim;
    group->AppendChild(remover);
    group->AppendChild(victim);
    // Drops the test's own reference, leaving the group as the only owner of the victim.
    victim.reset();
    group->OnUpdate(Timestep(16)); // the victim is updated although removed
    EXPECT_EQ(*updates, 1);
    // The removed node was held long enough to be updated once, and was released before OnUpdate
    // returned.
    EXPECT_TRUE(watch.expired());
}

TEST(Group, AppliesASizeChangeAndAMoveDuringItsOwnUpdateOnceToTheChildren)
{
    class CountsLayouts : public Node {
    public:
        using Node::Node;
        void EvaluateLayout(bool full) override
        {
            ++m_Evaluations;
            Node::EvaluateLayout(full);
        }
        // Moves are counted apart from evaluations, so the test can tell whether the parent's
        // change arrived as a translation, a new evaluation or both.
        void TranslateLayout(float dx, float dy) override
        {
            ++m_Translations;
            Node::TranslateLayout(dx, dy);
        }
        int m_Evaluations = 0;
        int m_Translations = 0;
    };
    class MovesWhileUpdating : public Group {
    public:
        using Group::Group;
        void OnUpdate(const Timestep& timestep) override
        {
            // Arms the script for the layout evaluation that takes place inside this very update.
            m_Script = true;
            Group::OnUpdate(timestep);
        }
        void OnEvaluateLayout() override
        {
            if (!m_Script)
                return;
            // Disarmed before the bounds change, so the script runs once per arming even if
            // SetBounds leads back here.
            m_Script = false;
            // Grow, then move: the move is swallowed by the re-evaluation.
            SetBounds(qf::scene2d_new::layouts::Rectangle{0, 0, 0, 0, 200, 100, 0, 0}, true);
            // The size stays 210 - 10 = 200 by 110 - 10 = 100, so compared with the call before
            // this is a pure move.
            SetBounds(qf::scene2d_new::layouts::Rectangle{10, 10, 0, 0, 210, 110, 0, 0}, true);
        }
        bool m_Script = false;
    };
    auto root = std::make_shared<Group>();
    root->SetBox(0, 0, 320, 480, false);
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    entity->SetVisible(true);
    entity->SetRect({0, 0, 0, 0, 100, 100, 0, 0});
    auto group = std::make_shared<MovesWhileUpdating>(entity);
    root->AppendChild(group);
    auto childEntity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    childEntity->SetVisible(true);
    childEntity->SetRect({0, 0, 0, 0, 0, 0, 1, 1});
    auto child = std::make_shared<CountsLayouts>(childEntity);
    group->AppendChild(child);
    root->OnUpdate(Timestep(16)); // first layout of both
    // The first layout evaluates the child too; clearing the count leaves only what the second
    // update does.
    child->m_Evaluations = 0;

    group->m_Script = true;
    // Asks for a new layout of the group, which is what calls OnEvaluateLayout and with it the
    // script.
    group->SetFlag(Node::FlagLayoutPending, true);
    root->OnUpdate(Timestep(16));
    // Two bounds changes cost the child one evaluation. A translation on top of it would shift the
    // child twice, since the evaluation already uses the moved bounds.
    EXPECT_EQ(child->m_Evaluations, 1);
    EXPECT_EQ(child->m_Translations, 0);
    // The child's right edge follows the group's final one: left 10 plus width 200.
    EXPECT_FLOAT_EQ(child->GetRight(), 210.0f);
    EXPECT_FALSE(group->HasFlag(Node::FlagChildrenReevaluate));
}

TEST(Group, AChildThatOutlivesItsGroupForgetsIt)
{
    auto kept = std::make_shared<Node>();
    kept->SetIdentifier(Symbol("kept"));
    auto removed = std::make_shared<Node>();
    {
        auto group = std::make_shared<Group>();
        group->SetIdentifier(Symbol("group"));
        group->AppendChild(kept);
        group->AppendChild(removed);
        // Removed but not yet released by an update, so the group still holds this node when it is
        // destroyed.
        group->RemoveChild(removed); // on the kept-alive list
        EXPECT_EQ(std::string(kept->GetPath().c_str()), "/group/kept");
    }
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(std::string(kept->GetPath().c_str()), "/kept");
    // With no parent left there is nobody to post to, so the call must report false instead of
    // following an old pointer.
    EXPECT_FALSE(kept->PostEvent(qf::Event(qf::EventAppActivate)));
    EXPECT_TRUE(kept->IsAnimationEnabled());

    // A node moved to a second group keeps that group as its parent when
    // the first one goes.
    auto second = std::make_shared<Group>();
    {
        auto first = std::make_shared<Group>();
        first->AppendChild(removed);
        second->AppendChild(removed);
    }
    // The first group's destructor clears only links that still name that group, and this one
    // already names the second.
    EXPECT_EQ(removed->GetParent(), second.get());
}

TEST(Group, DisposingChildrenReachesEverySubtreeAndKeepsTheList)
{
    class DisposeCounter : public Node {
    public:
        bool OnEvent(const qf::Event& event) override
        {
            // The comparison adds 1 for a dispose event and 0 for any other.
            m_Disposed += event.m_Type == qf::EventNodeDispose;
            return Node::OnEvent(event);
        }
        int m_Disposed = 0;
    };
    auto root = std::make_shared<Group>();
    auto panel = std::make_shared<Group>();
    auto leaf = std::make_shared<DisposeCounter>();
    root->AppendChild(panel);
    panel->AppendChild(leaf);
    root->DisposeChildren();
    // The leaf sits two levels down, so the event has to pass through the panel, and exactly once.
    EXPECT_EQ(leaf->m_Disposed, 1);
    EXPECT_EQ(root->GetChildCount(), 1);
}

} // namespace
