// Tests of the scene walks: FindNode's order and the typed visit over a
// tree, with early stops and null roots.
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "qf/m3gext/M3GVisitor.h"
#include "qf/m3gext/Visit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using m3g::Camera;
using m3g::Group;
using m3g::Node;

// Records the user IDs it meets; stops at `stopAt`.
class Recorder : public qf::m3gext::M3GVisitor {
public:
    explicit Recorder(int stopAt) : m_StopAt(stopAt) {}
    bool Visit(Node& node) override
    {
        m_Seen.push_back(node.GetUserID());
        return node.GetUserID() == m_StopAt;
    }
    int m_StopAt;
    std::vector<int> m_Seen;
};

// world 1 -> group 2 (camera 3, group 4 -> camera 5), camera 6
class SceneWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_World = new m3g::World();
        Group* two = new Group();
        Group* four = new Group();
        m_World->AddChild(two);
        two->AddChild(new Camera());
        two->AddChild(four);
        four->AddChild(new Camera());
        m_World->AddChild(new Camera());
        m_World->SetUserID(1);
        two->SetUserID(2);
        two->GetChild(0)->SetUserID(3);
        four->SetUserID(4);
        four->GetChild(0)->SetUserID(5);
        m_World->GetChild(1)->SetUserID(6);
    }

    midp::ReferenceCountedPointer<m3g::World> m_World;
};

TEST_F(SceneWalk, ApplyVisitsNodeFirstThenChildrenDepthFirst)
{
    Recorder everything(-1);
    EXPECT_FALSE(qf::m3gext::M3GVisitor::Apply(everything, *m_World, true));
    EXPECT_EQ(everything.m_Seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    Recorder early(4);
    EXPECT_TRUE(qf::m3gext::M3GVisitor::Apply(early, *m_World, false));
    EXPECT_EQ(early.m_Seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SceneWalk, FindNodeIncludesTheNodeItself)
{
    struct Case {
        int userID;
        int expectedID; // 0: not found
    };
    const Case cases[] = {{1, 1}, {4, 4}, {5, 5}, {6, 6}, {7, 0}};
    for (const Case& c : cases) {
        Node* found = m_World->FindNode(c.userID);
        EXPECT_EQ(found ? found->GetUserID() : 0, c.expectedID) << c.userID;
    }
    // Depth first from the front: the first of two equal IDs is the deeper one met first.
    m_World->GetChild(1)->SetUserID(5);
    EXPECT_EQ(m_World->FindNode(5)->GetParent()->GetUserID(), 4);
    EXPECT_EQ(m_World->GetChild(0)->FindNode(1), nullptr) << "only the subtree is searched";
}

TEST_F(SceneWalk, VisitHandsOverEveryObjectOfTheClassOnce)
{
    std::vector<int> cameras;
    EXPECT_FALSE(qf::m3g::Visit<Camera>(m_World, [&cameras](Camera* camera) {
        cameras.push_back(camera->GetUserID());
        return false;
    }));
    EXPECT_EQ(cameras, (std::vector<int>{3, 5, 6}));

    std::vector<int> groups;
    EXPECT_TRUE(qf::m3g::Visit<Group>(m_World, [&groups](Group* group) {
        groups.push_back(group->GetUserID());
        return group->GetUserID() == 4;
    }));
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 4})) << "a world is a group";

    int all = 0;
    qf::m3g::Visit<m3g::Object3D>(m_World, [&all](m3g::Object3D*) {
        ++all;
        return false;
    });
    EXPECT_EQ(all, 6);
}

TEST(Visit, NullRootCallsNothing)
{
    bool called = false;
    EXPECT_FALSE(qf::m3g::Visit<Node>(nullptr, [&called](Node*) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
}

} // namespace
