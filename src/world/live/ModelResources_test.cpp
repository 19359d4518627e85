// What the scene reads of loaded models: user ids from node names, a
// person's box from its pose, and an animation's event channels.
#include "game/CameraAlignedGroup.h"
#include "world/model/AnimData3D.h"
#include "world/live/Model.h"
#include "world/model/ResourceManager.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// The return value counts only the nodes whose name resolved to a symbol: two here, since the
// root's name stands for nothing and the fourth group has no name. The root is given 7 beforehand
// so that an id wrongly reset to 0 would show.
TEST(ResourceManager, ApplyUserIDsGivesPredefinedNamesTheirValuesThroughTheTree)
{
    midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    m3g::Group* middle = new m3g::Group();
    m3g::Group* leaf = new m3g::Group();
    m3g::Group* unnamed = new m3g::Group();
    ASSERT_TRUE(root->AddChild(middle));
    ASSERT_TRUE(middle->AddChild(leaf));
    ASSERT_TRUE(middle->AddChild(unnamed));
    root->SetName("not a game symbol");
    root->SetUserID(7);
    middle->SetName("USERID_CAMERA_ALIGNED");
    leaf->SetName("USERID_FOOD_NODE");

    EXPECT_EQ(ResourceManager::ApplyUserIDs(root.get()), 2);
    EXPECT_EQ(root->GetUserID(), 7) << "a name that stands for nothing keeps the id";
    EXPECT_EQ(middle->GetUserID(), int(Symbol(USERID_CAMERA_ALIGNED)));
    EXPECT_EQ(leaf->GetUserID(), int(Symbol(USERID_FOOD_NODE)));
    EXPECT_EQ(unnamed->GetUserID(), 0);
    // A null root counts as an empty tree and gives 0.
    EXPECT_EQ(ResourceManager::ApplyUserIDs(nullptr), 0);
}

TEST(ResourceManager, ApplyUserIDsPutsACameraAlignedGroupAboveMarkedChildrenOnce)
{
    midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    m3g::Group* marked = new m3g::Group();
    m3g::Group* below = new m3g::Group();
    m3g::Group* plain = new m3g::Group();
    ASSERT_TRUE(root->AddChild(plain));
    ASSERT_TRUE(root->AddChild(marked));
    ASSERT_TRUE(marked->AddChild(below));
    marked->SetName("USERID_CAMERA_ALIGNED");
    // A marked root has no parent group to take a camera-aligned group into.
    root->SetName("USERID_CAMERA_ALIGNED");

    // The registry may already hold groups from elsewhere, so the later checks compare with this
    // count instead of with fixed numbers.
    int registered = 0;
    CameraAlignedGroup::ForEachRegistered([&registered](CameraAlignedGroup&) { ++registered; });
    // The second pass runs over the tree the first one changed. The marked node then already sits
    // under a camera-aligned group and must not be wrapped again.
    for (int pass = 0; pass < 2; ++pass) {
        ResourceManager::ApplyUserIDs(root.get());
        // The count stays 2 because the new group takes the marked node's place under the root
        // instead of being added beside it.
        ASSERT_EQ(root->GetChildCount(), 2) << pass;
        EXPECT_EQ(root->GetChild(0), plain) << pass;
        auto* aligned = m3g::m3g_cast<CameraAlignedGroup>(static_cast<m3g::Object3D*>(root->GetChild(1)));
        ASSERT_NE(aligned, nullptr) << pass;
        ASSERT_EQ(aligned->GetChildCount(), 1);
        EXPECT_EQ(aligned->GetChild(0), marked);
        EXPECT_EQ(marked->GetParent(), aligned);
        EXPECT_EQ(marked->GetChild(0), below);
    }
    int after = 0;
    CameraAlignedGroup::ForEachRegistered([&after](CameraAlignedGroup&) { ++after; });
    // One more than before, although two passes ran and two nodes carry the name: the marked root
    // gains no group.
    EXPECT_EQ(after, registered + 1);
    // This drops the test's reference to the root; the count must then fall back to where it
    // began, so the group has to leave the registry with the tree.
    root = nullptr;
    after = 0;
    CameraAlignedGroup::ForEachRegistered([&after](CameraAlignedGroup&) { ++after; });
    EXPECT_EQ(after, registered) << "the group goes with its model";
}

TEST(Model, ZebBoundingBoxSpansThePose)
{
    Model model;
    // With no pose points set, the top of the box must be 0.
    model.CalculateZebBoundingBox();
    EXPECT_EQ(model.GetBoundingBoxMax().getY(), 0.0f);
    // The expected corners mix both points, as each axis is taken by itself: the lowest x, -3,
    // comes from the second point and the lowest z, -2, from the first.
    model.SetPosePoints({Model::Point3(1.0f, 0.0f, -2.0f), Model::Point3(-3.0f, 60.0f, 4.0f)});
    model.CalculateZebBoundingBox();
    EXPECT_EQ(model.GetBoundingBoxMin().getX(), -3.0f);
    EXPECT_EQ(model.GetBoundingBoxMin().getZ(), -2.0f);
    EXPECT_EQ(model.GetBoundingBoxMax().getY(), 60.0f);
    EXPECT_EQ(model.GetBoundingBoxMax().getZ(), 4.0f);
}

TEST(AnimData3D, ChannelEventsStayInFrameOrder)
{
    AnimData3D anim;
    // The frames arrive as 20, 5, 20. The event at 5 must move to the front, while the two at 20
    // keep the order in which they were added, step_b before step_c.
    anim.AddEvent(Symbol("sounds"), 20, Symbol("step_b"));
    anim.AddEvent(Symbol("sounds"), 5, Symbol("step_a"));
    anim.AddEvent(Symbol("sounds"), 20, Symbol("step_c"));
    anim.AddEvent(Symbol("effects"), 1, Symbol("splash"));
    // Asking for an unknown channel gives null.
    EXPECT_EQ(anim.GetChannel(Symbol("missing")), nullptr);
    const AnimData3D::Channel* sounds = anim.GetChannel(Symbol("sounds"));
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->m_Events.size(), 3u);
    const char* const expected[] = {"step_a", "step_b", "step_c"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sounds->m_Events[i].m_Name, Symbol(expected[i])) << i;
    EXPECT_EQ(anim.GetChannel(Symbol("effects"))->m_Events.size(), 1u);
}

} // namespace
} // namespace qf::app
