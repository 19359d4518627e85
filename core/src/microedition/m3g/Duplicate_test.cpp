// Tests of duplicating scene trees: a group's whole subtree is copied, node
// state is carried over (and what is not), worlds leave their camera behind,
// cameras keep their projection and node instances share their node.
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/World.h"

#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Vectormath::Aos;
using m3g::Camera;
using m3g::Group;
using m3g::Node;
using m3g::Object3D;
using m3g::Transform;
using vmtest::Near;

// Builds small scenes, duplicates them through DuplicateOf and compares the copy with its source,
// by pointer identity for what must be new or shared and by value for what must be carried over.
// DuplicateOf casts the result back to the source's static type and holds it in a counted pointer,
// so the copy is released when the test ends. Passing one context to several calls makes them
// share their record of copied nodes; by default each call gets a null context.
template <class T>
midp::ReferenceCountedPointer<T> DuplicateOf(T* source, Object3D::DuplicateContext* context = nullptr)
{
    return midp::ReferenceCountedPointer<T>(static_cast<T*>(source->Duplicate(context)));
}

TEST(Duplicate, GroupCopiesItsWholeSubtree)
{
    midp::ReferenceCountedPointer<Group> root(new Group());
    Group* arm = new Group();
    Camera* eye = new Camera();
    // From here root's counted child list owns arm, and arm's owns eye, so the raw pointers stay
    // valid as long as root does.
    root->AddChild(arm);
    arm->AddChild(eye);
    root->SetUserID(1);
    arm->SetUserID(2);
    eye->SetUserID(3);
    arm->SetTranslation(1.0f, 2.0f, 3.0f);
    arm->SetAlphaFactor(0.5f);
    arm->SetScope(4);
    eye->SetRenderingEnable(false);
    root->SetRenderingEnable(false);

    midp::ReferenceCountedPointer<Group> copy = DuplicateOf(root.get());
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    ASSERT_EQ(copy->GetChildCount(), 1);
    Group* armCopy = m3g::m3g_cast<Group>(copy->GetChild(0));
    ASSERT_NE(armCopy, nullptr);
    EXPECT_NE(armCopy, arm);
    EXPECT_EQ(armCopy->GetParent(), copy.get());
    EXPECT_EQ(armCopy->GetUserID(), 2);
    EXPECT_EQ(armCopy->GetXTranslation(), 1.0f);
    // 0.5 in 16.16 fixed point is 0.5 * 65536 = 32768, or 0x8000.
    EXPECT_EQ(armCopy->GetAlphaFactorFixed(), 0x8000);
    EXPECT_EQ(armCopy->GetScope(), -1) << "the scope is not copied";
    ASSERT_EQ(armCopy->GetChildCount(), 1);
    Camera* eyeCopy = m3g::m3g_cast<Camera>(armCopy->GetChild(0));
    ASSERT_NE(eyeCopy, nullptr);
    EXPECT_NE(eyeCopy, eye);
    EXPECT_EQ(eyeCopy->GetUserID(), 3);
    EXPECT_FALSE(eyeCopy->GetRenderingEnable());
    EXPECT_FALSE(copy->GetRenderingEnable());
    // arm's own switch was left on. The copied root is already disabled when AddChild hands its
    // visibility to the copied arm.
    EXPECT_FALSE(armCopy->IsRenderingEnabled()) << "the copy's own switch is pushed down in the copy";

    // The source tree is untouched.
    EXPECT_EQ(arm->GetParent(), root.get());
    EXPECT_EQ(eye->GetParent(), arm);
    // Both trees now hold a node with ID 3, so this also shows that the search stays inside the
    // copy.
    EXPECT_EQ(copy->Find(3), eyeCopy);
}

TEST(Duplicate, NodesReachedTwiceInOneContextAreCopiedOnce)
{
    midp::ReferenceCountedPointer<Group> shared(new Group());
    midp::ReferenceCountedPointer<Group> a(new Group());
    midp::ReferenceCountedPointer<Group> b(new Group());
    a->AddChild(shared);
    // AddChild does not remove a node from an earlier parent, so shared is now in both child
    // lists, with b as its parent.
    b->AddChild(shared);
    Object3D::DuplicateContext context;
    midp::ReferenceCountedPointer<Group> aCopy = DuplicateOf(a.get(), &context);
    midp::ReferenceCountedPointer<Group> bCopy = DuplicateOf(b.get(), &context);
    // The second Duplicate finds shared already recorded in the context and yields the same copy,
    // which AddChild then links to bCopy.
    EXPECT_EQ(aCopy->GetChild(0), bCopy->GetChild(0));
    EXPECT_NE(aCopy->GetChild(0), shared.get());
}

TEST(Duplicate, WorldLeavesItsCameraBehind)
{
    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    Camera* camera = new Camera();
    world->AddChild(camera);
    world->SetActiveCamera(camera);
    EXPECT_EQ(world->GetActiveCamera(), camera);

    midp::ReferenceCountedPointer<m3g::World> copy = DuplicateOf(world.get());
    // DuplicateOf casts statically, so this checked cast is what proves the copy really is a
    // World.
    ASSERT_NE(m3g::m3g_cast<m3g::World>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetActiveCamera(), nullptr);
    ASSERT_EQ(copy->GetChildCount(), 1);
    // The camera is copied as a child like other nodes, yet the copy's active camera is not
    // pointed at it.
    EXPECT_NE(copy->GetChild(0), camera);
}

TEST(Duplicate, CameraKeepsItsProjection)
{
    struct Case {
        const char* what;
        void (*setUp)(Camera&);
    };
    const Case cases[] = {
        {"perspective", [](Camera& c) { c.SetPerspective(50.0f, 1.5f, 0.5f, 80.0f); }},
        {"parallel", [](Camera& c) { c.SetParallel(10.0f, 2.0f, 1.0f, 20.0f); }},
        {"generic", [](Camera& c) { c.SetGeneric(Matrix4::rotationX(1.0f)); }},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<Camera> camera(new Camera());
        c.setUp(*camera);
        midp::ReferenceCountedPointer<Camera> copy = DuplicateOf(camera.get());
        float source[4], copied[4];
        // These two calls also fill the arrays that the loop below compares.
        EXPECT_EQ(copy->GetProjection(copied), camera->GetProjection(source)) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(copied[i], source[i]) << c.what;
        // For the generic case the parameters are all zero on both sides, so the matrix comparison
        // is the one that tells.
        Transform sourceMatrix, copiedMatrix;
        camera->GetProjection(&sourceMatrix);
        copy->GetProjection(&copiedMatrix);
        EXPECT_TRUE(Near(copiedMatrix.GetMatrix(), sourceMatrix.GetMatrix())) << c.what;
    }
}

TEST(Duplicate, NodeInstanceSharesItsInstancedNode)
{
    midp::ReferenceCountedPointer<Group> model(new Group());
    midp::ReferenceCountedPointer<m3g::NodeInstance> instance(new m3g::NodeInstance(model));
    // One count is held by `model` and one by the instance. The copy adds a third, and resetting
    // it gives that one back.
    EXPECT_EQ(model->GetReferenceCount(), 2);
    EXPECT_EQ(model->GetParent(), nullptr) << "the instanced node is not a child";
    instance->SetTranslation(0.0f, 5.0f, 0.0f);

    midp::ReferenceCountedPointer<m3g::NodeInstance> copy = DuplicateOf(instance.get());
    EXPECT_EQ(copy->GetNode(), model.get());
    EXPECT_EQ(copy->GetYTranslation(), 5.0f);
    EXPECT_EQ(model->GetReferenceCount(), 3);
    copy.reset();
    EXPECT_EQ(model->GetReferenceCount(), 2);
    EXPECT_EQ(midp::ReferenceCountedPointer<m3g::NodeInstance>(new m3g::NodeInstance())->GetNode(), nullptr);
}

} // namespace
