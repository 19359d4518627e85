// Tests of the scene walks: FindNode's order and the typed visit over a
// tree, with early stops, null roots, meshes' submeshes and skeletons.
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/World.h"
#include "qf/m3gext/M3GVisitor.h"
#include "qf/m3gext/Visit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using m3g::Camera;
using m3g::Group;
using m3g::Node;

// Records the user IDs it meets; stops at `stopAt`.
class VisitRecorder : public qf::m3gext::M3GVisitor {
public:
    explicit VisitRecorder(int stopAt) : m_StopAt(stopAt) {}
    bool Visit(Node& node) override
    {
        // Recorded before the comparison, so the accepted node is the last entry of the list.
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
        // IDs are set after the tree is built, because the cameras have no variables of their own
        // and are reached by child index.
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
        // Index 1, since group 2 was added to the world first.
        m_World->GetChild(1)->SetUserID(6);
    }

    midp::ReferenceCountedPointer<m3g::World> m_World;
};

TEST_F(SceneWalk, ApplyVisitsNodeFirstThenChildrenDepthFirst)
{
    // No node carries -1, so nothing is accepted and the walk runs to its end.
    VisitRecorder everything(-1);
    EXPECT_FALSE(qf::m3gext::M3GVisitor::Apply(everything, *m_World, true));
    EXPECT_EQ(everything.m_Seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Accepting group 4 ends the walk before its own child 5, and the true result passed up
    // through group 2 keeps the world's loop from reaching 6.
    VisitRecorder early(4);
    EXPECT_TRUE(qf::m3gext::M3GVisitor::Apply(early, *m_World, false));
    EXPECT_EQ(early.m_Seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SceneWalk, FindNodeIncludesTheNodeItself)
{
    struct Case {
        int userID;
        int expectedID; // 0: not found
    };
    // ID 7 is in no node of this tree, so the search gives null, which the check below turns into
    // 0.
    const Case cases[] = {{1, 1}, {4, 4}, {5, 5}, {6, 6}, {7, 0}};
    for (const Case& c : cases) {
        Node* found = m_World->FindNode(c.userID);
        EXPECT_EQ(found ? found->GetUserID() : 0, c.expectedID) << c.userID;
    }
    // Depth first from the front: the first of two equal IDs is the deeper one met first.
    m_World->GetChild(1)->SetUserID(5);
    // Camera 5 under group 4 and the world's second child now share an ID; a parent with ID 4
    // shows that the nested one was returned, as the other's parent is the world.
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
    // Camera 3 lies between groups 2 and 4 but fails the cast, so the function never sees it.
    EXPECT_TRUE(qf::m3g::Visit<Group>(m_World, [&groups](Group* group) {
        groups.push_back(group->GetUserID());
        return group->GetUserID() == 4;
    }));
    EXPECT_EQ(groups, (std::vector<int>{1, 2, 4})) << "a world is a group";

    int all = 0;
    // Every node is an Object3D, so this counts the whole tree: the world, two groups and three
    // cameras.
    qf::m3g::Visit<m3g::Object3D>(m_World, [&all](m3g::Object3D*) {
        ++all;
        return false;
    });
    EXPECT_EQ(all, 6);
}

TEST(Visit, NullRootCallsNothing)
{
    bool called = false;
    // The function would return true if called, so a false result can only come from the null
    // check.
    EXPECT_FALSE(qf::m3g::Visit<Node>(nullptr, [&called](Node*) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
}

// world 1 -> group 2 -> mesh 3 (submeshes 31, 32), skinned mesh 4
// (submesh 41; skeleton 5 -> mesh 6 (submesh 61), group 7), mesh 3 again
class MeshWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_World = new m3g::World();
        m_World->SetUserID(1);
        Group* two = new Group();
        two->SetUserID(2);
        m_World->AddChild(two);
        m3g::Mesh* three = MakeMesh(3, {31, 32});
        two->AddChild(three);

        // The skeleton is handed to the skinned mesh and not added to a group, so a walk over
        // children alone misses 5, 6 and 7.
        Group* skeleton = new Group();
        skeleton->SetUserID(5);
        skeleton->AddChild(MakeMesh(6, {61}));
        Group* seven = new Group();
        seven->SetUserID(7);
        skeleton->AddChild(seven);
        m3g::SkinnedMesh* four = new m3g::SkinnedMesh(skeleton, true);
        four->SetUserID(4);
        four->AddSubmesh(MakeSubmesh(41));
        m_World->AddChild(four);
        // The same mesh in a second place: the walks meet it twice.
        m_World->AddChild(three);
    }

    static m3g::Submesh* MakeSubmesh(int id)
    {
        m3g::Submesh* submesh = new m3g::Submesh();
        submesh->SetUserID(id);
        return submesh;
    }

    // Submeshes are added in list order, which the expected ID lists below rely on.
    static m3g::Mesh* MakeMesh(int id, std::initializer_list<int> submeshIDs)
    {
        m3g::Mesh* mesh = new m3g::Mesh();
        mesh->SetUserID(id);
        for (int submeshID : submeshIDs)
            mesh->AddSubmesh(MakeSubmesh(submeshID));
        return mesh;
    }

    template <class T>
    std::vector<int> Seen(m3g::Object3D* root)
    {
        std::vector<int> ids;
        // The function never accepts, so the walk must cover the whole tree and return false.
        // EXPECT is used because gtest's fatal ASSERT forms need a function returning void.
        EXPECT_FALSE(qf::m3g::Visit<T>(root, [&ids](T* object) {
            ids.push_back(object->GetUserID());
            return false;
        }));
        return ids;
    }

    midp::ReferenceCountedPointer<m3g::World> m_World;
};

TEST_F(MeshWalk, SkeletonsAreWalkedOnlyWhenIncluded)
{
    VisitRecorder with(-1);
    qf::m3gext::M3GVisitor::Apply(with, *m_World, true);
    // The skeleton's nodes 5, 6 and 7 come straight after their mesh 4 and before the second visit
    // to mesh 3.
    EXPECT_EQ(with.m_Seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 3}));
    VisitRecorder without(-1);
    qf::m3gext::M3GVisitor::Apply(without, *m_World, false);
    EXPECT_EQ(without.m_Seen, (std::vector<int>{1, 2, 3, 4, 3}));

    // Group 7 hangs only in the skeleton, so finding it shows that FindNode searches skeletons
    // too.
    ASSERT_NE(m_World->FindNode(7), nullptr);
    EXPECT_EQ(m_World->FindNode(7)->GetUserID(), 7);
    // One recorder serves both walks; its list keeps growing, but only the results are compared.
    VisitRecorder stop(7);
    EXPECT_FALSE(qf::m3gext::M3GVisitor::Apply(stop, *m_World, false));
    EXPECT_TRUE(qf::m3gext::M3GVisitor::Apply(stop, *m_World, true));
}

TEST_F(MeshWalk, VisitHandsOverSubmeshesAndSkeletonsOncePerPlace)
{
    // Mesh 3 gives 31 and 32 at each of its two places; 61 follows 41 because a skinned mesh's own
    // submeshes come before its skeleton.
    EXPECT_EQ(Seen<m3g::Submesh>(m_World), (std::vector<int>{31, 32, 41, 61, 31, 32}));
    // Mesh 4 is listed since a skinned mesh is also a mesh, and mesh 6 is reached through its
    // skeleton.
    EXPECT_EQ(Seen<m3g::Mesh>(m_World), (std::vector<int>{3, 4, 6, 3}));
    EXPECT_EQ(Seen<m3g::SkinnedMesh>(m_World), (std::vector<int>{4}));
    EXPECT_EQ(Seen<Group>(m_World), (std::vector<int>{1, 2, 5, 7}));
    // Each mesh comes before its submeshes: 4, then 41, then the skeleton from 5 to 7.
    EXPECT_EQ(Seen<m3g::Object3D>(m_World),
              (std::vector<int>{1, 2, 3, 31, 32, 4, 41, 5, 6, 61, 7, 3, 31, 32}));

    // Stops at the first accepted submesh, inside the skeleton.
    std::vector<int> until;
    // The true result leaves the skeleton's recursion and ends the world's loop, so the second
    // place of mesh 3 adds no further 31 and 32.
    EXPECT_TRUE(qf::m3g::Visit<m3g::Submesh>(m_World, [&until](m3g::Submesh* submesh) {
        until.push_back(submesh->GetUserID());
        return submesh->GetUserID() == 61;
    }));
    EXPECT_EQ(until, (std::vector<int>{31, 32, 41, 61}));
}

} // namespace
