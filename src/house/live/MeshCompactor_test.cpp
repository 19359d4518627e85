// The compactor over small scene trees built here: what merges and into how
// many batches, the world-space copies, what never merges, visibility by
// source and frustum, and freeing the sources.
#include "house/live/MeshCompactor.h"

#include "game/CameraAlignedGroup.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/RendererTestSupport.h"
#include "vectormath/Vector4.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// An appearance every other one made here merges with, unless its layer or
// its tint exclusion differs.
ReferenceCountedPointer<::m3g::Appearance> MakeAppearance(int layer = 0, bool excluded = false)
{
    // Built afresh on each call, so two appearances made with the same arguments are different
    // objects with equal settings. The tests rely on this to show that batching compares settings,
    // not pointers.
    ReferenceCountedPointer<::m3g::Appearance> appearance(new ::m3g::Appearance());
    appearance->SetCompositingMode(new ::m3g::CompositingMode());
    appearance->SetLayer(layer);
    appearance->SetExcluded(excluded);
    return appearance;
}

// Vertex v at (v, 2v, -v) before the buffer's scale 2 and bias (1, 0, 0);
// one submesh per index list, all with the appearance.
::m3g::Mesh* MakeMesh(int vertices, const std::vector<std::vector<int>>& submeshes, ::m3g::Appearance* appearance,
                      ::m3g::Mesh* into = nullptr)
{
    // Three floats per vertex, before scale and bias. The points lie on one straight line, which
    // gives the triangles no area but makes every position easy to work out from its index.
    std::vector<float> points;
    for (int v = 0; v < vertices; ++v) {
        points.push_back(float(v));
        points.push_back(float(2 * v));
        points.push_back(float(-v));
    }
    auto* positions = new ::m3g::VertexArray(vertices, 3, ::m3g::VertexArray::FLOAT);
    positions->Set(0, vertices, points.data());
    auto* buffer = new ::m3g::VertexBuffer();
    const float bias[3] = {1.0f, 0.0f, 0.0f};
    // With this scale and bias, vertex v ends up at (2v + 1, 4v, -2v) in the mesh's own space. The
    // expected points and boxes in the tests below come from this formula.
    buffer->SetPositions(positions, 2.0f, bias);
    ::m3g::Mesh* mesh = into ? into : new ::m3g::Mesh();
    // The caller can pass in a mesh of another type, such as a skinned one, and have it filled in
    // the same way.
    mesh->SetVertexBuffer(buffer);
    // All submeshes share the one vertex buffer and differ in their index lists alone, so a list
    // may use just part of the vertices.
    for (const std::vector<int>& list : submeshes) {
        // Indices are 16 bits wide, so a list must stay at or below 65,535. They are not checked
        // against the vertex count, which lets tests build a submesh that points past its
        // vertices.
        midp::array<unsigned short> indices(int32_t(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            indices[int32_t(i)] = static_cast<unsigned short>(list[i]);
        // The triangle count is the list length divided by three, so a list needs a multiple of
        // three entries.
        mesh->AddSubmesh(ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(
            new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, int(list.size() / 3), indices, true),
            appearance)));
    }
    return mesh;
}

// Triangles over vertices first to last (a fan of the first).
std::vector<int> Fan(int first, int last)
{
    // Fan(10, 19) gives the eight triangles (10, 11, 12) to (10, 18, 19) and so touches the ten
    // vertices 10 to 19. With last below first + 2 the list is empty.
    std::vector<int> indices;
    for (int v = first + 1; v < last; ++v)
        indices.insert(indices.end(), {first, v, v + 1});
    return indices;
}

// Turns the vector into a std::vector so that EXPECT_EQ can compare it exactly and print its
// values on failure.
std::vector<float> Xyz(const Vector3& v)
{
    return {v.getX(), v.getY(), v.getZ()};
}

// Builds the key under which the compactor files a source: the submesh together with the instance
// it was reached through. It reads the mesh as it is now, so a key needed after freeing must be
// made before the submesh is taken out.
SubmeshInstance Source(::m3g::Mesh* mesh, int submesh = 0, ::m3g::NodeInstance* instance = nullptr)
{
    return SubmeshInstance{mesh->GetSubmesh(submesh), instance};
}

// The merged index buffer of a source.
const midp::array<unsigned short>& MergedIndices(const MeshCompactor& compactor, const SubmeshInstance& source)
{
    // FindRecord gives null for a source that was not merged, and the result is used here
    // directly, so pass merged sources only.
    return compactor.FindRecord(source)->m_MergedSubmesh->GetIndexBuffer()->GetIndices();
}

// Counts merged meshes across all appearances, since one appearance can own several when its
// batches overflow.
size_t MergedMeshCount(const MeshCompactor& compactor)
{
    size_t count = 0;
    for (const auto& [appearance, meshes] : compactor.GetMergedMeshes())
        count += meshes.size();
    return count;
}

// Each test builds its tree under m_Root, or under a root of its own when it runs several cases,
// and then constructs a compactor, which does the merging in its constructor.
class MeshCompactorTest : public testing::Test {
protected:
    // The limit is a global that the batch test changes. Restoring it here works even when a
    // failed ASSERT leaves a test early, so later tests still see twelve.
    void TearDown() override { g_MaxSubmeshCount = 12; }

    ReferenceCountedPointer<::m3g::Group> m_Root{new ::m3g::Group()};
    // Usually the first appearance met in a tree, and therefore the one under which equal
    // appearances are gathered.
    ReferenceCountedPointer<::m3g::Appearance> m_Appearance = MakeAppearance();
};

// The main path from start to finish: two meshes with equal appearances, one of them under a moved
// group, checked for batching, index offset, positions, box and colour.
TEST_F(MeshCompactorTest, TwoMergeableMeshesBecomeOneMeshInWorldSpaceWithTheSecondOffset)
{
    ::m3g::Mesh* first = MakeMesh(100, {Fan(0, 99)}, m_Appearance.get());
    // The two colours multiply channel by channel. As alpha, red, green, blue, (80, FF, 80, 00)
    // times (FF, FF, 00, FF) gives (80, FF, 00, 00). Green and blue are each zeroed by a different
    // factor, so leaving out either colour would show.
    first->SetColor(0x80FF8000u);
    first->GetVertexBuffer()->SetDefaultColor(0xFFFF00FFu);
    m_Root->AddChild(first);
    ::m3g::Group* moved = new ::m3g::Group();
    // The move sits on the parent group and not on the mesh, so the copy is right only if
    // transforms are gathered on the way down from the root.
    moved->SetTranslation(100.0f, 0.0f, 0.0f);
    m_Root->AddChild(moved);
    // Another appearance of the same settings merges into the first's.
    ::m3g::Mesh* second = MakeMesh(100, {Fan(0, 99)}, MakeAppearance().get());
    moved->AddChild(second);

    MeshCompactor compactor(m_Root.get(), false);
    ASSERT_EQ(compactor.GetMergedMeshes().size(), 1u);
    // The batch is keyed by the appearance met first, and the second source's own appearance
    // object gets no entry.
    EXPECT_EQ(compactor.GetMergedMeshes()[0].first, m_Appearance.get());
    ASSERT_EQ(compactor.GetMergedMeshes()[0].second.size(), 1u);
    const ::m3g::Mesh& merged = *compactor.GetMergedMeshes()[0].second[0];
    ASSERT_EQ(merged.GetSubmeshCount(), 2);
    // Each fan reaches all 100 vertices of its mesh, so both sources bring their full set.
    EXPECT_EQ(merged.GetVertexBuffer()->GetVertexCount(), 200);
    EXPECT_EQ(merged.GetAppearance(1), m_Appearance.get());
    // The record points at the very submesh inside the merged mesh, which is what lets a source be
    // hidden later.
    EXPECT_EQ(merged.GetSubmesh(0), compactor.FindRecord(Source(first))->m_MergedSubmesh.get());
    // The second source's vertices follow the first's 100, so its index 0 becomes 100 while the
    // first source's indices stay as they were.
    EXPECT_EQ(MergedIndices(compactor, Source(second))[0], 100);
    EXPECT_EQ(MergedIndices(compactor, Source(first))[0], 0);
    EXPECT_FALSE(first->GetSubmesh(0)->IsVisible()) << "the source is hidden";

    // Vertex 99 of the second: (99, 198, -99) * 2 + (1, 0, 0), moved by 100.
    float points[3];
    // Vertex 99 of the second source is at 100 + 99 = 199. Null is passed for scale and bias, so
    // these are the stored values themselves and must already be in the root's space.
    merged.GetVertexBuffer()->GetPositions(nullptr)->Get(199, 1, points);
    EXPECT_EQ(std::vector<float>(points, points + 3), (std::vector<float>{299.0f, 396.0f, -198.0f}));
    const MeshCompactor::SourceRecord& box = *compactor.FindRecord(Source(second));
    // Vertex 0 lies at x = 0 * 2 + 1 + 100 = 101 and vertex 99 at 299. Because z falls as the
    // index grows, the smallest z comes from the last vertex and the largest from the first.
    EXPECT_EQ(Xyz(box.m_BoundsMin), Xyz(Vector3(101.0f, 0.0f, -198.0f)));
    EXPECT_EQ(Xyz(box.m_BoundsMax), Xyz(Vector3(299.0f, 396.0f, 0.0f)));
    // Without vertex colours a source brings the colour it was drawn in: its
    // mesh's colour times its buffer's default colour.
    signed char colour[4];
    // Bytes come back signed and in the order red, green, blue, alpha, so they are cast before
    // comparing; an alpha of 0x80 would otherwise read as -128.
    merged.GetVertexBuffer()->GetColors()->Get(0, 1, colour);
    EXPECT_EQ(uint8_t(colour[0]), 0xFFu);
    EXPECT_EQ(uint8_t(colour[1]), 0x00u);
    EXPECT_EQ(uint8_t(colour[2]), 0x00u);
    EXPECT_EQ(uint8_t(colour[3]), 0x80u);
}

TEST_F(MeshCompactorTest, NormalsAreCopiedUnturnedOnlyWhenAskedFor)
{
    ::m3g::Group* turned = new ::m3g::Group();
    // A quarter turn about z would carry the normal (0, 1, 0) to (-1, 0, 0), so a copy that
    // applied the rotation would fail the comparison below.
    turned->SetOrientation(90.0f, 0.0f, 0.0f, 1.0f);
    m_Root->AddChild(turned);
    ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
    const float up[9] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    auto* normals = new ::m3g::VertexArray(3, 3, ::m3g::VertexArray::FLOAT);
    normals->Set(0, 3, up);
    mesh->GetVertexBuffer()->SetNormals(normals);
    turned->AddChild(mesh);

    // Both rounds use the same tree, so the second compactor must still merge a source that an
    // earlier one has already processed.
    for (const bool withNormals : {false, true}) {
        SCOPED_TRACE(withNormals);
        MeshCompactor compactor(m_Root.get(), withNormals);
        ASSERT_EQ(MergedMeshCount(compactor), 1u);
        const ::m3g::VertexArray* merged = compactor.GetMergedMeshes()[0].second[0]->GetVertexBuffer()->GetNormals();
        // When normals are not asked for, the merged buffer has no normal array at all, even
        // though the source has one.
        ASSERT_EQ(merged != nullptr, withNormals);
        if (!merged)
            continue;
        float copied[9];
        merged->Get(0, 3, copied);
        EXPECT_EQ(std::vector<float>(copied, copied + 9), std::vector<float>(up, up + 9));
    }
}

// Two limits close a batch, the submesh count and the range of a 16-bit index. Each case is built
// so that one of them decides.
TEST_F(MeshCompactorTest, BatchesStayWithinTheSubmeshCountAndTheSixteenBitVertexRange)
{
    struct Case {
        const char* what;
        int meshes;
        int vertices;
        int maxSubmeshes;
        // The expected submesh count of each merged mesh, in the order the batches were opened.
        std::vector<int> batchSubmeshes;
    };
    const Case cases[] = {
        {"the thirteenth opens a second batch", 13, 3, 12, {12, 1}},
        {"twelve fit one", 12, 3, 12, {12}},
        {"the debug value lowers the count", 5, 3, 2, {2, 2, 1}},
        // 30,000 + 30,000 fits; a third would reach 90,000.
        {"vertices past 65,535 open another", 3, 30000, 12, {2, 1}},
        {"exactly 65,536 does not fit", 2, 32768, 12, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before the compactor is constructed, because the batches are formed in the
        // constructor.
        g_MaxSubmeshCount = c.maxSubmeshes;
        ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
        for (int m = 0; m < c.meshes; ++m)
            root->AddChild(MakeMesh(c.vertices, {Fan(0, c.vertices - 1)}, m_Appearance.get()));
        MeshCompactor compactor(root.get(), false);
        // Overflowing opens another mesh under the same appearance and not another appearance
        // entry.
        ASSERT_EQ(compactor.GetMergedMeshes().size(), 1u);
        std::vector<int> sizes;
        for (const MeshCompactor::MeshPointer& mesh : compactor.GetMergedMeshes()[0].second) {
            sizes.push_back(mesh->GetSubmeshCount());
            // A batch may hold at most 65,535 vertices. Two sources of 32,768 add up to 65,536,
            // one too many, and so are split.
            EXPECT_LT(mesh->GetVertexBuffer()->GetVertexCount(), 65536);
        }
        EXPECT_EQ(sizes, c.batchSubmeshes);
    }
}

// The mesh has 30 vertices, but its submeshes use 10 to 19 and 0 to 2. Each source should copy its
// own range and have its indices shifted to match.
TEST_F(MeshCompactorTest, ASourceBringsOnlyTheVerticesItsIndicesReach)
{
    ::m3g::Mesh* mesh = MakeMesh(30, {Fan(10, 19), Fan(0, 2)}, m_Appearance.get());
    m_Root->AddChild(mesh);
    MeshCompactor compactor(m_Root.get(), false);
    ASSERT_EQ(MergedMeshCount(compactor), 1u);
    EXPECT_EQ(compactor.GetMergedMeshes()[0].second[0]->GetVertexBuffer()->GetVertexCount(), 10 + 3);
    const midp::array<unsigned short>& first = MergedIndices(compactor, Source(mesh, 0));
    EXPECT_EQ(first[0], 0) << "vertex 10 became 0";
    // The last triangle of the fan is (10, 18, 19), and taking away the lowest index, 10, turns 19
    // into 9.
    EXPECT_EQ(first[first.Length() - 1], 9);
    // The second source's lowest index is already 0, so it moves up by the ten vertices the first
    // source placed before it.
    EXPECT_EQ(MergedIndices(compactor, Source(mesh, 1))[0], 10);
    const MeshCompactor::SourceRecord& record = *compactor.FindRecord(Source(mesh, 0));
    // The box covers the source's own vertices and not the whole mesh: vertex 10 gives x = 10 * 2
    // + 1 = 21 and vertex 19 gives 39.
    EXPECT_EQ(record.m_BoundsMin.getX(), 21.0f);
    EXPECT_EQ(record.m_BoundsMax.getX(), 39.0f);
}

TEST_F(MeshCompactorTest, AppearancesThatCannotShareADrawOrDifferInTintExclusionKeepApart)
{
    struct Case {
        const char* what;
        ReferenceCountedPointer<::m3g::Appearance> other;
        // How many separate appearance entries the three meshes should end up in.
        size_t appearances;
    };
    const Case cases[] = {
        {"equal settings", MakeAppearance(), 1},
        {"another layer", MakeAppearance(3), 2},
        {"excluded from tinting", MakeAppearance(0, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
        root->AddChild(MakeMesh(3, {{0, 1, 2}}, m_Appearance.get()));
        root->AddChild(MakeMesh(3, {{0, 1, 2}}, c.other.get()));
        // Equal to the first mesh's appearance but placed after the differing one. It must join
        // the first entry, so the count stays at two and a match need not be next to its batch.
        root->AddChild(MakeMesh(3, {{0, 1, 2}}, MakeAppearance().get()));
        MeshCompactor compactor(root.get(), false);
        EXPECT_EQ(compactor.GetMergedMeshes().size(), c.appearances);
        // Keeping appearances apart affects the grouping alone; all three sources are merged
        // either way.
        EXPECT_EQ(compactor.GetSourceCount(), 3u);
    }
}

TEST_F(MeshCompactorTest, AnimatedCameraAlignedSkinnedAndUnreadableSourcesKeepDrawingThemselves)
{
    // Each case puts a subtree under the root and returns its mesh, which
    // must not merge.
    struct Case {
        const char* what;
        ::m3g::Mesh* (*build)(::m3g::Group& root, ::m3g::Appearance* appearance);
    };
    const Case cases[] = {
        {"an animated group",
         [](::m3g::Group& root, ::m3g::Appearance* appearance) {
             auto* group = new ::m3g::Group();
             // The track is on the group while the mesh has none, so the mesh is left out because
             // of its parent.
             group->AddAnimationTrack(new ::m3g::AnimationTrack());
             root.AddChild(group);
             ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 2}}, appearance);
             group->AddChild(mesh);
             return mesh;
         }},
        {"a target of a group's clips",
         [](::m3g::Group& root, ::m3g::Appearance* appearance) {
             auto* group = new ::m3g::Group();
             root.AddChild(group);
             ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 2}}, appearance);
             group->AddChild(mesh);
             // Here neither the mesh nor the group carries a track. Being listed as a target is
             // enough to keep the mesh out.
             group->AddAnimationTarget(mesh, 0, nullptr, 0);
             return mesh;
         }},
        {"a camera-aligned group",
         [](::m3g::Group& root, ::m3g::Appearance* appearance) {
             auto* group = new CameraAlignedGroup();
             root.AddChild(group);
             ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 2}}, appearance);
             group->AddChild(mesh);
             return mesh;
         }},
        {"a skinned mesh",
         [](::m3g::Group& root, ::m3g::Appearance* appearance) {
             ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 2}}, appearance, new ::m3g::SkinnedMesh(new ::m3g::Group(), false));
             root.AddChild(mesh);
             return mesh;
         }},
        {"an index past the vertices",
         [](::m3g::Group& root, ::m3g::Appearance* appearance) {
             ::m3g::Mesh* mesh = MakeMesh(3, {{0, 1, 7}}, appearance);
             // Valid indices for three vertices are 0 to 2. Index 7 has no vertex to copy, so the
             // source cannot be merged.
             root.AddChild(mesh);
             return mesh;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
        ::m3g::Mesh* kept = c.build(*root, m_Appearance.get());
        ::m3g::Mesh* merged = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
        // Uses the same appearance as the kept mesh, so nothing but the case's own reason can keep
        // the two apart.
        root->AddChild(merged);
        MeshCompactor compactor(root.get(), false);
        EXPECT_EQ(compactor.FindRecord(Source(kept)), nullptr);
        // A source that was not merged has no copy to stand in for it, so hiding it would make it
        // vanish from the picture.
        EXPECT_TRUE(kept->GetSubmesh(0)->IsVisible());
        EXPECT_EQ(compactor.GetSourceCount(), 1u) << "only the static neighbour merges";
        EXPECT_NE(compactor.FindRecord(Source(merged)), nullptr);
    }
}

TEST_F(MeshCompactorTest, SubmeshesAreCollectedWithTheInstanceTheyWereReachedThrough)
{
    ::m3g::Group* shared = new ::m3g::Group();
    // The shared group is not a child of the root; it is reached through the node instance. This
    // pointer holds it for the length of the test.
    ReferenceCountedPointer<::m3g::Group> sharedHolder(shared);
    ::m3g::Mesh* inside = MakeMesh(6, {{0, 1, 2}, {3, 4, 5}}, m_Appearance.get());
    shared->AddChild(inside);
    auto* instance = new ::m3g::NodeInstance(shared);
    m_Root->AddChild(instance);
    ::m3g::Mesh* direct = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
    m_Root->AddChild(direct);
    // An instance of its own ancestor is walked into once, not forever.
    auto* loop = new ::m3g::NodeInstance(m_Root.get());
    m_Root->AddChild(loop);

    MeshCompactor compactor(m_Root.get(), false);
    std::vector<SubmeshInstance> all;
    // Each call appends to the same list, so the expected order is that of the calls, and the null
    // node in the last call adds nothing.
    compactor.CollectSubMeshes(instance, nullptr, all);
    compactor.CollectSubMeshes(direct, nullptr, all);
    compactor.CollectSubMeshes(nullptr, nullptr, all);
    const std::vector<SubmeshInstance> expected = {Source(inside, 0, instance), Source(inside, 1, instance),
                                                   Source(direct)};
    EXPECT_EQ(all, expected);
    // The keys match because construction recorded the same instance that CollectSubMeshes
    // reports. With a null instance, the submeshes of the shared group would not be found.
    for (const SubmeshInstance& source : expected)
        EXPECT_NE(compactor.FindRecord(source), nullptr);
    EXPECT_EQ(compactor.GetSourceCount(), 3u);
    // From the root: the same, the instance of the root adding nothing.
    std::vector<SubmeshInstance> fromRoot;
    compactor.CollectSubMeshes(m_Root.get(), nullptr, fromRoot);
    EXPECT_EQ(fromRoot, expected);
    // The root and its own instance hold each other: the cycle is broken
    // here so both are freed.
    m_Root->RemoveChild(loop);
}

TEST_F(MeshCompactorTest, HiddenSourcesStayHiddenInViewAndTheFrustumCullsTheRest)
{
    ::m3g::Mesh* left = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
    // With vertices at x = 1, 3 and 5, the left box spans -99 to -95 and the right one 101 to 105,
    // so each lies wholly on one side of the plane x = 0.
    left->SetTranslation(-100.0f, 0.0f, 0.0f);
    ::m3g::Mesh* right = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
    right->SetTranslation(100.0f, 0.0f, 0.0f);
    m_Root->AddChild(left);
    m_Root->AddChild(right);
    MeshCompactor compactor(m_Root.get(), false);
    // Only x >= 0 is in view.
    gamecamera::Frustum frustum;
    frustum.SetPlane(gamecamera::Frustum::kLeft, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    const gamecamera::Frustum everything;

    // The steps run in order on one compactor, so hidden state carries over from one to the next.
    // The left source is not passed to SetMeshVisibility, so the frustum alone decides whether it
    // shows.
    struct Step {
        const char* what;
        bool showRight;
        const gamecamera::Frustum* frustum;
        bool leftShown;
        bool rightShown;
    };
    const Step steps[] = {
        {"the left is out of view", true, &frustum, false, true},
        {"hidden, the right stays so in view", false, &frustum, false, false},
        {"and with nothing culled", false, &everything, true, false},
        {"shown again", true, &everything, true, true},
    };
    // A mesh the compactor never saw is passed along and ignored.
    const ReferenceCountedPointer<::m3g::Mesh> stranger(MakeMesh(3, {{0, 1, 2}}, m_Appearance.get()));
    ::m3g::test::RecordingRenderer renderer;
    ::m3g::Renderer* before = ::m3g::Renderer::GetApplicationRenderer();
    ::m3g::Renderer::SetApplicationRenderer(&renderer);
    ::m3g::RenderNodeList list;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Comes before the culling because a change of visibility reaches the merged submesh only
        // when culling next runs.
        compactor.SetMeshVisibility({Source(right), Source(stranger.get())}, step.showRight);
        compactor.PerformVisibilityCulling(*step.frustum);
        const ::m3g::Submesh* leftMerged = compactor.FindRecord(Source(left))->m_MergedSubmesh.get();
        const ::m3g::Submesh* rightMerged = compactor.FindRecord(Source(right))->m_MergedSubmesh.get();
        EXPECT_EQ(leftMerged->IsVisible(), step.leftShown);
        EXPECT_EQ(rightMerged->IsVisible(), step.rightShown);
        // The frame's records: one for each merged submesh in view, none
        // when the culling hid them all.
        list.clear();
        // OnRender adds to the list, so without the clear above it the previous step's entries
        // would be counted again.
        compactor.OnRender(list);
        std::vector<const ::m3g::Submesh*> drawn;
        for (const ::m3g::SortedRenderNode& entry : list)
            drawn.push_back(entry.submesh);
        std::vector<const ::m3g::Submesh*> expected;
        for (const ::m3g::Submesh* merged : {leftMerged, rightMerged})
            if (merged->IsVisible())
                expected.push_back(merged);
        // Both lists are sorted so that the comparison is about which submeshes are drawn, not in
        // what order.
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected);
    }
    ::m3g::Renderer::SetApplicationRenderer(before);
    // The last step shows both sources. Without this check an empty list would let the loop below
    // pass without testing anything.
    ASSERT_FALSE(list.empty());
    for (const ::m3g::SortedRenderNode& entry : list)
        EXPECT_EQ(entry.mesh, compactor.GetMergedMeshes()[0].second[0].get());
}

TEST_F(MeshCompactorTest, FreeingTakesDirectSourcesOutLeavesInstancedOnesAndCanCleanEmptyGroups)
{
    for (const bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "cleaning takes the emptied group" : "without cleaning it stays");
        ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
        // Held here too: cleaning deletes the emptied group the test reads.
        ReferenceCountedPointer<::m3g::Group> holder(new ::m3g::Group());
        root->AddChild(holder.get());
        ::m3g::Mesh* alone = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
        holder->AddChild(alone);
        // Keeps the submesh alive after its mesh has been taken out, so its parent can still be
        // asked for below.
        ReferenceCountedPointer<::m3g::Submesh> aloneSource(alone->GetSubmesh(0));
        // One submesh merges, the other (an index past the vertices) does not.
        ::m3g::Mesh* partly = MakeMesh(3, {{0, 1, 2}, {0, 1, 9}}, m_Appearance.get());
        root->AddChild(partly);
        // Taken before freeing. Afterwards submesh 0 of this mesh is the unmerged one, and the
        // same call would build a different key.
        const SubmeshInstance partlySource = Source(partly, 0);
        ReferenceCountedPointer<::m3g::Group> shown(new ::m3g::Group());
        ::m3g::Mesh* instanced = MakeMesh(3, {{0, 1, 2}}, m_Appearance.get());
        shown->AddChild(instanced);
        auto* instance = new ::m3g::NodeInstance(shown.get());
        root->AddChild(instance);

        MeshCompactor compactor(root.get(), false);
        // The lone mesh, the first submesh of the partly merged one and the instanced mesh. The
        // submesh with index 9 is not counted.
        ASSERT_EQ(compactor.GetSourceCount(), 3u);
        compactor.FreeOriginalMeshes(clean);
        EXPECT_EQ(aloneSource->GetParentMesh(), nullptr) << "its mesh left the scene";
        EXPECT_EQ(holder->GetChildCount(), 0);
        // A mesh with submeshes left over loses just the merged one and keeps its place in the
        // scene, whereas the mesh above had a single submesh and was removed whole.
        EXPECT_EQ(partly->GetSubmeshCount(), 1);
        EXPECT_EQ(partly->GetSubmesh(0)->GetIndexBuffer()->GetIndices()[2], 9) << "the unmerged one stays";
        EXPECT_EQ(partly->GetParent(), root.get());
        // Other instances could show the same group, so removing a submesh reached through one of
        // them would change what they draw too.
        EXPECT_EQ(instanced->GetSubmeshCount(), 1) << "reached through an instance";
        // The root starts with the holder, the partly merged mesh and the instance. Cleaning
        // removes the emptied holder, which leaves two.
        EXPECT_EQ(root->GetChildCount(), clean ? 2 : 3);

        // Freed sources still answer through their merged copies, a second
        // freeing finds nothing left to do, even once the scene is gone.
        compactor.SetMeshVisibility({partlySource, Source(instanced, 0, instance)}, false);
        // The key still finds its record although the submesh has left its mesh, because the
        // lookup goes by the pointer and not by the scene.
        EXPECT_TRUE(compactor.FindRecord(partlySource)->m_Hidden);
        EXPECT_TRUE(compactor.FindRecord(Source(instanced, 0, instance))->m_Hidden);
        aloneSource.reset();
        shown.reset();
        // The records still know every source, so this second call must notice what has already
        // been taken out and leave the remaining children alone.
        compactor.FreeOriginalMeshes(clean);
        EXPECT_EQ(root->GetChildCount(), clean ? 2 : 3);
    }
}

} // namespace
} // namespace qf::app
