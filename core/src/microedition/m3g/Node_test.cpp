// Tests of nodes: visibility pushed down through groups, the alpha factor in
// 16.16, the animated alpha and visibility, transforms between nodes on one
// line of descent (and their failures), and world transforms.
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"

#include "TestProcess.h"
#include "qf/System.h"
#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace Vectormath::Aos;
using m3g::Group;
using m3g::Node;
using m3g::Transform;
using vmtest::Near;

// Supplies the smallest concrete node and checks node behaviour through it, alone or under real
// groups. The visibility and animation tests feed samples in directly and then commit them with
// PostAnimate or Animate, so no tracks are needed. The transform tests share one fixture tree and
// compare results with products of the nodes' own composites. Failing lookups start from a marker
// matrix, which shows that the output was left alone.
class Leaf : public Node {
public:
    Object3D* NewInstance() const override { return new Leaf(); }
    int GetM3GUniqueClassID() const override { return 252; }
};

// Returns the node's own transform by value, so that expected results can be written as products,
// ancestor on the left.
Matrix4 Composite(const Node* node)
{
    Matrix4 m;
    node->GetCompositeTransform(m);
    return m;
}

TEST(Node, HidingAGroupHidesEveryDescendant)
{
    midp::ReferenceCountedPointer<Group> root(new Group());
    Group* middle = new Group();
    Leaf* leaf = new Leaf();
    Leaf* switchedOff = new Leaf();
    root->AddChild(middle);
    middle->AddChild(leaf);
    middle->AddChild(switchedOff);
    // Switched off after being linked, so the rows below also show that a parent becoming visible
    // never overrides a child's own switch.
    switchedOff->SetRenderingEnable(false);

    struct Step {
        const char* what;
        Group* group;
        bool enable;
        bool middleVisible, leafVisible;
    };
    // The rows build on each other and must stay in this order. After the second row both groups
    // are off, so turning the root on in the third still leaves the middle hidden by its own
    // switch; only the fourth makes the whole path visible.
    const Step steps[] = {
        {"root hidden", root, false, false, false},
        {"middle hidden under a hidden root", middle, false, false, false},
        {"root shown, middle still hidden", root, true, false, false},
        {"middle shown", middle, true, true, true},
    };
    for (const Step& s : steps) {
        s.group->SetRenderingEnable(s.enable);
        EXPECT_EQ(middle->IsRenderingEnabled(), s.middleVisible) << s.what;
        EXPECT_EQ(leaf->IsRenderingEnabled(), s.leafVisible) << s.what;
        EXPECT_TRUE(leaf->GetRenderingEnable()) << s.what << ": the leaf's own switch stays on";
        EXPECT_FALSE(switchedOff->IsRenderingEnabled()) << s.what;
    }

    // A child added to a hidden group is hidden at once.
    root->SetRenderingEnable(false);
    Leaf* late = new Leaf();
    // The middle group's own switch is on here, so the new leaf can only be hidden by the root's
    // state, which has to arrive through the middle group at the moment of linking.
    middle->AddChild(late);
    EXPECT_FALSE(late->IsRenderingEnabled());
    root->SetRenderingEnable(true);
    EXPECT_TRUE(late->IsRenderingEnabled());
}

TEST(Node, AlphaFactorIsStoredInFixedPoint)
{
    struct Case {
        float alpha;
        int32_t stored;
        float readBack;
    };
    // Stored values follow alpha * 65536 + 0.5, cut toward zero. For 1/131072 that is 0.5 + 0.5 =
    // 1, and for -0.5 it is -32768 + 0.5 = -32767.5, which becomes -32767. Values beyond the
    // 32-bit range stop at its end, and NaN gives 0.
    const Case cases[] = {
        {1.0f, 0x10000, 1.0f},
        {0.5f, 0x8000, 0.5f},
        {0.25f, 0x4000, 0.25f},
        {0.0f, 0, 0.0f},
        {1.0f / 131072.0f, 1, 1.0f / 65536.0f}, // half a step rounds up
        {-0.5f, -32767, -32767.0f / 65536.0f},  // truncated toward zero
        {1e9f, INT32_MAX, INT32_MAX / 65536.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
    };
    for (const Case& c : cases) {
        Leaf leaf;
        leaf.SetAlphaFactor(c.alpha);
        EXPECT_EQ(leaf.GetAlphaFactorFixed(), c.stored) << c.alpha;
        EXPECT_EQ(leaf.GetAlphaFactor(), c.readBack) << c.alpha;
    }
}

TEST(Node, AnimatedVisibilityAndAlpha)
{
    struct Case {
        float visibility;
        bool visible;
    };
    // A sample must exceed one half to show the node: exactly 0.5 hides it.
    const Case cases[] = {{0.0f, false}, {0.5f, false}, {0.51f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        Leaf leaf;
        leaf.UpdateAnimationProperty(m3g::VISIBILITY, &c.visibility, 1);
        // With no tracks attached, Animate goes straight to PostAnimate, which commits the sample
        // given above.
        leaf.Animate(0);
        EXPECT_EQ(leaf.GetRenderingEnable(), c.visible) << c.visibility;
    }

    // Weighted alpha samples add up before they are stored.
    Leaf leaf;
    const float quarter = 0.25f;
    leaf.UpdateAnimationProperty(m3g::ALPHA, &quarter, 1);
    leaf.UpdateAnimationProperty(m3g::ALPHA, &quarter, 1);
    leaf.PostAnimate(0);
    // 0.25 + 0.25 = 0.5, stored as 0x8000; if the last sample simply won, this would be 0x4000.
    EXPECT_EQ(leaf.GetAlphaFactorFixed(), 0x8000);

    // Visibility pushed through a group hides the children as well.
    midp::ReferenceCountedPointer<Group> group(new Group());
    Leaf* child = new Leaf();
    group->AddChild(child);
    const float hidden = 0.0f;
    group->UpdateAnimationProperty(m3g::VISIBILITY, &hidden, 1);
    group->PostAnimate(0);
    EXPECT_FALSE(child->IsRenderingEnabled());
}

TEST(Node, HiddenNodesDropTheirMovement)
{
    Leaf leaf;
    leaf.SetRenderingEnable(false);
    const float move[3] = {4.0f, 0.0f, 0.0f};
    leaf.UpdateAnimationProperty(m3g::TRANSLATION, move, 3);
    leaf.PostAnimate(0);
    EXPECT_EQ(leaf.GetXTranslation(), 0.0f);

    // Shown again, the dropped sample does not come back.
    leaf.SetRenderingEnable(true);
    // No new sample is given before this commit, so a movement of 4 here would mean that the
    // hidden commit had kept its sum instead of clearing it.
    leaf.PostAnimate(0);
    EXPECT_EQ(leaf.GetXTranslation(), 0.0f);

    // A visibility sample that shows the node lets the same frame's movement through.
    leaf.SetRenderingEnable(false);
    const float shown = 1.0f;
    leaf.UpdateAnimationProperty(m3g::VISIBILITY, &shown, 1);
    leaf.UpdateAnimationProperty(m3g::TRANSLATION, move, 3);
    // One commit handles both samples. The switch has to be settled before the movement is judged,
    // or the node would still count as hidden and lose the 4.
    leaf.PostAnimate(0);
    EXPECT_EQ(leaf.GetXTranslation(), 4.0f);
}

// root (moved up 5) -> parent (moved, turned 90 degrees) -> node (moved,
// scaled) and its sibling; a second tree apart.
class NodeTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = new Group();
        m_Parent = new Group();
        m_Node = new Leaf();
        m_Sibling = new Leaf();
        m_Root->AddChild(m_Parent);
        m_Parent->AddChild(m_Node);
        m_Parent->AddChild(m_Sibling);
        m_Root->SetTranslation(0.0f, 0.0f, 5.0f);
        m_Parent->SetTranslation(1.0f, 0.0f, 0.0f);
        m_Parent->SetOrientation(90.0f, 0.0f, 0.0f, 1.0f);
        m_Node->SetTranslation(0.0f, 2.0f, 0.0f);
        m_Node->SetScale(2.0f, 2.0f, 2.0f);
        // Never linked to a group, so it shares no ancestor with the tree above.
        m_Apart = new Leaf();
    }

    midp::ReferenceCountedPointer<Group> m_Root;
    Group* m_Parent = nullptr;
    Leaf* m_Node = nullptr;
    Leaf* m_Sibling = nullptr;
    midp::ReferenceCountedPointer<Leaf> m_Apart;
};

TEST_F(NodeTree, TransformsAlongOneLineOfDescent)
{
    // The root's own composite is left out: a transform into the root's coordinates ends below the
    // root's own placement.
    const Matrix4 up = Composite(m_Parent) * Composite(m_Node);
    // All sixteen elements are 7, which no transform in this tree can produce, so an untouched
    // output is easy to recognise.
    const Matrix4 marker = Matrix4(7.0f);
    struct Case {
        const char* what;
        const Node* from;
        const Node* to;
        bool ok;
        Matrix4 expected;
    };
    const Case cases[] = {
        {"to the grandparent", m_Node, m_Root, true, up},
        {"from the grandparent", m_Root, m_Node, true, inverse(up)},
        {"to the parent", m_Node, m_Parent, true, Composite(m_Node)},
        {"to itself", m_Node, m_Node, true, Matrix4::identity()},
        {"between siblings", m_Node, m_Sibling, false, marker},
        {"to another tree", m_Node, m_Apart, false, marker},
        {"to no node", m_Node, nullptr, false, marker},
    };
    for (const Case& c : cases) {
        // Each case starts from the marker: rows that fail must still hold it, and rows that
        // succeed must have replaced it.
        Transform out(marker);
        EXPECT_EQ(c.from->GetTransformTo(c.to, &out), c.ok) << c.what;
        EXPECT_TRUE(Near(out.GetMatrix(), c.expected, 1e-5f)) << c.what;
    }
    // Map a point: the node's origin lies at (1 - 2, 0, 5) in the root's frame.
    Transform toRoot;
    ASSERT_TRUE(m_Node->GetTransformTo(m_Root, &toRoot));
    float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    toRoot.TransformVector(origin);
    // Turning (0, 2, 0) by 90 degrees about z gives (-2, 0, 0), and the parent's move of 1 makes
    // it (-1, 0, 0). The root's own move of 5 plays no part, since the target is the root's frame.
    EXPECT_TRUE(Near(Vector4(origin[0], origin[1], origin[2], origin[3]), Vector4(-1.0f, 0.0f, 0.0f, 1.0f)));
}

TEST_F(NodeTree, TransformFromASingularAncestorFails)
{
    // A zero x scale makes the parent's composite singular. Going down from the root needs the
    // inverse of a product that contains it, so that direction has to fail.
    m_Parent->SetScale(0.0f, 1.0f, 1.0f);
    Transform out(Matrix4(3.0f));
    EXPECT_FALSE(m_Root->GetTransformTo(m_Node, &out));
    EXPECT_TRUE(Near(out.GetMatrix(), Matrix4(3.0f)));
    EXPECT_TRUE(m_Node->GetTransformTo(m_Root, &out)) << "upward needs no inverse";
}

TEST_F(NodeTree, WorldTransformIsTheProductFromTheRoot)
{
    const Matrix4 expected = Composite(m_Root) * Composite(m_Parent) * Composite(m_Node);
    Transform* world = m_Node->CalculateWorldTransform();
    // The returned pointer is the node's stored world transform itself, so a later calculation
    // changes what it points to.
    EXPECT_EQ(world, m_Node->GetWorldTransform());
    EXPECT_TRUE(Near(world->GetMatrix(), expected));
    EXPECT_TRUE(Near(m_Parent->GetWorldTransform()->GetMatrix(), Composite(m_Root) * Composite(m_Parent)))
        << "ancestors store theirs on the way";

    // Recomputed on every call.
    m_Root->SetTranslation(0.0f, 0.0f, 0.0f);
    // The root had only a translation, so resetting it turns its composite into the identity and
    // drops it from the product.
    EXPECT_TRUE(Near(m_Node->CalculateWorldTransform()->GetMatrix(), Composite(m_Parent) * Composite(m_Node)));
    EXPECT_TRUE(Near(m_Apart->CalculateWorldTransform()->GetMatrix(), Matrix4::identity()));
}

TEST_F(NodeTree, TransformsStillWorkAfterTheOrderedShutdown)
{
    // The shutdown affects singletons of the whole process, so it runs in a child to leave the
    // other tests' state intact.
    zt::RunInChildProcess([this] {
        Transform before;
        EXPECT_TRUE(m_Node->GetTransformTo(m_Root, &before));
        // Releases the scratch list among every registered singleton.
        qf::System::ShutdownRegisteredItems();
        Transform after;
        EXPECT_TRUE(m_Node->GetTransformTo(m_Root, &after));
        EXPECT_TRUE(Near(after.GetMatrix(), before.GetMatrix()));
        // The failing path is tried after the shutdown as well, since it too has to manage without
        // the released list.
        EXPECT_FALSE(m_Node->GetTransformTo(m_Sibling, &after));
    });
}

TEST_F(NodeTree, CountsAreGivenBackAfterATransform)
{
    const int32_t before = m_Node->GetReferenceCount();
    Transform out;
    m_Node->GetTransformTo(m_Root, &out);
    // One successful and one failing lookup, because either way out could leave an extra reference
    // on the node.
    m_Node->GetTransformTo(m_Sibling, &out);
    EXPECT_EQ(m_Node->GetReferenceCount(), before);
}

} // namespace
