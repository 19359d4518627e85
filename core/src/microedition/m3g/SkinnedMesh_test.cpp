// Tests of skinned meshes: bones found in a skeleton, the palette, the
// skinning matrices in the bind pose and posed, animation and references
// through the skeleton, and duplication with the palette mapped onto the copy.
#include "microedition/m3g/SkinnedMesh.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"

#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vectormath::Aos;
using m3g::Group;
using m3g::Node;
using m3g::SkinnedMesh;
using m3g::VertexArray;
using vmtest::Near;
template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// The result is a raw pointer: a group made without a parent is counted by nobody yet, so the
// caller has to put it in a Ptr or hand it to an owner.
Group* NamedGroup(const char* name, Group* parent = nullptr)
{
    Group* group = new Group();
    group->SetName(name);
    if (parent)
        parent->AddChild(group);
    return group;
}

// Slots without a node give "-", so an empty slot keeps its place and one comparison checks names,
// order and slot count together.
std::vector<std::string> PaletteNames(const SkinnedMesh& mesh)
{
    std::vector<std::string> names;
    for (const SkinnedMesh::Bone& bone : mesh.GetBonePalette())
        names.push_back(bone.m_Node ? bone.m_Node->GetName().c_str() : "-");
    return names;
}

TEST(SkinnedMesh, BonesAreTheJGroupsInDepthFirstOrder)
{
    Ptr<Group> root(NamedGroup("J_Root"));
    Group* spine = NamedGroup("J_Spine", root);
    NamedGroup("J_Head", spine);
    // A mesh with the bone prefix in its name: only groups can be bones, so J_Prop must stay out
    // of the palette.
    m3g::Mesh* prop = new m3g::Mesh();
    prop->SetName("J_Prop");
    root->AddChild(prop);
    // The group gets no slot of its own because its name lacks the prefix, but the search still
    // goes through it. J_Hand therefore comes last, after the whole J_Spine branch.
    Group* extra = NamedGroup("Extra", root);
    NamedGroup("J_Hand", extra);

    Ptr<SkinnedMesh> mesh(new SkinnedMesh(root, true));
    EXPECT_EQ(PaletteNames(*mesh), (std::vector<std::string>{"J_Root", "J_Spine", "J_Head", "J_Hand"}));
    EXPECT_EQ(mesh->GetSkeleton(), root.get());
    EXPECT_EQ(root->GetParent(), mesh.get());
    // Only the number of matrices is checked here, because no world transforms have been
    // calculated yet.
    EXPECT_EQ(mesh->GetBoneTransforms().size(), 4u);

    struct Case {
        const char* name;
        bool bone;
    };
    // The prefix must match exactly and at the very start. "J_" with nothing after it is enough,
    // while "J" and the empty name end before the prefix does.
    const Case cases[] = {{"J_", true}, {"J_A", true}, {"XJ_A", false}, {"J", false}, {"", false}, {"j_A", false}};
    for (const Case& c : cases) {
        Ptr<Group> single(NamedGroup(c.name));
        // FindBones appends to what it is given, so each case needs a fresh vector for its count
        // to mean anything.
        vnstl::vector<midp::ReferenceCountedPointer<Node>, qf::VNSTLAllocator> bones;
        m3g::FindBones(single, bones);
        EXPECT_EQ(bones.size(), c.bone ? 1u : 0u) << '"' << c.name << '"';
    }
}

TEST(SkinnedMesh, MadeFromASkeletonHasEmptyArraysOfTheWeightType)
{
    struct Case {
        bool byteWeights;
        int weightType;
    };
    // The flag changes only the type of the weights; the bone indices are bytes in both cases.
    for (const Case& c : {Case{true, VertexArray::BYTE}, Case{false, VertexArray::FLOAT}}) {
        // Only the mesh holds this skeleton, so its counted pointer is what keeps the group alive.
        Ptr<SkinnedMesh> mesh(new SkinnedMesh(NamedGroup("Skeleton"), c.byteWeights));
        m3g::VertexBuffer* buffer = mesh->GetVertexBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetVertexCount(), 0);
        ASSERT_NE(mesh->GetSkinWeights(), nullptr);
        EXPECT_EQ(mesh->GetSkinWeights()->GetComponentType(), c.weightType);
        EXPECT_EQ(mesh->GetSkinWeights()->GetComponentCount(), 4);
        EXPECT_EQ(mesh->GetSkinWeights()->GetVertexCount(), 0);
        EXPECT_EQ(mesh->GetSkinIndices()->GetComponentType(), VertexArray::BYTE);
        EXPECT_EQ(buffer->GetPositions(nullptr)->GetComponentCount(), 3);
        EXPECT_EQ(buffer->GetTexCoords(0, nullptr)->GetComponentCount(), 2);
        EXPECT_EQ(mesh->GetSubmeshCount(), 0);
        EXPECT_EQ(mesh->GetBonePaletteSize(), 0) << "no group is named as a bone";
    }
}

TEST(SkinnedMesh, PaletteSizeAndEntries)
{
    Ptr<SkinnedMesh> mesh(new SkinnedMesh());
    EXPECT_EQ(mesh->GetSkeleton(), nullptr);
    mesh->SetBonePaletteSize(2);
    EXPECT_EQ(mesh->GetBoneTransforms().size(), 2u);
    Ptr<Node> bone(new Group());
    mesh->SetBonePaletteEntry(1, bone, Matrix4::translation(Vector3(1, 2, 3)));
    // Slot 2 is one past the end of a two-slot palette, so the call does nothing. The count of 2
    // checked below shows it took no reference: one belongs to `bone`, the other to slot 1.
    mesh->SetBonePaletteEntry(2, bone, Matrix4::identity());
    EXPECT_EQ(mesh->GetBonePalette()[1].m_Node.get(), bone.get());
    EXPECT_TRUE(Near(mesh->GetBonePalette()[1].m_AtRest.GetMatrix(), Matrix4::translation(Vector3(1, 2, 3))));
    EXPECT_EQ(bone->GetReferenceCount(), 2);

    // Shrinking to nothing drops the reference held by slot 1, which leaves only the test's own
    // pointer.
    mesh->SetBonePaletteSize(0);
    EXPECT_EQ(mesh->GetBonePaletteSize(), 0);
    EXPECT_TRUE(mesh->GetBoneTransforms().empty());
    EXPECT_EQ(bone->GetReferenceCount(), 1) << "the bones are released";

    // The flag is set through the base class, yet the overridden getter keeps answering false.
    mesh->SetUseWorldSpaceTransform(true);
    EXPECT_FALSE(mesh->GetUseWorldSpaceTransform());
}

TEST(SkinnedMesh, BoneTransformsCarryTheBindPoseToTheCurrentPose)
{
    // A bone with identity at-rest transform: its world translation is the skinning matrix.
    {
        Ptr<SkinnedMesh> mesh(new SkinnedMesh());
        Ptr<Group> bone(new Group());
        mesh->SetBonePaletteSize(2);
        mesh->SetBonePaletteEntry(0, bone, Matrix4::identity());
        // The skinning matrices are built from cached world transforms. The bone is not below the
        // mesh here, so each of the two is recalculated by its own call.
        mesh->CalculateWorldTransform();
        bone->CalculateWorldTransform();
        EXPECT_TRUE(Near(mesh->GetBoneTransforms()[0], Matrix4::identity()));
        bone->SetTranslation(1, 2, 3);
        // Without this call the matrix would still be built from the bone's earlier world
        // transform, and the new translation would not show.
        bone->CalculateWorldTransform();
        EXPECT_TRUE(Near(mesh->GetBoneTransforms()[0], Matrix4::translation(Vector3(1, 2, 3))));
        EXPECT_TRUE(Near(mesh->GetBoneTransforms()[1], Matrix4::identity())) << "a slot without a bone";

        // A mesh scaled to nothing has no inverse: its vertices collapse.
        mesh->SetScale(0, 0, 0);
        mesh->CalculateWorldTransform();
        // The last element is zero too, unlike in a scale matrix, so a transformed point loses
        // even its w.
        const Matrix4 zero(Vector4(0.0f), Vector4(0.0f), Vector4(0.0f), Vector4(0.0f));
        EXPECT_TRUE(Near(mesh->GetBoneTransforms()[0], zero));
    }

    // A joint at (0, 1, 0) under a mesh placed anywhere: the bind pose gives
    // the identity; bending the joint turns vertices about it.
    Ptr<Group> world(new Group());
    Ptr<Group> joint(NamedGroup("J_Joint"));
    joint->SetTranslation(0, 1, 0);
    // The at-rest transform is taken inside this constructor, before the mesh is moved. It relates
    // the joint to the mesh only, so the later shift by 5 does not make it stale.
    SkinnedMesh* mesh = new SkinnedMesh(joint, false);
    world->AddChild(mesh);
    mesh->SetTranslation(5, 0, 0);
    ASSERT_EQ(mesh->GetBonePaletteSize(), 1);
    // The joint sits at y = 1 in the mesh's coordinates, so going from mesh to joint lowers y by
    // 1.
    EXPECT_TRUE(Near(mesh->GetBonePalette()[0].m_AtRest.GetMatrix(), Matrix4::translation(Vector3(0, -1, 0))));

    joint->CalculateWorldTransform();
    // The joint's world translation is (5, 1, 0). The inverse of the mesh's takes away 5, leaving
    // (0, 1, 0), and the at-rest translation (0, -1, 0) cancels the rest.
    EXPECT_TRUE(Near(mesh->GetBoneTransforms()[0], Matrix4::identity()));

    joint->SetOrientation(90, 0, 0, 1);
    joint->CalculateWorldTransform();
    // The reference points into the mesh's own vector, which the next GetBoneTransforms call
    // overwrites, so no such call may come before its last use.
    const Matrix4& skin = mesh->GetBoneTransforms()[0];
    // At rest (0, 1, 0) maps to the joint's origin, which a rotation leaves alone, and the joint's
    // translation puts it back.
    EXPECT_TRUE(Near(skin * Point3(0, 1, 0), Vector4(0, 1, 0, 1))) << "the joint stays";
    // (1, 1, 0) becomes (1, 0, 0) relative to the joint, turns 90 degrees about z to (0, 1, 0),
    // and moves up by 1 to (0, 2, 0).
    EXPECT_TRUE(Near(skin * Point3(1, 1, 0), Vector4(0, 2, 0, 1))) << "a vertex beside it turns";
}

TEST(SkinnedMesh, AnimationAndReferencesReachTheSkeleton)
{
    Ptr<Group> skeleton(NamedGroup("J_Root"));
    Group* arm = NamedGroup("J_Arm", skeleton);
    arm->SetUserID(7);
    auto* sequence = new m3g::KeyframeSequence(1, 3, m3g::KeyframeSequence::STEP);
    const float key[3] = {4, 5, 6};
    sequence->SetKeyframe(0, 0, key);
    auto* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(sequence);
    // A track has no effect without a controller, so a default one is attached.
    track->SetController(new m3g::AnimationController());
    track->SetProperty(m3g::TRANSLATION);
    arm->AddAnimationTrack(track);

    Ptr<SkinnedMesh> mesh(new SkinnedMesh(skeleton, true));
    // The track sits on a bone below the skeleton's root, so its value arrives only if the mesh
    // passes the animation on to the skeleton.
    mesh->Animate(0);
    EXPECT_EQ(arm->GetXTranslation(), 4.0f);

    EXPECT_EQ(mesh->Find(7), arm);
    EXPECT_EQ(mesh->FindNode(7), arm) << "node walks include skeletons";
    // An array of length zero makes the first call a pure count; the second call fills an array of
    // that size.
    midp::array<m3g::Object3D*> none;
    const int count = mesh->GetReferences(none);
    ASSERT_EQ(count, 2) << "the vertex buffer's slot and the skeleton";
    midp::array<m3g::Object3D*> all(count);
    mesh->GetReferences(all);
    EXPECT_EQ(all[1], skeleton.get());

    // Puts the bone back to zero, so that a track still running would show up as 4 again.
    arm->SetTranslation(0, 0, 0);
    // Clearing the flags turns animation off for the mesh, and with it the walk into the skeleton.
    mesh->SetFlags(0);
    EXPECT_EQ(mesh->Animate(0), 0);
    EXPECT_EQ(arm->GetXTranslation(), 0.0f);

    // A skeleton kept elsewhere outlives the mesh without naming it.
    Ptr<Group> replacement(NamedGroup("Other"));
    // Replacing the skeleton has to clear the old one's parent, since the test still holds the old
    // group.
    mesh->SetSkeleton(replacement);
    EXPECT_EQ(skeleton->GetParent(), nullptr);
    // This drops the only reference, so the mesh is destroyed here and its destructor must unlink
    // the replacement.
    mesh = nullptr;
    EXPECT_EQ(replacement->GetParent(), nullptr);
}

TEST(SkinnedMesh, DuplicateMapsThePaletteOntoTheCopiedSkeleton)
{
    Ptr<Group> root(NamedGroup("J_Root"));
    Group* spine = NamedGroup("J_Spine", root);
    Group* head = NamedGroup("J_Head", spine);
    head->SetTranslation(0, 2, 0);
    Ptr<SkinnedMesh> source(new SkinnedMesh(root, true));
    Ptr<Group> outside(NamedGroup("J_Outside"));
    // Setting the size empties the three slots the constructor filled, so every slot is entered
    // again below.
    source->SetBonePaletteSize(4);
    // This overload takes the at-rest transform from the scene as it stands, which needs the bone
    // to be below the mesh already.
    source->SetBonePaletteEntry(0, root);
    source->SetBonePaletteEntry(1, spine);
    source->SetBonePaletteEntry(2, head, Matrix4::translation(Vector3(0, -2, 0)));
    // This bone is not part of the skeleton, so the parallel walk over source and copy never meets
    // it.
    source->SetBonePaletteEntry(3, outside, Matrix4::identity());

    Ptr<SkinnedMesh> copy(static_cast<SkinnedMesh*>(source->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    Group* skeletonCopy = copy->GetSkeleton();
    ASSERT_NE(skeletonCopy, nullptr);
    EXPECT_NE(skeletonCopy, root.get());
    EXPECT_EQ(skeletonCopy->GetParent(), copy.get());
    EXPECT_EQ(root->GetParent(), source.get());
    // Vertex data is shared between the two meshes; only the skeleton is duplicated.
    EXPECT_EQ(copy->GetVertexBuffer(), source->GetVertexBuffer());
    EXPECT_EQ(copy->GetSkinWeights(), source->GetSkinWeights());

    ASSERT_EQ(copy->GetBonePaletteSize(), 4);
    // The copy keeps the child order, so its first child is the counterpart of J_Spine.
    Group* spineCopy = m3g::m3g_cast<Group>(skeletonCopy->GetChild(0));
    ASSERT_NE(spineCopy, nullptr);
    EXPECT_EQ(copy->GetBonePalette()[0].m_Node.get(), skeletonCopy);
    EXPECT_EQ(copy->GetBonePalette()[1].m_Node.get(), spineCopy);
    EXPECT_EQ(copy->GetBonePalette()[2].m_Node.get(), spineCopy->GetChild(0));
    EXPECT_TRUE(Near(copy->GetBonePalette()[2].m_AtRest.GetMatrix(), Matrix4::translation(Vector3(0, -2, 0))));
    // The slot itself remains, so the palette keeps its size and the other slots keep their
    // numbers.
    EXPECT_EQ(copy->GetBonePalette()[3].m_Node.get(), nullptr) << "bones outside the skeleton are not carried";
    EXPECT_EQ(copy->GetM3GUniqueClassID(), 16);
    EXPECT_EQ(m3g::m3g_cast<m3g::Mesh>(copy.get()), copy.get());
    EXPECT_EQ(copy->AsSkinnedMesh(), copy.get());
}

} // namespace
