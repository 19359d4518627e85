// Tests of meshes: default submeshes, draw information, the mesh colour,
// submesh management, animation, references and duplication.
#include "microedition/m3g/Mesh.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::IndexBuffer;
using m3g::Mesh;
using m3g::Submesh;
using m3g::VertexBuffer;
template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// Builds a track whose sequence has a single stepped keyframe at time 0, so sampling at a later
// time, such as the 10 used below, gives the same values. The component count is the length of the
// list. The caller hands the new track straight to an object that keeps it.
m3g::AnimationTrack* MeshConstantTrack(int property, const std::vector<float>& values)
{
    auto* sequence = new m3g::KeyframeSequence(1, static_cast<int>(values.size()), m3g::KeyframeSequence::STEP);
    sequence->SetKeyframe(0, 0, values.data());
    auto* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(sequence);
    track->SetController(new m3g::AnimationController());
    track->SetProperty(property);
    return track;
}

TEST(Mesh, DefaultSubmeshesYieldNoDraws)
{
    // The second argument differs from the first so that a mix-up of the two would show in the
    // count.
    Ptr<Mesh> mesh(new Mesh(3, 99));
    ASSERT_EQ(mesh->GetSubmeshCount(), 3);
    EXPECT_EQ(mesh->GetDrawCount(0), 3);
    for (int i = 0; i < 3; ++i) {
        Submesh* submesh = mesh->GetSubmesh(i);
        ASSERT_NE(submesh, nullptr);
        EXPECT_TRUE(submesh->IsVisible());
        EXPECT_EQ(submesh->GetParentMesh(), mesh.get());
        EXPECT_EQ(mesh->GetIndexBuffer(i), nullptr);
        EXPECT_EQ(mesh->GetAppearance(i), nullptr);
        IndexBuffer* indices = nullptr;
        m3g::AppearanceBase* appearance = nullptr;
        Submesh* drawn = nullptr;
        // These submeshes are visible, so the refusal comes from the absent index buffer and
        // appearance, not from visibility.
        EXPECT_FALSE(mesh->GetDrawInformation(i, indices, appearance, drawn, 0));
    }
    // Index 3 is the first one past the end of three entries.
    EXPECT_EQ(mesh->GetSubmesh(3), nullptr);
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    EXPECT_FALSE(mesh->GetUseWorldSpaceTransform());
    EXPECT_EQ(mesh->GetColor(), 0xFFFFFFFFu);
}

TEST(Mesh, DrawInformationNeedsAVisibleCompleteSubmesh)
{
    Ptr<VertexBuffer> vertices(new VertexBuffer());
    Ptr<IndexBuffer> indices(new IndexBuffer());
    Ptr<IndexBuffer> coarse(new IndexBuffer());
    Ptr<Appearance> appearance(new Appearance());
    Ptr<Mesh> mesh(new Mesh(vertices, indices, appearance));
    ASSERT_EQ(mesh->GetSubmeshCount(), 1);
    // Entry 0 is complete. The next three each lack something: entry 1 an appearance, entry 2 an
    // index buffer, and entry 3 the submesh itself.
    mesh->AddSubmesh(new Submesh(indices, nullptr));
    mesh->AddSubmesh(new Submesh(nullptr, appearance));
    mesh->AddSubmesh(nullptr);
    // One coarser level is added behind the full-detail buffer. Level 0 must still give the
    // original indices, while level 4, far beyond the levels set, must give the coarse ones.
    mesh->GetSubmesh(0)->SetLODCount(1);
    mesh->GetSubmesh(0)->SetLOD(0, coarse);

    struct Case {
        int index;
        int level;
        bool hidden;
        bool drawn;
        IndexBuffer* expectedIndices;
    };
    const Case cases[] = {
        {0, 0, false, true, indices},  {0, 4, false, true, coarse}, {0, 0, true, false, nullptr},
        {1, 0, false, false, nullptr}, {2, 0, false, false, nullptr}, {3, 0, false, false, nullptr},
        {-1, 0, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Visibility is set afresh for each case, so hiding entry 0 in one row does not carry over
        // to a later one. Indices 3 and -1 give null and have nothing to set.
        if (Submesh* submesh = mesh->GetSubmesh(c.index))
            submesh->SetVisible(!c.hidden);
        IndexBuffer* gotIndices = nullptr;
        m3g::AppearanceBase* gotAppearance = nullptr;
        Submesh* gotSubmesh = nullptr;
        EXPECT_EQ(mesh->GetDrawInformation(c.index, gotIndices, gotAppearance, gotSubmesh, c.level), c.drawn)
            << c.index << " level " << c.level;
        // The outputs are compared only after success, since a refused draw may already have
        // written some of them.
        if (c.drawn) {
            EXPECT_EQ(gotIndices, c.expectedIndices);
            EXPECT_EQ(gotAppearance, appearance.get());
            EXPECT_EQ(gotSubmesh, mesh->GetSubmesh(c.index));
        }
    }
    EXPECT_EQ(mesh->GetDrawCount(0), 4) << "hidden and empty entries still count";
}

TEST(Mesh, ColorReadsBackAsItWasSet)
{
    struct Case {
        uint32_t argb;
        float r, g, b, a;
    };
    // The last row gives every channel a different value, alpha 1, red 2, green 3 and blue 4, so
    // that two swapped channels cannot go unnoticed.
    const Case cases[] = {
        {0x80FF0000u, 1.0f, 0.0f, 0.0f, 128.0f / 255.0f},
        {0x00000000u, 0.0f, 0.0f, 0.0f, 0.0f},
        {0x01020304u, 2.0f / 255.0f, 3.0f / 255.0f, 4.0f / 255.0f, 1.0f / 255.0f},
    };
    Ptr<Mesh> mesh(new Mesh());
    for (const Case& c : cases) {
        mesh->SetColor(c.argb);
        // Exact comparison of floats works here because the expected values come from the same
        // division by 255 that SetColor performs.
        EXPECT_EQ(mesh->GetExtensions().m_Red, c.r);
        EXPECT_EQ(mesh->GetExtensions().m_Green, c.g);
        EXPECT_EQ(mesh->GetExtensions().m_Blue, c.b);
        EXPECT_EQ(mesh->GetExtensions().m_Alpha, c.a);
        EXPECT_EQ(mesh->GetColor(), c.argb);
    }
    // Every channel value survives the round trip.
    for (uint32_t v = 0; v < 256; ++v) {
        // The multiplication repeats v in all four bytes, for example 0x7F becomes 0x7F7F7F7F.
        // GetColor truncates, so v / 255 * 255 must never land just below v, and this loop checks
        // that for each value.
        mesh->SetColor(v * 0x01010101u);
        EXPECT_EQ(mesh->GetColor(), v * 0x01010101u) << v;
    }
}

TEST(Mesh, SubmeshesKnowTheirMeshWhileItHoldsThem)
{
    // These references outlive the inner scope, so the parent links can still be read after the
    // meshes are gone.
    Ptr<Submesh> kept(new Submesh());
    Ptr<Submesh> other(new Submesh());
    {
        Ptr<Mesh> mesh(new Mesh(2, 0));
        mesh->SetSubmesh(1, kept);
        EXPECT_EQ(kept->GetParentMesh(), mesh.get());
        // The submesh now fills entries 1 and 2 of three. Removing it must take both, which leaves
        // only the default submesh at index 0.
        mesh->AddSubmesh(kept);
        mesh->RemoveSubmesh(kept);
        EXPECT_EQ(mesh->GetSubmeshCount(), 1) << "every entry holding it goes";
        EXPECT_EQ(kept->GetParentMesh(), nullptr);

        mesh->AddSubmesh(kept);
        mesh->SetSubmesh(1, other);
        EXPECT_EQ(kept->GetParentMesh(), nullptr) << "a replaced submesh is let go";
        mesh->SetSubmesh(5, kept);
        EXPECT_EQ(kept->GetParentMesh(), nullptr) << "indices outside the list are ignored";
        // Shrinking from two entries to one drops the second, which is the submesh that replaced
        // the earlier one.
        mesh->SetSubmeshCount(1);
        EXPECT_EQ(other->GetParentMesh(), nullptr);
        // Added once more so that the mesh still holds it when the scope ends; the check after the
        // scope then exercises the destructor.
        mesh->AddSubmesh(kept);
        midp::array<Submesh*> list(2);
        // Only the first element is filled; the second stays null and must become an empty entry
        // at index 1.
        list[0] = other;
        Ptr<Mesh> second(new Mesh(nullptr, list));
        EXPECT_EQ(second->GetSubmeshCount(), 2);
        EXPECT_EQ(other->GetParentMesh(), second.get());
        EXPECT_EQ(second->GetSubmesh(1), nullptr);
    }
    EXPECT_EQ(kept->GetParentMesh(), nullptr) << "a dead mesh is never named";
    // The one reference left is the local pointer, so the destroyed mesh gave back its own.
    EXPECT_EQ(kept->GetReferenceCount(), 1);
}

TEST(Mesh, AnimationReachesColourAndSubmeshes)
{
    Ptr<Mesh> mesh(new Mesh(1, 0));
    Submesh* submesh = mesh->GetSubmesh(0);
    submesh->SetMorphTargetCount(1);
    // Two tracks drive the same weight, and their contributions must add up: 0.25 + 0.5 gives the
    // 0.75 expected below.
    submesh->AddAnimationTrack(MeshConstantTrack(m3g::MORPH_WEIGHTS, {0.25f}));
    submesh->AddAnimationTrack(MeshConstantTrack(m3g::MORPH_WEIGHTS, {0.5f}));
    mesh->AddAnimationTrack(MeshConstantTrack(m3g::COLOR, {0.5f, 0.25f, 1.0f, 0.75f}));
    mesh->AddAnimationTrack(MeshConstantTrack(m3g::TRANSLATION, {1.0f, 2.0f, 3.0f}));
    mesh->Animate(10);
    EXPECT_EQ(mesh->GetExtensions().m_Red, 0.5f);
    EXPECT_EQ(mesh->GetExtensions().m_Alpha, 0.75f);
    EXPECT_EQ(mesh->GetXTranslation(), 1.0f) << "node properties still apply";
    EXPECT_EQ(submesh->GetMorphWeights()[0], 0.75f);

    // The clip path commits the mesh and then its submesh targets.
    const float sample[1] = {0.5f};
    // The sample stays pending until a commit. The mesh's PostAnimate passes the commit on to its
    // submesh, and the direct call after it finds nothing pending, so it must leave the weight at
    // 0.5 and not reset it.
    submesh->UpdateAnimationProperty(m3g::MORPH_WEIGHTS, sample, 1);
    mesh->PostAnimate(0);
    submesh->PostAnimate(0);
    EXPECT_EQ(submesh->GetMorphWeights()[0], 0.5f);

    // Clearing the flags switches animation off. The colour is then set to white so that a colour
    // track still running would show up as a red of 0.5.
    mesh->SetFlags(0);
    mesh->SetColor(0xFFFFFFFFu);
    EXPECT_EQ(mesh->Animate(10), 0);
    EXPECT_EQ(mesh->GetExtensions().m_Red, 1.0f) << "animation switched off";
    Ptr<Mesh> still(new Mesh());
    EXPECT_EQ(still->Animate(10), INT_MAX) << "nothing to animate";
}

TEST(Mesh, ReferencesAndFindCoverVertexBufferAndSubmeshes)
{
    Ptr<VertexBuffer> vertices(new VertexBuffer());
    Ptr<Mesh> mesh(new Mesh(2, 0));
    // Two submeshes and the vertex buffer's slot make three references; the empty entry adds none.
    mesh->AddSubmesh(nullptr);
    midp::array<m3g::Object3D*> none;
    EXPECT_EQ(mesh->GetReferences(none), 3) << "the vertex buffer's slot counts even when empty";
    mesh->SetVertexBuffer(vertices);
    midp::array<m3g::Object3D*> all(3);
    ASSERT_EQ(mesh->GetReferences(all), 3);
    EXPECT_EQ(all[0], mesh->GetSubmesh(0));
    EXPECT_EQ(all[1], mesh->GetSubmesh(1));
    EXPECT_EQ(all[2], vertices.get());

    // Both objects get the same user ID, so the one that Find returns reveals the search order.
    mesh->GetSubmesh(1)->SetUserID(4);
    vertices->SetUserID(4);
    EXPECT_EQ(mesh->Find(4), vertices.get()) << "the vertex buffer is searched before the submeshes";
    EXPECT_EQ(m3g::m3g_cast<m3g::Node>(mesh.get()), mesh.get());
    EXPECT_EQ(m3g::m3g_cast<m3g::Group>(mesh.get()), nullptr);
    EXPECT_EQ(mesh->AsMesh(), mesh.get());
    EXPECT_EQ(mesh->AsSkinnedMesh(), nullptr);
}

TEST(Mesh, DuplicateSharesTheVertexBufferAndCopiesSubmeshes)
{
    Ptr<VertexBuffer> vertices(new VertexBuffer());
    Ptr<Appearance> shared(new Appearance());
    Ptr<IndexBuffer> indices(new IndexBuffer());
    Ptr<Mesh> source(new Mesh(vertices, indices, shared));
    // Both submeshes use the same appearance and index buffer, which lets the copy show what is
    // duplicated and what stays shared.
    source->AddSubmesh(new Submesh(indices, shared));
    source->SetUseWorldSpaceTransform(true);
    source->SetUserID(3);

    Ptr<Mesh> copy(static_cast<Mesh*>(source->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetUserID(), 3);
    EXPECT_EQ(copy->GetVertexBuffer(), vertices.get());
    EXPECT_TRUE(copy->GetUseWorldSpaceTransform());
    ASSERT_EQ(copy->GetSubmeshCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->GetSubmesh(i), source->GetSubmesh(i));
        EXPECT_EQ(copy->GetSubmesh(i)->GetParentMesh(), copy.get());
        EXPECT_EQ(copy->GetIndexBuffer(i), indices.get());
        // The source's submeshes must still name the source, since duplication may link only the
        // new ones to the copy.
        EXPECT_EQ(source->GetSubmesh(i)->GetParentMesh(), source.get());
    }
    // The appearance is duplicated, but once for the whole operation, so both copied submeshes
    // refer to the same new one. The index buffer, checked above, is shared with the source.
    EXPECT_NE(copy->GetAppearance(0), shared.get());
    EXPECT_EQ(copy->GetAppearance(0), copy->GetAppearance(1)) << "a shared appearance stays shared";

    // One context: one copy, however often the mesh is reached.
    m3g::Object3D::DuplicateContext context;
    // The earlier copy was made without this context, so the first call here must produce a new
    // mesh. The second call finds that mesh in the context and returns it again.
    Ptr<m3g::Object3D> first(source->Duplicate(&context));
    EXPECT_EQ(source->Duplicate(&context), first.get());
    EXPECT_NE(first.get(), copy.get());

    // Inside a group the mesh comes along with the subtree.
    Ptr<m3g::Group> group(new m3g::Group());
    group->AddChild(source);
    Ptr<m3g::Group> groupCopy(static_cast<m3g::Group*>(group->Duplicate()));
    // The cast gives null if the copied child is not a mesh, which the assertion below catches
    // before the child is used.
    Mesh* meshCopy = m3g::m3g_cast<Mesh>(groupCopy->GetChild(0));
    ASSERT_NE(meshCopy, nullptr);
    EXPECT_NE(meshCopy, source.get());
    EXPECT_EQ(meshCopy->GetVertexBuffer(), vertices.get());
}

} // namespace
