// Resting 2D subtrees: a subtree whose update would change nothing is left
// out of the frames' updates, and each change that gives a node in it work
// wakes it, so that every frame leaves every node as updating them all would.
#include "qf/scene2dnew/Group.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/TextNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using qf::Symbol;
using qf::Timestep;
using qf::scene2d_new::Group;
using qf::scene2d_new::Node;
using qf::scene2d_new::NodePtr;
using qf::scene2d_new::Text;
using qf::scene2d_new::layouts::AnimationClip;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::Rectangle;
using qf::scene2d_new::layouts::SubLayoutEntity;

// Classes whose update is the group's, the node's and the text's but which
// never rest, as any class the scene does not know: the always-updated twin.
class AwakeGroup : public Group {
public:
    using Group::Group;
};
class AwakeNode : public Node {
public:
    using Node::Node;
};
class AwakeText : public Text {
public:
    using Text::Text;
};

// A plain node that counts its updates; counting changes nothing the
// scene reads, so it may rest as a node does.
class CountingNode : public Node {
public:
    using Node::Node;
    void OnUpdate(const Timestep& timestep) override
    {
        ++m_Updates;
        Node::OnUpdate(timestep);
    }
    int m_Updates = 0;

protected:
    bool CanUpdateRest() const override { return true; }
};

// A group with work of its own every frame that leaves out the group's
// update while that would change nothing, as a world-anchored widget does:
// its own part runs every frame, the group's part rests.
class BaseRestingGroup : public Group {
public:
    using Group::Group;
    void OnUpdate(const Timestep& timestep) override
    {
        ++m_Updates;
        if (!IsBaseUpdateResting())
            Group::OnUpdate(timestep);
    }
    int m_Updates = 0;

protected:
    bool CanBaseUpdateRest() const override { return true; }
};

// The root: an animation switch of its own and a record of the clip signals
// that reach it. As a class of its own it never rests.
class Root : public Group {
public:
    bool IsAnimationEnabled() override { return m_Switch; }
    // The children read the switch.
    void SetSwitch(bool on)
    {
        m_Switch = on;
        WakeChildren();
    }
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::EventClipSignalLayout)
            m_Signals += std::to_string(static_cast<const qf::scene2d_new::layouts::ClipSignalLayoutEvent&>(event).m_Code);
        return Group::OnEvent(event);
    }
    bool m_Switch = true;
    std::string m_Signals;
};

// A 10 x 10 box whose clip "move" takes its left edge from 0 to 100 over a
// second and whose clip "fade" its alpha from 0 to 1 (which leaves the box
// alone).
std::shared_ptr<LayoutEntity> MovingEntity()
{
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
    entity->SetRect(Rectangle{0, 0, 0, 0, 10, 10, 0, 0});
    entity->SetVisible(true);
    const std::pair<const char*, AnimationClip::StoredTrack> clips[] = {
        {"move", {"left", {{0, 0.0f, 1}, {10, 100.0f, 1}}}},
        {"fade", {"color_alpha", {{0, 0.0f, 1}, {10, 1.0f, 1}}}},
    };
    for (const auto& [name, track] : clips) {
        entity->AddClip(std::make_shared<AnimationClip>(Symbol(name), 0, 10, 10.0f, AnimationClip::RepeatOnce,
                                                        std::vector{track},
                                                        std::vector<AnimationClip::StoredEvent>{}));
    }
    return entity;
}

// Resting classes, their always-awake twins, or groups whose own part
// runs every frame over resting nodes.
enum class TreeKind { Resting, Awake, BaseResting };

template <class TGroup>
std::shared_ptr<Group> MakeGroup(const std::shared_ptr<LayoutEntity>& entity)
{
    return std::make_shared<TGroup>(entity);
}

// root > outer > inner (which plays "move" on its children) > deep and a
// text.
struct Tree {
    explicit Tree(TreeKind kind)
    {
        auto innerEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        innerEntity->AddChildClip(Symbol("move"), 1.0f);
        innerEntity->AddChildClip(Symbol("fade"), 1.0f);
        const bool canRest = kind != TreeKind::Awake;
        auto makeGroup = kind == TreeKind::Resting ? MakeGroup<Group>
                         : kind == TreeKind::Awake ? MakeGroup<AwakeGroup>
                                                   : MakeGroup<BaseRestingGroup>;
        m_Outer = makeGroup(nullptr);
        m_Inner = makeGroup(innerEntity);
        m_Deep = canRest ? std::make_shared<Node>(MovingEntity()) : std::make_shared<AwakeNode>(MovingEntity());
        m_Text = canRest ? std::make_shared<Text>(nullptr) : std::make_shared<AwakeText>(nullptr);
        m_Root->SetBox(0, 0, 320, 480, false);
        m_Outer->SetBox(0, 0, 320, 480, false);
        m_Inner->SetBox(0, 0, 320, 480, false);
        m_Root->AppendChild(m_Outer);
        m_Outer->AppendChild(m_Inner);
        m_Inner->AppendChild(m_Deep);
        m_Inner->AppendChild(m_Text);
    }
    // Whether the subtree is left out of the frame's update: the outer group
    // whole, or the inner group but for its own part (a group whose own part
    // runs every frame is never left out by its parent).
    bool SubtreeRests() const
    {
        if (dynamic_cast<BaseRestingGroup*>(m_Inner.get()) != nullptr)
            return m_Inner->IsBaseUpdateResting();
        return m_Outer->IsUpdateResting();
    }
    // Long enough for a clip to end and a text to wait out its first pause.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            m_Root->OnUpdate(Timestep(1500));
    }
    std::string State() const
    {
        std::string state = "signals " + m_Root->m_Signals + "\n";
        Describe(*m_Root, 0, state);
        return state;
    }
    static void Describe(const Node& node, int depth, std::string& out)
    {
        char line[200];
        std::snprintf(line, sizeof line, "%*sflags %x clip %d at %g box %g %g %g %g alpha %d shown %d\n", depth * 2,
                      "", node.GetFlags(), node.GetClip() != nullptr, node.GetClipTime(), node.GetLeft(),
                      node.GetTop(), node.GetRight(), node.GetBottom(), node.GetColor().m_A, node.GetVisible());
        out += line;
        if (const auto* text = dynamic_cast<const Text*>(&node)) {
            const Text::ScrollInfo scroll = text->GetScrollingInfo();
            std::snprintf(line, sizeof line, "%*sscroll %g %g %g %d\n", depth * 2, "", scroll.m_Width,
                          scroll.m_Offset, scroll.m_Pause, scroll.m_State);
            out += line;
        }
        if (const auto* group = dynamic_cast<const Group*>(&node)) {
            out += std::string(size_t(depth) * 2, ' ') + "kept " + std::to_string(group->GetKeptAlive().size()) + "\n";
            for (const NodePtr& child : group->GetChildren())
                Describe(*child, depth + 1, out);
        }
    }

    std::shared_ptr<Root> m_Root = std::make_shared<Root>();
    std::shared_ptr<Group> m_Outer;
    std::shared_ptr<Group> m_Inner;
    std::shared_ptr<Node> m_Deep;
    std::shared_ptr<Text> m_Text;
};

TEST(UpdateRest, ASettledSubtreeRestsAndIsNotUpdated)
{
    Tree tree(TreeKind::Resting);
    auto counter = std::make_shared<CountingNode>();
    tree.m_Inner->AppendChild(counter);
    tree.Settle();
    for (const NodePtr& node : {NodePtr(tree.m_Outer), NodePtr(tree.m_Inner), tree.m_Deep, NodePtr(tree.m_Text)})
        EXPECT_TRUE(node->IsUpdateResting());
    EXPECT_FALSE(tree.m_Root->IsUpdateResting());
    EXPECT_TRUE(tree.m_Root->AreChildrenResting());
    const int updates = counter->m_Updates;
    const std::string state = tree.State();
    for (int i = 0; i < 10; ++i)
        tree.m_Root->OnUpdate(Timestep(16));
    EXPECT_EQ(counter->m_Updates, updates);
    EXPECT_TRUE(tree.m_Outer->IsUpdateResting());
    EXPECT_EQ(tree.State(), state);
}

TEST(UpdateRest, AGroupsOwnPartRunsEveryFrameWhileTheGroupsPartRests)
{
    Tree tree(TreeKind::BaseResting);
    auto counter = std::make_shared<CountingNode>();
    tree.m_Inner->AppendChild(counter);
    tree.Settle();
    auto& inner = static_cast<BaseRestingGroup&>(*tree.m_Inner);
    EXPECT_TRUE(tree.SubtreeRests());
    EXPECT_FALSE(inner.IsUpdateResting());
    const int ownUpdates = inner.m_Updates;
    const int updates = counter->m_Updates;
    const std::string state = tree.State();
    for (int i = 0; i < 10; ++i)
        tree.m_Root->OnUpdate(Timestep(16));
    EXPECT_EQ(inner.m_Updates, ownUpdates + 10);
    EXPECT_EQ(counter->m_Updates, updates);
    EXPECT_EQ(tree.State(), state);
}

TEST(UpdateRest, AChangeDeepInARestingSubtreeIsUpdatedAsInAnAlwaysUpdatedTwin)
{
    struct Case {
        const char* m_What;
        // Before the tree settles.
        void (*m_Prepare)(Tree&);
        void (*m_Change)(Tree&);
        // Whether the subtree comes to rest again (a scrolling text never does).
        bool m_RestsAgain = true;
    };
    static const Symbol s_Move("move");
    static const Symbol s_Fade("fade");
    const Case cases[] = {
        {"a clip started", nullptr, [](Tree& t) { t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f); }},
        {"a clip that leaves the box started", nullptr,
         [](Tree& t) { t.m_Inner->SetAnimation(s_Fade, 0.0f, false, 1.0f); }},
        {"a clip played backwards from its end", [](Tree& t) { t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f); },
         [](Tree& t) { t.m_Inner->SetAnimationReversed(s_Move); }},
        {"a clip's time set", [](Tree& t) { t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f); },
         [](Tree& t) { t.m_Inner->SetAnimationTime(0.25f); }},
        {"the time set of a clip that leaves the box", [](Tree& t) { t.m_Inner->SetAnimation(s_Fade, 0.0f, false, 1.0f); },
         [](Tree& t) { t.m_Inner->SetAnimationTime(0.25f); }},
        {"a clip sampled again by its parent's resize, the node's box its own",
         [](Tree& t) {
             t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f);
             t.m_Deep->SetBox(0, 0, 10, 10, false);
         },
         [](Tree& t) { t.m_Inner->SetBox(0, 0, 300, 400, true); }},
        {"a clip stopped", [](Tree& t) { t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f); },
         [](Tree& t) { t.m_Inner->StopAnimation(s_Move); }},
        {"the animation switch turned on above a paused clip",
         [](Tree& t) {
             t.m_Root->SetSwitch(false);
             t.m_Inner->SetAnimation(s_Move, 0.0f, false, 1.0f);
         },
         [](Tree& t) { t.m_Root->SetSwitch(true); }},
        {"a flag set", nullptr, [](Tree& t) { t.m_Deep->SetFlag(Node::FlagLayoutPending, true); }},
        {"shown again", [](Tree& t) { t.m_Deep->SetVisible(false); }, [](Tree& t) { t.m_Deep->SetVisible(true); }},
        {"disabled", nullptr, [](Tree& t) { t.m_Deep->SetEnabled(false); }},
        {"its text set scrolling",
         nullptr,
         [](Tree& t) { t.m_Text->SetScrollingInfo({400.0f, 0.0f, 0.1f, Text::ScrollPausedAtStart}); }, false},
        {"its text's box narrowed below the text",
         [](Tree& t) {
             t.m_Text->SetBox(0, 0, 200, 20, false);
             t.m_Text->SetScrollingInfo({100.0f, 0.0f, 0.0f, Text::ScrollMovingToEnd});
         },
         [](Tree& t) { t.m_Text->SetBox(0, 0, 50, 20, false); }, false},
        {"its parent moved and asked to lay its children out",
         nullptr,
         [](Tree& t) {
             t.m_Inner->SetBox(40, 40, 280, 440, false);
             t.m_Inner->SetFlag(Node::FlagChildrenReevaluate, true);
         }},
        {"a child added", nullptr, [](Tree& t) { t.m_Inner->AppendChild(std::make_shared<Node>(MovingEntity())); }},
        {"a child removed", nullptr, [](Tree& t) { t.m_Inner->RemoveChild(t.m_Deep); }},
        {"a child moved to another group with a layout waiting",
         nullptr,
         [](Tree& t) {
             t.m_Inner->RemoveChild(t.m_Deep);
             t.m_Deep->SetFlag(Node::FlagLayoutPending, true);
             t.m_Outer->AppendChild(t.m_Deep);
         }},
        {"a node with a layout waiting added from outside the tree", [](Tree& t) { t.m_Inner->RemoveChild(t.m_Deep); },
         [](Tree& t) {
             t.m_Deep->SetFlag(Node::FlagLayoutPending, true);
             t.m_Outer->AppendChild(t.m_Deep);
         }},
    };
    for (const TreeKind kind : {TreeKind::Resting, TreeKind::BaseResting}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.m_What) + (kind == TreeKind::Resting ? "" : ", groups' own part awake");
            Tree resting(kind);
            Tree awake(TreeKind::Awake);
            for (Tree* tree : {&resting, &awake}) {
                if (c.m_Prepare != nullptr)
                    c.m_Prepare(*tree);
                tree->Settle();
            }
            ASSERT_TRUE(resting.SubtreeRests()) << what;
            ASSERT_EQ(resting.State(), awake.State()) << what;
            c.m_Change(resting);
            c.m_Change(awake);
            for (int frame = 0; frame < 3; ++frame) {
                resting.m_Root->OnUpdate(Timestep(250));
                awake.m_Root->OnUpdate(Timestep(250));
                EXPECT_EQ(resting.State(), awake.State()) << what << ", frame " << frame;
            }
            // Once the change has played out the subtree rests again.
            resting.Settle();
            EXPECT_EQ(resting.SubtreeRests(), c.m_RestsAgain) << what;
        }
    }
}

} // namespace
