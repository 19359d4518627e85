// Draw-call merging as the front end does it, seen through a back end that
// records the draws and the batches handed over: which records merge, which
// appearances are compatible, and what the batch's vertices and indices
// hold.
#include "qf/renderer/MergeTestSupport.h"
#include "qf/renderer/RendererTestSupport.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "microedition/m3g/Fog.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Submesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::CompositingMode;
using m3g::Mesh;
using m3g::SortedRenderNode;
using m3g::VertexArray;
using m3g::merge_test::MakeMergeAppearance;
using m3g::merge_test::MakeMergeMesh;
using m3g::merge_test::MakeMergeRecord;
using m3g::merge_test::MergeMeshShape;
using m3g::merge_test::MergeSquare;
using m3g::test::RecordedCall;
using Matrix4 = Vectormath::Aos::Matrix4;
using Vector3 = Vectormath::Aos::Vector3;

// Add builds the meshes and the list; a case then walks the list and looks at the recorded calls,
// or has MergeAll append the records directly and looks at the batch. Records hold plain pointers,
// so the members below keep the meshes, matrices and appearances alive for them.
class MergeRenderNodeTest : public testing::Test {
protected:
    // The image must be made before the appearance that uses it, which the order of the member
    // declarations ensures.
    MergeRenderNodeTest()
        : m_Renderer(new m3g::test::RecordingRenderer()),
          m_Image(m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, {})),
          m_Appearance(MakeMergeAppearance(m_Image.get()))
    {
    }

    // A mesh of `shape` (drawn with the shared appearance unless given) and
    // its record at `matrix`.
    SortedRenderNode Add(const MergeMeshShape& shape, Appearance* appearance = nullptr,
                         const Matrix4& matrix = Matrix4::identity())
    {
        m_Meshes.emplace_back(MakeMergeMesh(shape, appearance ? appearance : m_Appearance.get()));
        m_Matrices.push_back(matrix);
        SortedRenderNode record = MakeMergeRecord(*m_Meshes.back(), m_Matrices.back());
        // Orders start at 1 and follow the position in the list.
        record.order = static_cast<int>(m_List.size()) + 1;
        m_List.push_back(record);
        // This is a copy: changing it does not touch the list. A case that wants the walk to see a
        // change edits m_List.back() instead.
        return record;
    }
    std::vector<RecordedCall::Kind> DrawKinds() const
    {
        std::vector<RecordedCall::Kind> kinds;
        // Other recorded calls are skipped, so a case compares only the draws and their order.
        for (const RecordedCall& call : m_Renderer->m_Calls) {
            if (call.kind == RecordedCall::kDraw || call.kind == RecordedCall::kMergedDraw)
                kinds.push_back(call.kind);
        }
        return kinds;
    }
    // Null when nothing was merged, which the cases assert against first. The pointer goes into
    // the recorded calls and is lost when they are cleared.
    const RecordedCall* FirstMergedDraw() const
    {
        for (const RecordedCall& call : m_Renderer->m_Calls) {
            if (call.kind == RecordedCall::kMergedDraw)
                return &call;
        }
        return nullptr;
    }
    // The one batch MergeRenderNode built from the records so far.
    const qf::m3g::VBO& MergeAll()
    {
        // Goes round the list walk, so neither compatibility nor the vertex limit is checked, and
        // a single record fills the batch too. It does not clear the batch first.
        for (const SortedRenderNode& record : m_List)
            m_Renderer->MergeRenderNode(record);
        return m_Renderer->GetMergeVBO();
    }

    // Its batch outlives a single walk and is emptied only when the next walk meets a candidate
    // that starts a new one.
    boost::intrusive_ptr<m3g::test::RecordingRenderer> m_Renderer;
    midp::ReferenceCountedPointer<m3g::Image2D> m_Image;
    midp::ReferenceCountedPointer<Appearance> m_Appearance;
    std::vector<midp::ReferenceCountedPointer<Mesh>> m_Meshes;
    // A deque, because adding at its end leaves references to earlier elements valid; a vector
    // could move the matrices that earlier records point at.
    std::deque<Matrix4> m_Matrices;
    m3g::RenderNodeList m_List;
    // Objects the cases make, kept for the test's length.
    std::vector<midp::ReferenceCountedPointer<m3g::Object3D>> m_Keep;
};

constexpr RecordedCall::Kind kPlain = RecordedCall::kDraw;
constexpr RecordedCall::Kind kMerged = RecordedCall::kMergedDraw;

TEST_F(MergeRenderNodeTest, ThreeCompatibleCandidatesBecomeOneRebasedBatch)
{
    // Squares of side 5 set 10 apart, so a vertex's x tells which square it came from.
    for (int16_t x : {0, 10, 20})
        Add(MergeSquare(x, 0, 5));
    m_Renderer->RenderRenderNodeList(m_List);
    EXPECT_EQ(DrawKinds(), (std::vector<RecordedCall::Kind>{kMerged}));
    const RecordedCall* batch = FirstMergedDraw();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->appearance, m_Appearance.get());
    // Four vertices from each square. The index pattern 0, 1, 2, 0, 2, 3 repeats, raised by 4 and
    // then by 8.
    EXPECT_EQ(batch->vertices.size(), 12u);
    EXPECT_EQ(batch->indices, (std::vector<short>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    // Vertex 9 is the second corner of the third square: 20 + 5.
    EXPECT_FLOAT_EQ(batch->vertices[9].x, 25.0f);

    // The same list with merging off: three draws.
    m_Renderer->m_Calls.clear();
    // The earlier calls were cleared first, so only this walk's draws are counted. With merging
    // off, the same records give one draw each.
    m_Renderer->SetMergeDrawCalls(false);
    m_Renderer->RenderRenderNodeList(m_List);
    EXPECT_EQ(DrawKinds(), (std::vector<RecordedCall::Kind>(3, kPlain)));
}

// Each list, walked with merging on, gives its draws in list order.
TEST_F(MergeRenderNodeTest, RecordsThatCannotMergeAreDrawnAloneInListOrder)
{
    // Has no texture on unit 0, which alone makes its record a non-candidate.
    midp::ReferenceCountedPointer<Appearance> untextured(new Appearance());
    // Same size and content as the shared image but a separate object, which is what the
    // comparison goes by.
    midp::ReferenceCountedPointer<m3g::Image2D> otherImage(
        m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, {}));
    // A different appearance over the shared image, so that the match rests on the image and not
    // on the appearance being the same object.
    midp::ReferenceCountedPointer<Appearance> sameImage(MakeMergeAppearance(m_Image.get()));
    midp::ReferenceCountedPointer<Appearance> otherTexture(MakeMergeAppearance(otherImage.get()));
    struct Case {
        const char* name;
        std::vector<Appearance*> appearances; // null: the shared appearance
        std::vector<RecordedCall::Kind> draws;
    };
    // The split row shows that merging is limited to neighbours: the two outer records are
    // compatible, but the one between closes the batch. The two-batch row closes one by a change
    // of image instead.
    const Case cases[] = {
        {"candidate then non-candidate", {nullptr, untextured.get()}, {kPlain, kPlain}},
        {"non-candidate splits two candidates", {nullptr, untextured.get(), nullptr}, {kPlain, kPlain, kPlain}},
        {"other texture object, same image", {nullptr, sameImage.get()}, {kMerged}},
        {"other image", {nullptr, otherTexture.get()}, {kPlain, kPlain}},
        {"two batches", {nullptr, nullptr, otherTexture.get(), otherTexture.get()}, {kMerged, kMerged}},
        {"lone candidate", {nullptr}, {kPlain}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The rows share one fixture, so the list and the recorded calls have to be emptied for
        // each.
        m_List.clear();
        m_Renderer->m_Calls.clear();
        for (Appearance* appearance : test.appearances)
            Add(MergeSquare(0, 0, 4), appearance);
        m_Renderer->RenderRenderNodeList(m_List);
        EXPECT_EQ(DrawKinds(), test.draws);
        std::vector<const m3g::AppearanceBase*> expected;
        // Only where every record got its own draw do appearances pair up one to one with records;
        // merged rows are checked by their draw kinds alone.
        if (test.draws.size() == test.appearances.size()) {
            for (Appearance* appearance : test.appearances)
                expected.push_back(appearance ? appearance : m_Appearance.get());
            EXPECT_EQ(m_Renderer->DrawnAppearances(), expected);
        }
    }
}

TEST_F(MergeRenderNodeTest, OnlySmallStaticSingleTexturedTriangleListsAreCandidates)
{
    // Each row changes one thing in a square that passes, as the first row shows. `shape` edits
    // the data before the mesh is built, `change` edits the mesh or the record afterwards.
    struct Case {
        const char* name;
        std::function<void(MergeMeshShape&)> shape;
        std::function<void(Mesh&, SortedRenderNode&)> change;
        bool candidate;
    };
    // Uses the shared image as well: its presence on unit 1 is what rules the record out.
    midp::ReferenceCountedPointer<m3g::Texture2D> second(new m3g::Texture2D(m_Image.get()));
    const auto none = [](MergeMeshShape&) {};
    const auto same = [](Mesh&, SortedRenderNode&) {};
    // Three shorts for each position and two for each texture coordinate. Resizing fills only the
    // entries it adds.
    const auto withVertices = [](int count) {
        return [count](MergeMeshShape& shape) {
            shape.m_Positions.resize(3 * size_t(count), 1);
            shape.m_TexCoords.resize(2 * size_t(count), 1);
        };
    };
    // 48 indices are 16 triangles, the most that pass here, and 51 are 17. The padding index 3 is
    // within the four vertices, so only the triangle count decides.
    const Case cases[] = {
        {"a small textured triangle list", none, same, true},
        {"16 triangles", [&](MergeMeshShape& s) { withVertices(4)(s); s.m_Indices.resize(48, 3); }, same, true},
        {"17 triangles", [&](MergeMeshShape& s) { withVertices(4)(s); s.m_Indices.resize(51, 3); }, same, false},
        {"byte colours", [](MergeMeshShape& s) { s.m_Colors.assign(16, 200); }, same, true},
        {"no texture on unit 0",
         none, [](Mesh&, SortedRenderNode& r) { r.appearance = new Appearance(); }, false},
        {"a texture on unit 1", none,
         [&](Mesh&, SortedRenderNode& r) {
             // A raw pointer at this stage; the record's objects are put in m_Keep after the
             // change has run.
             Appearance* appearance = MakeMergeAppearance(m_Image.get());
             appearance->SetTexture(1, second.get());
             r.appearance = appearance;
         },
         false},
        {"skinned", none, [](Mesh&, SortedRenderNode& r) { r.skinned = true; }, false},
        {"implicit indices", none,
         [](Mesh&, SortedRenderNode& r) { r.indexBuffer = new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, 0); },
         false},
        {"strips", none,
         [](Mesh&, SortedRenderNode& r) {
             // A single strip length is enough: any entry in the list refuses the record, although
             // the primitive type is still triangles.
             midp::array<int> lengths(1);
             lengths[0] = 4;
             r.indexBuffer->SetStripLengths(lengths);
         },
         false},
        {"float positions", none,
         [](Mesh&, SortedRenderNode& r) {
             // Right number of components, wrong type. The next row does the reverse, so both
             // halves of the layout test are covered.
             r.vertexBuffer->SetPositions(new VertexArray(4, 3, VertexArray::FLOAT), 1.0f, nullptr);
         },
         false},
        {"two-component positions", none,
         [](Mesh&, SortedRenderNode& r) {
             r.vertexBuffer->SetPositions(new VertexArray(4, 2, VertexArray::SHORT), 1.0f, nullptr);
         },
         false},
        {"float texture coordinates", none,
         [](Mesh&, SortedRenderNode& r) {
             r.vertexBuffer->SetTexCoords(0, new VertexArray(4, 2, VertexArray::FLOAT), 1.0f, nullptr);
         },
         false},
        {"three-byte colours", none,
         [](Mesh&, SortedRenderNode& r) { r.vertexBuffer->SetColors(new VertexArray(4, 3, VertexArray::BYTE)); },
         false},
        {"an index past the vertices", [](MergeMeshShape& s) { s.m_Indices[2] = 4; }, same, false},
        {"a morphed submesh", none,
         [](Mesh&, SortedRenderNode& r) {
             // One morph target is enough, with no weights set.
             m3g::Submesh* submesh = new m3g::Submesh();
             submesh->SetMorphTargetCount(1);
             r.submesh = submesh;
         },
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MergeMeshShape shape = MergeSquare(0, 0, 4);
        // The order matters: the shape is edited first, since Add builds the mesh from it.
        test.shape(shape);
        SortedRenderNode record = Add(shape);
        // Objects a case makes live as long as the test.
        test.change(*m_Meshes.back(), record);
        // Taken after the change, so that replaced pointers are the ones held.
        m_Keep.emplace_back(record.appearance);
        m_Keep.emplace_back(record.indexBuffer);
        m_Keep.emplace_back(record.submesh);
        // Asks about the edited copy; the record in the list still has the pointers Add gave it.
        EXPECT_EQ(m_Renderer->IsMergeCandidate(record), test.candidate);
    }
}

TEST_F(MergeRenderNodeTest, MergeabilityComparesTheStateThatChangesTheDraw)
{
    struct Case {
        const char* name;
        std::function<void(Appearance&)> change;
        bool mergeable;
    };
    // The colour and UV row may differ because those values are baked into the vertices. The
    // level-of-detail row sets -0.0, which equals 0.0 as a number but not byte for byte.
    const Case cases[] = {
        {"identical settings", [](Appearance&) {}, true},
        {"colour, alpha gain, UV rotation and offsets",
         [](Appearance& a) {
             a.SetColor(0x80FF0000u);
             a.SetUVAngle(1.0f);
             a.SetUVOffsets(0.5f, 0.25f);
             a.SetWaterLightingEnabled(true);
         },
         true},
        {"alpha write", [](Appearance& a) { a.GetCompositingMode()->SetAlphaWriteEnable(false); }, true},
        {"blending", [](Appearance& a) { a.GetCompositingMode()->SetBlending(CompositingMode::ALPHA); }, false},
        {"alpha threshold", [](Appearance& a) { a.GetCompositingMode()->SetAlphaThreshold(0.5f); }, false},
        {"depth test", [](Appearance& a) { a.GetCompositingMode()->SetDepthTestEnable(false); }, false},
        {"depth write", [](Appearance& a) { a.GetCompositingMode()->SetDepthWriteEnable(false); }, false},
        {"colour write", [](Appearance& a) { a.GetCompositingMode()->SetColorWriteEnable(false); }, false},
        {"depth offset", [](Appearance& a) { a.GetCompositingMode()->SetDepthOffset(1.0f, 0.0f); }, false},
        {"level-of-detail bias", [](Appearance& a) { a.SetLODBias(-0.0f); }, false},
        {"fog", [](Appearance& a) { a.SetFog(new m3g::Fog()); }, false},
        {"layer", [](Appearance& a) { a.SetLayer(1); }, false},
        {"equal polygon modes",
         [](Appearance& a) { a.SetPolygonMode(new m3g::PolygonMode()); }, true},
        {"culling",
         [](Appearance& a) {
             // A new object with one setting changed, so the refusal comes from culling and not
             // from the objects being different.
             a.SetPolygonMode(new m3g::PolygonMode());
             a.GetPolygonMode()->SetCulling(m3g::PolygonMode::CULL_NONE);
         },
         false},
        {"a polygon mode on one side only", [](Appearance& a) { a.SetPolygonMode(nullptr); }, false},
        {"highlight", [](Appearance& a) { a.EnableHighlight(0xFFFFFFFFu); }, false},
        {"lighting", [](Appearance& a) { a.SetLightingEnabled(!a.IsLightingEnabled()); }, false},
        {"effects mask", [](Appearance& a) { a.SetEffectsMask(4); }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Separate appearances over one image. The compositing rows edit the second one's mode in
        // place, which must leave the first one's alone.
        midp::ReferenceCountedPointer<Appearance> first(MakeMergeAppearance(m_Image.get()));
        midp::ReferenceCountedPointer<Appearance> second(MakeMergeAppearance(m_Image.get()));
        // Both sides get a polygon mode of their own, so that one row can replace the second's
        // with an equal one and another can take it away.
        first->SetPolygonMode(new m3g::PolygonMode());
        second->SetPolygonMode(new m3g::PolygonMode());
        test.change(*second);
        // Asked in both directions, because the walk puts whichever record comes first on the
        // left.
        EXPECT_EQ(m3g::Renderer::GetAppearancesMergable(first.get(), second.get()), test.mergeable);
        EXPECT_EQ(m3g::Renderer::GetAppearancesMergable(second.get(), first.get()), test.mergeable);
    }
    // The same object matches itself; against null the answer is no.
    EXPECT_TRUE(m3g::Renderer::GetAppearancesMergable(m_Appearance.get(), m_Appearance.get()));
    EXPECT_FALSE(m3g::Renderer::GetAppearancesMergable(m_Appearance.get(), nullptr));
}

TEST_F(MergeRenderNodeTest, AnAppearanceWithoutCompositingModeIsNotMergeableAndSaysSoOnceAReport)
{
    midp::ReferenceCountedPointer<Appearance> bare(MakeMergeAppearance(m_Image.get()));
    // Everything else matches the shared appearance, so the missing mode is the only reason to
    // refuse.
    bare->SetCompositingMode(nullptr);
    // Whatever earlier tests of the process left uncounted.
    testing::internal::CaptureStderr();
    // The count belongs to the process, so it is emptied before this case counts its own. Its
    // possible report line is captured to keep it out of the output.
    m3g::Renderer::ReportPairsWithoutCompositingMode();
    // Ends the capture; another one of the same stream cannot start while it is open.
    testing::internal::GetCapturedStderr();
    // Complete and bare records in turn: each of the seven neighbouring
    // pairs is refused.
    for (int i = 0; i < 4; ++i) {
        Add(MergeSquare(0, 0, 4));
        // Both kinds are candidates by themselves. Each refusal makes the newer record the head,
        // so every record is compared with its direct neighbour: 8 records, 7 pairs.
        Add(MergeSquare(0, 0, 4), bare.get());
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m_Renderer->RenderRenderNodeList(m_List);
    // A refusal only raises the count; nothing is written during the walk.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // No batch got a second record, so all eight take the ordinary draw.
    EXPECT_EQ(DrawKinds(), std::vector<RecordedCall::Kind>(8, kPlain));
    // The frame's report: one line on the trace channel (which the console
    // listener writes to the standard error), then nothing until more pairs
    // are refused.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Reporting also resets the count, so the second call returns 0 and writes nothing. The
    // captured text below therefore holds one line for both calls.
    EXPECT_EQ(m3g::Renderer::ReportPairsWithoutCompositingMode(), 7);
    EXPECT_EQ(m3g::Renderer::ReportPairsWithoutCompositingMode(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "different cm: 7 pair(s) of appearances without a compositing mode not merged\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MergeRenderNodeTest, PairsRefusedOnSeveralThreadsAreAllCounted)
{
    // The count is one for the process, shared by the mesh compactor and the
    // merging walk, whatever thread each runs on.
    midp::ReferenceCountedPointer<Appearance> bare(MakeMergeAppearance(m_Image.get()));
    // Shared by all the threads, which only read it; the count is what they write to.
    bare->SetCompositingMode(nullptr);
    testing::internal::CaptureStderr();
    // Leftovers from other cases would spoil the exact total below.
    m3g::Renderer::ReportPairsWithoutCompositingMode();
    testing::internal::GetCapturedStderr();
    constexpr int kThreads = 4;
    constexpr int kPairs = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // The pair shares an image, so each call gets past the texture test to the missing
            // mode and adds one.
            for (int i = 0; i < kPairs; ++i)
                EXPECT_FALSE(m3g::Renderer::GetAppearancesMergable(m_Appearance.get(), bare.get()));
        });
    for (std::thread& thread : threads)
        thread.join();
    testing::internal::CaptureStderr();
    // 4 threads of 1000 pairs give 4000. An addition lost between threads would leave the total
    // short.
    EXPECT_EQ(m3g::Renderer::ReportPairsWithoutCompositingMode(), kThreads * kPairs);
    testing::internal::GetCapturedStderr();
}

TEST_F(MergeRenderNodeTest, OnlyTheUsedIndexRangeIsCopiedAndRebased)
{
    // Fills vertices 0 to 3 first, so that the second mesh has to be rebased onto something other
    // than 0.
    Add(MergeSquare(0, 0, 4));
    MergeMeshShape sparse;
    // Vertex v lies at (v, 2v, 0), so a copied vertex shows which original it came from.
    for (int16_t v = 0; v < 13; ++v) {
        sparse.m_Positions.insert(sparse.m_Positions.end(), {v, int16_t(2 * v), 0});
        sparse.m_TexCoords.insert(sparse.m_TexCoords.end(), {v, 0});
    }
    // Uses 3 of the 13 vertices, out of order. The smallest index is 10 and the base 4, so they
    // become 4, 6, 5.
    sparse.m_Indices = {10, 12, 11};
    Add(sparse);
    const qf::m3g::VBO& batch = MergeAll();
    // Four from the square and three from the sparse mesh; its vertices 0 to 9 are left behind.
    ASSERT_EQ(batch.m_Vertices.size(), 7u);
    EXPECT_EQ(std::vector<short>(m_Renderer->GetMergeIndices().begin(), m_Renderer->GetMergeIndices().end()),
              (std::vector<short>{0, 1, 2, 0, 2, 3, 4, 6, 5}));
    // Vertices keep their array order whatever the index order, so batch vertex 4 + k is original
    // 10 + k.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(batch.m_Vertices[4 + k].x, float(10 + k));
        EXPECT_FLOAT_EQ(batch.m_Vertices[4 + k].y, float(2 * (10 + k)));
    }
}

TEST_F(MergeRenderNodeTest, PositionsAreScaledBiasedAndPlacedInTheWorld)
{
    MergeMeshShape shape = MergeSquare(0, 0, 4);
    shape.m_PositionScale = 0.5f;
    shape.m_PositionBias[0] = 1.0f;
    shape.m_PositionBias[1] = 2.0f;
    shape.m_PositionBias[2] = 3.0f;
    // Scales first, then moves. The other way round, x would be (3 + 100) × 2 = 206 instead of
    // 106.
    const Matrix4 model = Matrix4::translation(Vector3(100.0f, 0.0f, 0.0f)) * Matrix4::scale(Vector3(2.0f));
    const Matrix4 parent = Matrix4::translation(Vector3(0.0f, 1000.0f, 0.0f));
    Add(shape, nullptr, model);
    // Set on the list's own record, because MergeAll reads the list. The matrix is a local that
    // outlives the call.
    m_List.back().parentMatrix = &parent;
    const qf::m3g::VBO& batch = MergeAll();
    ASSERT_EQ(batch.m_Vertices.size(), 4u);
    // Vertex 2 is (4, 4, 0): (4 × 0.5 + 1, 4 × 0.5 + 2, 3) × 2 + (100, 1000, 0).
    EXPECT_FLOAT_EQ(batch.m_Vertices[2].x, 106.0f);
    EXPECT_FLOAT_EQ(batch.m_Vertices[2].y, 1008.0f);
    EXPECT_FLOAT_EQ(batch.m_Vertices[2].z, 6.0f);
}

// A mesh whose vertices are already in world space keeps its outer matrix
// and drops its model matrix, as its own draw does.
TEST_F(MergeRenderNodeTest, AWorldSpaceMeshKeepsOnlyItsOuterMatrix)
{
    const Matrix4 parent = Matrix4::translation(Vector3(0.0f, 1000.0f, 0.0f));
    // The move by 100 is there to be ignored: if the model matrix were used, x would be 104.
    Add(MergeSquare(0, 0, 4), nullptr, Matrix4::translation(Vector3(100.0f, 0.0f, 0.0f)));
    // The flag is read from the mesh when the record is appended, so setting it after Add still
    // counts.
    m_Meshes.back()->SetUseWorldSpaceTransform(true);
    m_List.back().parentMatrix = &parent;
    const qf::m3g::VBO& batch = MergeAll();
    ASSERT_EQ(batch.m_Vertices.size(), 4u);
    EXPECT_FLOAT_EQ(batch.m_Vertices[2].x, 4.0f);
    // 4 from the square plus 1000 from the outer matrix.
    EXPECT_FLOAT_EQ(batch.m_Vertices[2].y, 1004.0f);
}

// A batch takes the indices the mesh's own draw sends: the primitive count's
// worth, capped at the stored indices, whole triangles only, so that a
// stray index never joins the next mesh's triangles.
TEST_F(MergeRenderNodeTest, ABatchTakesTheTrianglesTheMeshsOwnDrawWouldSend)
{
    struct Case {
        const char* name;
        std::vector<unsigned short> indices;
        int primitives;
        std::vector<short> merged; // after a first square's 4 vertices
    };
    // The first row draws min(3, 6) = 3 indices. The second asks for 6, has 4 and keeps 3; its
    // smallest index is 1, so 1, 2, 3 also land on 4, 5, 6.
    const Case cases[] = {
        {"more indices than primitives", {0, 1, 2, 3, 3, 3}, 1, {4, 5, 6}},
        {"fewer indices than primitives", {1, 2, 3, 0}, 2, {4, 5, 6}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        m_List.clear();
        m_Renderer->m_Calls.clear();
        Add(MergeSquare(0, 0, 4));
        MergeMeshShape shape = MergeSquare(0, 0, 4);
        shape.m_Indices = test.indices;
        Add(shape);
        // The record gets an index buffer built by hand, so that the primitive count and the
        // number of stored indices can disagree.
        midp::array<unsigned short> indices(static_cast<int>(test.indices.size()));
        for (size_t i = 0; i < test.indices.size(); ++i)
            indices[static_cast<int>(i)] = test.indices[i];
        m_Keep.emplace_back(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, test.primitives, indices, true));
        // The record takes a plain pointer; m_Keep holds the reference.
        m_List.back().indexBuffer = static_cast<m3g::IndexBuffer*>(m_Keep.back().get());
        m_Renderer->RenderRenderNodeList(m_List);
        const RecordedCall* batch = FirstMergedDraw();
        ASSERT_NE(batch, nullptr);
        // The first six indices belong to the square.
        EXPECT_EQ(std::vector<short>(batch->indices.begin() + 6, batch->indices.end()), test.merged);
        // Four vertices and three: the vertex that only the left-out indices use is not copied.
        EXPECT_EQ(batch->vertices.size(), 7u);
    }
}

TEST_F(MergeRenderNodeTest, TheDrawColourIsBakedIntoEveryVertex)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> colors; // empty: no colour array
        uint32_t appearanceColour;   // ARGB
        float nodeAlpha;
        uint32_t defaultColour; // ARGB
        uint32_t meshColour;    // ARGB: the mesh's extension factors
        uint8_t expected[4];
    };
    // Products are truncated: alpha 0.5 gives 127.5 and so 127, and 200 × 128/255 gives 100.39 and
    // so 100. In the last row the node's 0.5 halves the mesh's alpha of 128 to 64.
    const Case cases[] = {
        {"white at node alpha 0.5", {}, 0xFFFFFFFFu, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, {255, 255, 255, 127}},
        {"appearance colour", {}, 0x80FF8000u, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, {255, 128, 0, 128}},
        {"vertex colours times the colour", {200, 100, 50, 255}, 0xFF808080u, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu,
         {100, 50, 25, 255}},
        {"default colour", {}, 0xFFFFFFFFu, 1.0f, 0x80FF0000u, 0xFFFFFFFFu, {255, 0, 0, 128}},
        {"mesh colour", {}, 0xFFFFFFFFu, 0.5f, 0xFFFFFFFFu, 0x80FF4000u, {255, 64, 0, 64}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        m_List.clear();
        midp::ReferenceCountedPointer<Appearance> appearance(MakeMergeAppearance(m_Image.get()));
        appearance->SetColor(test.appearanceColour);
        MergeMeshShape shape = MergeSquare(0, 0, 4);
        // The same four bytes for each vertex, so that looking at one vertex is enough. An empty
        // list leaves the mesh without a colour array.
        for (int v = 0; !test.colors.empty() && v < 4; ++v)
            shape.m_Colors.insert(shape.m_Colors.end(), test.colors.begin(), test.colors.end());
        Add(shape, appearance.get());
        // These are set after Add because they are read from the mesh and its vertex buffer only
        // when a batch is filled.
        m_Meshes.back()->SetAlphaFactor(test.nodeAlpha);
        m_Meshes.back()->GetVertexBuffer()->SetDefaultColor(test.defaultColour);
        m_Meshes.back()->SetColor(test.meshColour);
        // A lone record starts a batch and is drawn alone, leaving the batch
        // empty for this case.
        m_Renderer->RenderRenderNodeList(m_List);
        const qf::m3g::VBO& batch = MergeAll();
        ASSERT_FALSE(batch.m_Vertices.empty());
        // The last vertex, which belongs to the record just appended.
        const qf::m3g::VBO::Vertex& vertex = batch.m_Vertices.back();
        EXPECT_EQ((std::vector<int>{vertex.r, vertex.g, vertex.b, vertex.a}),
                  (std::vector<int>{test.expected[0], test.expected[1], test.expected[2], test.expected[3]}));
    }
}

TEST_F(MergeRenderNodeTest, TheUVRotationAndOffsetAreBakedIntoTheCoordinates)
{
    struct Case {
        const char* name;
        float angle, offsetU, offsetV;
        float u, v; // of texture coordinate (3, 5) × 0.5 + (1, 0)
    };
    // Computed from the same angle as the rotated row, so the expected values follow the formula
    // used for the batch.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // The coordinate before rotation and offset is (3 × 0.5 + 1, 5 × 0.5) = (2.5, 2.5). In the
    // last row the offset is added after the turn and is not turned with it.
    const Case cases[] = {
        {"unchanged", 0.0f, 0.0f, 0.0f, 2.5f, 2.5f},
        {"offset only", 0.0f, 0.25f, -1.0f, 2.75f, 1.5f},
        {"rotated and offset", 0.5f, 0.25f, -1.0f, c * 2.5f + s * 2.5f + 0.25f, -s * 2.5f + c * 2.5f - 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        midp::ReferenceCountedPointer<Appearance> appearance(MakeMergeAppearance(m_Image.get()));
        appearance->SetUVAngle(test.angle);
        appearance->SetUVOffsets(test.offsetU, test.offsetV);
        MergeMeshShape shape = MergeSquare(0, 0, 4);
        // Elements 4 and 5 are u and v of vertex 2, the one checked below.
        shape.m_TexCoords[4] = 3;
        shape.m_TexCoords[5] = 5;
        shape.m_TexCoordScale = 0.5f;
        shape.m_TexCoordBias[0] = 1.0f;
        m_List.clear();
        // Added twice because a lone record is drawn by itself and would leave no batch to look
        // at.
        Add(shape, appearance.get());
        Add(shape, appearance.get());
        m_Renderer->m_Calls.clear();
        m_Renderer->RenderRenderNodeList(m_List);
        const RecordedCall* batch = FirstMergedDraw();
        ASSERT_NE(batch, nullptr);
        // A small tolerance, since the rotated row goes through rounded sines and cosines.
        EXPECT_NEAR(batch->vertices[2].u, test.u, 1e-5f);
        EXPECT_NEAR(batch->vertices[2].v, test.v, 1e-5f);
    }
}

// 30,001 vertices a mesh: two fill a batch, a third would pass 65,536 and
// starts the next one. Indices past 32,767 are stored wrapped and read back
// as unsigned.
TEST_F(MergeRenderNodeTest, ABatchIsFlushedBeforeItWouldPassSixteenBitIndices)
{
    // One triangle that reaches from vertex 0 to 30000: few enough primitives to be a candidate,
    // while the whole range of 30,001 vertices is copied. The values themselves do not matter
    // here, so they are zero.
    MergeMeshShape wide;
    wide.m_Positions.assign(3 * 30001, 0);
    wide.m_TexCoords.assign(2 * 30001, 0);
    wide.m_Indices = {0, 15000, 30000};
    for (int i = 0; i < 4; ++i)
        Add(wide);
    m_Renderer->RenderRenderNodeList(m_List);
    // The third mesh would need 60,002 + 30,001 vertices, so it becomes the head of a new batch,
    // which the fourth joins.
    ASSERT_EQ(DrawKinds(), (std::vector<RecordedCall::Kind>{kMerged, kMerged}));
    for (const RecordedCall& call : m_Renderer->m_Calls) {
        if (call.kind != kMerged)
            continue;
        ASSERT_EQ(call.vertices.size(), 60002u);
        std::vector<unsigned> indices;
        // Undoes the wrap: 45001 is stored as 45001 - 65536 = -20535 and comes back as 45001.
        for (short index : call.indices)
            indices.push_back(static_cast<uint16_t>(index));
        // The second mesh's indices are raised by the first one's 30,001 vertices. Both batches
        // look alike, because the base starts from 0 again in each.
        EXPECT_EQ(indices, (std::vector<unsigned>{0, 15000, 30000, 30001, 45001, 60001}));
    }

    // A third mesh after two: drawn alone.
    m_List.pop_back();
    // Leaves only the draws of the shortened list to compare.
    m_Renderer->m_Calls.clear();
    m_Renderer->RenderRenderNodeList(m_List);
    // The third mesh opens a batch that nothing joins, so it takes the ordinary draw.
    EXPECT_EQ(DrawKinds(), (std::vector<RecordedCall::Kind>{kMerged, kPlain}));
}

} // namespace
