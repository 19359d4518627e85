// Tests of groups: adding (and refusing cycles), removing and interposing
// children, parent links when a group dies, releasing deep trees, and
// animating the children.
#include "microedition/m3g/Group.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

using m3g::Group;
using m3g::Node;

// Reports the time it is animated at, in a shared log, and answers a given time.
class Clock : public Node {
public:
    // The answer doubles as the clock's name in the log, so each clock in a test needs a different
    // one.
    Clock(std::vector<int>* log, int answer) : m_Log(log), m_Answer(answer) {}
    Object3D* NewInstance() const override { return new Clock(m_Log, m_Answer); }
    int GetM3GUniqueClassID() const override { return 253; }
    int AnimateReferences(int) const override
    {
        m_Log->push_back(m_Answer);
        return m_Answer;
    }

private:
    // The log is borrowed and written through even from const methods; the vector must outlive the
    // nodes, so tests declare it before them.
    std::vector<int>* m_Log;
    int m_Answer;
};

// Runs `work` on a thread with a small stack, so that work whose stack use
// grows with its input fails here rather than on some deeper input later.
bool RunOnSmallStack(const std::function<void()>& work)
{
    // 256 KiB shared by the roughly 50,000 levels that each half of the deep tree has leaves about
    // 5 bytes a level, far less than one nested call takes.
    constexpr size_t kStackBytes = 256 * 1024;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create wants;
    // the work itself travels in the argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    // `thread` holds a value only when creation succeeded, so the join is skipped otherwise.
    // Joining before the return also keeps `work` alive for as long as the thread uses it.
    return started && pthread_join(thread, nullptr) == 0;
}

// Appends its name to a shared log when it is destroyed.
class Mortal : public Node {
public:
    Mortal(std::vector<int>* log, int name) : m_Log(log), m_Name(name) {}
    // Writes to the log from the destructor, so the vector has to be destroyed after the last
    // reference to the node.
    ~Mortal() override { m_Log->push_back(m_Name); }
    Object3D* NewInstance() const override { return new Mortal(m_Log, m_Name); }
    int GetM3GUniqueClassID() const override { return 254; }

private:
    std::vector<int>* m_Log;
    int m_Name;
};

TEST(Group, AddChildRefusesWhatWouldCloseACycle)
{
    midp::ReferenceCountedPointer<Group> root(new Group());
    // Held by raw pointer: the reference taken by `root` is what keeps it alive for the rest of
    // the test.
    Group* middle = new Group();
    ASSERT_TRUE(root->AddChild(middle));
    midp::ReferenceCountedPointer<Group> apart(new Group());

    struct Case {
        const char* what;
        Group* group;
        Node* child;
        bool added;
    };
    // The order matters, as the cases share one tree: the three refusals run first, and the
    // accepted child comes last.
    const Case cases[] = {
        {"null", middle, nullptr, false},
        {"itself", middle, middle, false},
        {"its parent", middle, root, false},
        {"a node of another tree", middle, apart, true},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the accepted one changes it from 0 to 1, while a
        // refusal must leave it as it was.
        const int before = c.group->GetChildCount();
        EXPECT_EQ(c.group->AddChild(c.child), c.added) << c.what;
        EXPECT_EQ(c.group->GetChildCount(), before + (c.added ? 1 : 0)) << c.what;
    }
    EXPECT_EQ(apart->GetParent(), middle);
    EXPECT_EQ(root->GetParent(), nullptr);
}

TEST(Group, RemoveChildUnlinksOnlyChildren)
{
    midp::ReferenceCountedPointer<Group> group(new Group());
    midp::ReferenceCountedPointer<Group> other(new Group());
    midp::ReferenceCountedPointer<Group> child(new Group());
    midp::ReferenceCountedPointer<Group> stranger(new Group());
    other->AddChild(stranger);
    group->AddChild(child);
    // One reference is the local pointer's and one the group's; removal below must give back just
    // the group's.
    EXPECT_EQ(child->GetReferenceCount(), 2);

    group->RemoveChild(stranger);
    EXPECT_EQ(stranger->GetParent(), other.get()) << "a node that is not a child keeps its parent";
    EXPECT_EQ(group->GetChildCount(), 1);

    group->RemoveChild(child);
    EXPECT_EQ(group->GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetReferenceCount(), 1);
    group->RemoveChild(nullptr);
}

TEST(Group, InterposeChildPutsAGroupInTheChildsPlace)
{
    midp::ReferenceCountedPointer<Group> root(new Group());
    Group* first = new Group();
    Group* second = new Group();
    Group* third = new Group();
    root->AddChild(first);
    root->AddChild(second);
    root->AddChild(third);
    midp::ReferenceCountedPointer<Group> between(new Group());
    // Switched off before it is interposed, so that the last check can see the value reach
    // `second`, on which nothing here sets it directly.
    between->SetRenderingEnable(false);

    EXPECT_FALSE(root->InterposeChild(between, between)) << "not a child";
    EXPECT_FALSE(root->InterposeChild(nullptr, second));
    EXPECT_FALSE(root->InterposeChild(root, second)) << "would close a cycle";
    ASSERT_TRUE(root->InterposeChild(between, second));

    // Still three: the new group takes over slot 1 instead of being appended, and the refused
    // calls above left nothing behind.
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0), first);
    EXPECT_EQ(root->GetChild(1), between.get());
    EXPECT_EQ(root->GetChild(2), third);
    EXPECT_EQ(between->GetParent(), root.get());
    ASSERT_EQ(between->GetChildCount(), 1);
    EXPECT_EQ(between->GetChild(0), second);
    EXPECT_EQ(second->GetParent(), between.get());
    // `second` has no local owner. A count of 1 shows that the root's reference was replaced by
    // the new group's, neither kept as well nor lost.
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_FALSE(second->IsRenderingEnabled()) << "it takes the new group's visibility";
}

TEST(Group, ChildrenOutlivingTheirGroupLoseTheParentLink)
{
    midp::ReferenceCountedPointer<Group> kept(new Group());
    {
        midp::ReferenceCountedPointer<Group> group(new Group());
        group->AddChild(kept);
        EXPECT_EQ(kept->GetParent(), group.get());
    }
    EXPECT_EQ(kept->GetParent(), nullptr);
    // The dying group gave its reference back, which leaves the local pointer's.
    EXPECT_EQ(kept->GetReferenceCount(), 1);
}

TEST(Group, DeepTreeIsReleasedWithoutNestingPerLevel)
{
    // Built from the bottom up, so that each new group has no ancestors to check.
    constexpr int kDepth = 100000;
    std::vector<int> destroyed;
    midp::ReferenceCountedPointer<Group> kept;
    midp::ReferenceCountedPointer<Node> top(new Mortal(&destroyed, 1));
    for (int level = 0; level < kDepth; ++level) {
        midp::ReferenceCountedPointer<Group> group(new Group());
        // The group must take its reference to the old top before `top` moves on below, or the
        // subtree built so far would die.
        ASSERT_TRUE(group->AddChild(top));
        // Holds the group made at level 50,000, which has 49,999 groups above it and 50,000 below,
        // with the one Mortal at the very bottom.
        if (level == kDepth / 2)
            kept = group;
        top = group.get();
    }
    ASSERT_TRUE(RunOnSmallStack([&] { top.reset(); }));

    // The upper half is gone; the group held elsewhere keeps its own subtree.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    ASSERT_EQ(kept->GetChildCount(), 1);
    // The Mortal lies under the kept group, so it must survive the release of the upper half.
    EXPECT_TRUE(destroyed.empty());
    ASSERT_TRUE(RunOnSmallStack([&] { kept.reset(); }));
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST(Group, ReleasesChildrenFirstToLastDepthFirst)
{
    std::vector<int> destroyed;
    {
        midp::ReferenceCountedPointer<Group> root(new Group());
        Group* inner = new Group();
        root->AddChild(inner);
        inner->AddChild(new Mortal(&destroyed, 1));
        inner->AddChild(new Mortal(&destroyed, 2));
        root->AddChild(new Mortal(&destroyed, 3));
    }
    // Breadth-first release would give 3, 1, 2, as node 3 sits one level above the other two.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(Group, AnimatesChildrenLastToFirstAndAnswersTheSmallestTime)
{
    std::vector<int> log;
    midp::ReferenceCountedPointer<Group> group(new Group());
    // INT_MAX is the neutral start of a minimum, so an empty group never shortens its parent's
    // answer.
    EXPECT_EQ(group->Animate(10), INT_MAX) << "nothing to animate";
    group->AddChild(new Clock(&log, 30));
    group->AddChild(new Clock(&log, 20));
    group->AddChild(new Clock(&log, 40));
    // The smallest time belongs to the middle child, so neither the first nor the last answer
    // visited can pass for the minimum.
    EXPECT_EQ(group->Animate(10), 20);
    EXPECT_EQ(log, (std::vector<int>{40, 20, 30}));

    log.clear();
    // Child 1 is the clock answering 20. It no longer reaches the log, yet its 0 still enters the
    // minimum of 40, 0 and 30.
    group->GetChild(1)->SetFlags(0);
    EXPECT_EQ(group->Animate(10), 0) << "a child with animation off answers 0";
    EXPECT_EQ(log, (std::vector<int>{40, 30}));

    log.clear();
    group->SetFlags(0);
    EXPECT_EQ(group->Animate(10), 0);
    // With its own flags cleared the group answers before it visits a child.
    EXPECT_TRUE(log.empty());
}

} // namespace
