// The renderer's vertex data: buffer objects through the map-buffer path,
// morphing, software skinning with its reuse and additional arrays, the
// checks that keep file data from being read out of bounds, and the draw
// calls of strips, primitive caps, the draw-call budget and wireframe.
#include "qf/renderer/NullRendererAPITestSupport.h"
#include "qf/renderer/OpenGLESRenderer.h"

#include "GLRecorder.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/DispatchTable.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/RendererAPI.h"
#include "qf/renderer/SkinningEngine.h"
#include "qf/renderer/SkinningTestSupport.h"
#include "qf/renderer/SoftwareSkinning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using m3g::IndexBuffer;
using m3g::VertexArray;
using m3g::VertexBuffer;
using Matrix4 = Vectormath::Aos::Matrix4;
using Vector3 = Vectormath::Aos::Vector3;
using ArrayRef = midp::ReferenceCountedPointer<VertexArray>;

// An API that keeps the arrays it is handed.
class VertexDataRecordingAPI : public m3g::test::NullRendererAPI {
public:
    // Holds the arguments of the latest array call. Only the address is kept, not the vertex data,
    // so a test has to read through it before the renderer rewrites or frees that memory.
    struct ArrayCall {
        int components = 0;
        uint32_t type = 0;
        int stride = 0;
        const void* pointer = nullptr;
    };
    // Counts the position arrays handed over. Tests compare it before and after an activation:
    // unchanged means the draw was refused, one more means positions were supplied again.
    int m_PositionCalls = 0;
    ArrayCall m_Positions;
    ArrayCall m_Normals;
    bool m_NormalsDisabled = false;

    void SetPositionArray(int components, uint32_t type, int stride, const void* pointer) override
    {
        ++m_PositionCalls;
        m_Positions = {components, type, stride, pointer};
    }
    void SetNormalArray(uint32_t type, int stride, const void* pointer) override
    {
        // The normal call carries no component count, so 3 is filled in to give both kinds of
        // array the same record.
        m_Normals = {3, type, stride, pointer};
        m_NormalsDisabled = false;
    }
    void DisableNormalArray() override { m_NormalsDisabled = true; }
};

// glDrawElements with its index offset shown as a number (the recorder
// shows pointers as "ptr"), in front of the recorder.
struct VertexDataDraw {
    // One recorded draw. The offset has two units: a byte offset into the index data for
    // glDrawElements, but the first vertex number for glDrawArrays.
    uint32_t mode;
    int count;
    intptr_t offset;
    bool operator==(const VertexDataDraw&) const = default;
};
// These lists are at namespace scope because GL entry points are plain function pointers and
// cannot carry a fixture. SetUp empties this one before each test; the list of drawn indices is
// emptied by the test that uses it.
std::vector<VertexDataDraw> s_VertexDataDraws;
std::vector<std::vector<unsigned short>> s_VertexDataDrawnIndices;

// The pointer is turned into a number and not followed, since with a bound buffer object it is a
// byte offset and not an address. The index type is dropped, so a wrong type would not show in the
// recorded draws.
void GL_APIENTRY RecordVertexDataDrawElements(GLenum mode, GLsizei count, GLenum, const void* indices)
{
    s_VertexDataDraws.push_back({mode, count, reinterpret_cast<intptr_t>(indices)});
}

void GL_APIENTRY RecordVertexDataDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    s_VertexDataDraws.push_back({mode, count, first});
}

// Gives each test a renderer whose vertex arrays end in m_API and whose draws end in the lists
// above. Members are destroyed in reverse order, so the fixture lets go of the renderer before the
// API, table and context that the renderer works with. Keep m_Renderer last.
class VertexDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The current table is copied and just the two draw entries are replaced, so all other GL
        // calls keep going where they went before.
        m_Table = qf::gles::GetDispatchTable();
        m_Table.DrawElements = &RecordVertexDataDrawElements;
        m_Table.DrawArrays = &RecordVertexDataDrawArrays;
        // The previous table is kept so that TearDown can put it back before m_Table is destroyed;
        // otherwise the override would point into a dead fixture.
        m_Previous = qf::gles::SetOverrideTable(&m_Table);
        s_VertexDataDraws.clear();
        m_Renderer = new m3g::OpenGLESRenderer(nullptr);
        m_Renderer->SetVertexDataAPI(&m_API);
    }
    void TearDown() override { qf::gles::SetOverrideTable(m_Previous); }

    zt::GLRecorder m_GL;
    zt::FakeGLContext m_Context;
    qf::gles::DispatchTable m_Table;
    const qf::gles::DispatchTable* m_Previous = nullptr;
    VertexDataRecordingAPI m_API;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
};

ArrayRef MakeVertexDataArray(int vertices, int components, int type)
{
    return ArrayRef(new VertexArray(vertices, components, type));
}

// Builds an index array from plain ints. Each value is cut to 16 bits, so it should lie in 0 to
// 65535; 65536 would become 0.
midp::array<unsigned short> VertexDataIndices(std::initializer_list<int> values)
{
    midp::array<unsigned short> indices(static_cast<int32_t>(values.size()));
    int i = 0;
    for (int value : values)
        indices[i++] = static_cast<unsigned short>(value);
    return indices;
}

midp::array<int> VertexDataInts(std::initializer_list<int> values)
{
    midp::array<int> out(static_cast<int32_t>(values.size()));
    int i = 0;
    for (int value : values)
        out[i++] = value;
    return out;
}

// Activates the same buffer three times: first with no storage, then up to date, then marked out
// of date. The GL calls of each round show what was created, filled or only bound.
TEST_F(VertexDataTest, BufferObjectsUploadOnceThroughTheMappedBuffer)
{
    ArrayRef positions = MakeVertexDataArray(3, 3, VertexArray::FLOAT);
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(positions.get(), 1.0f, nullptr);
    buffer->SetUseBufferObject(true);
    // Drops the calls made up to here, because the comparison below is exact in content, count and
    // order.
    m_GL.ClearCalls();
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
    const int size = buffer->GetVBORequiredSize();
    // The recorder maps nothing: the data then goes with the storage.
    const std::vector<std::string> expected = {
        zt::GLCallText("glGenBuffers", 1, zt::kAnyGLPointer),
        zt::GLCallText("glBindBuffer", GL_ARRAY_BUFFER, 1),
        zt::GLCallText("glBufferData", GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW),
        zt::GLCallText("glMapBufferOES", GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES),
        zt::GLCallText("glBufferData", GL_ARRAY_BUFFER, size, zt::kAnyGLPointer, GL_STATIC_DRAW),
        zt::GLCallText("glBindBuffer", GL_ARRAY_BUFFER, 1),
    };
    EXPECT_EQ(m_GL.GetCalls(), expected);
    EXPECT_TRUE(buffer->IsBufferUploaded());
    // With a buffer object bound, GL reads the array pointer as a byte offset into it. The
    // expected pointer is therefore the packed offset of the positions cast to an address, and the
    // stride is that of the packed layout.
    EXPECT_EQ(m_API.m_Positions.stride, buffer->GetPackedStride());
    EXPECT_EQ(m_API.m_Positions.pointer, reinterpret_cast<const void*>(intptr_t{buffer->GetVBOOffset(positions.get())}));

    m_GL.ClearCalls();
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
    // The data is already uploaded, so a repeated activation may only bind. Any further call here
    // would mean that the vertices are sent again on every draw.
    EXPECT_EQ(m_GL.GetCalls(), std::vector<std::string>{zt::GLCallText("glBindBuffer", GL_ARRAY_BUFFER, 1)});

    // Marked out of date: mapped again into the storage it has.
    buffer->SetBufferUploaded(false);
    m_GL.ClearCalls();
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
    EXPECT_EQ(m_GL.CountCalls("glGenBuffers"), 0u);
    EXPECT_EQ(m_GL.CountCalls("glMapBufferOES"), 1u);
    // One glBufferData call is expected, not two: the storage is not allocated again with a null
    // pointer. The remaining call carries the data, because the mapping again yields nothing.
    EXPECT_EQ(m_GL.GetCalls("glBufferData"),
              std::vector<std::string>{
                  zt::GLCallText("glBufferData", GL_ARRAY_BUFFER, size, zt::kAnyGLPointer, GL_STATIC_DRAW)});
}

// How an index buffer is drawn: strips from their offsets, primitive caps
// and wireframe.
TEST_F(VertexDataTest, IndexBuffersDrawStripsCapsAndWireframe)
{
    // One way of drawing an index buffer and the draws it must give, in order. A maxPrimitives of
    // -1 means no cap. The expected offsets are bytes for indexed draws, first vertices for
    // implicit ones and -1 for wireframe.
    struct Case {
        const char* name;
        midp::ReferenceCountedPointer<IndexBuffer> buffer;
        bool bufferObject;
        int maxPrimitives;
        bool wireframe;
        std::vector<VertexDataDraw> draws;
    };
    // Three strips that use up the 15 indices exactly: 4 + 5 + 6 = 15. With 2 bytes an index they
    // start at bytes 0, 4 * 2 = 8 and 9 * 2 = 18.
    auto strips = [] {
        auto* buffer = new IndexBuffer(IndexBuffer::TRIANGLES, 3,
                                       VertexDataIndices({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), true);
        buffer->SetStripLengths(VertexDataInts({4, 5, 6}));
        return buffer;
    };
    // Strips without an index array, numbered from vertex 2. Each starts where the one before
    // ended: 2, 2 + 4 = 6, 6 + 5 = 11.
    auto implicitStrips = [] {
        auto* buffer = new IndexBuffer(IndexBuffer::TRIANGLES, 3, 2);
        buffer->SetStripLengths(VertexDataInts({4, 5, 6}));
        return buffer;
    };
    // A triangle list of indices 0 to 29 that claims `primitives` triangles.
    auto sequentialList = [](int primitives) {
        // The array has 30 indices whatever count is claimed. A claim of 10 triangles fits it
        // exactly, while 20 would need 60 indices and so tests the limit.
        midp::array<unsigned short> indices(30);
        for (int i = 0; i < 30; ++i)
            indices[i] = static_cast<unsigned short>(i);
        return new IndexBuffer(IndexBuffer::TRIANGLES, primitives, indices, true);
    };
    auto list = [&] { return sequentialList(10); };
    auto fiveStrip = [] {
        auto* buffer = new IndexBuffer(IndexBuffer::TRIANGLES, 3, VertexDataIndices({0, 1, 2, 3, 4}), true);
        buffer->SetStripLengths(VertexDataInts({5}));
        return buffer;
    };
    // The lengths add up to 32 over 15 indices. The first two strips use 9, so the third is cut
    // from 20 to the 6 that are left, and the fourth has nothing to draw.
    auto overlongStrips = [] {
        auto* buffer = new IndexBuffer(IndexBuffer::TRIANGLES, 3,
                                       VertexDataIndices({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), true);
        buffer->SetStripLengths(VertexDataInts({4, 5, 20, 3}));
        return buffer;
    };
    std::vector<Case> cases;
    cases.push_back({"a primitive count past the indices draws the indices there are", sequentialList(20), true, -1, false,
                     {{GL_TRIANGLES, 30, 0}}});
    cases.push_back({"strips past the indices stop at their end", overlongStrips(), true, -1, false,
                     {{GL_TRIANGLE_STRIP, 4, 0}, {GL_TRIANGLE_STRIP, 5, 8}, {GL_TRIANGLE_STRIP, 6, 18}}});
    cases.push_back({"strips on a buffer object at byte offsets 0, 8, 18", strips(), true, -1, false,
                     {{GL_TRIANGLE_STRIP, 4, 0}, {GL_TRIANGLE_STRIP, 5, 8}, {GL_TRIANGLE_STRIP, 6, 18}}});
    // Without indices the strips go through glDrawArrays, so the last number of each draw is a
    // vertex and not a byte offset.
    cases.push_back({"implicit strips from the first vertex", implicitStrips(), false, -1, false,
                     {{GL_TRIANGLE_STRIP, 4, 2}, {GL_TRIANGLE_STRIP, 5, 6}, {GL_TRIANGLE_STRIP, 6, 11}}});
    cases.push_back({"a cap of 2 draws 6 indices of 10 triangles", list(), true, 2, false, {{GL_TRIANGLES, 6, 0}}});
    // Each strip is cut to 3 indices, and the next one starts right behind the shortened one:
    // bytes 0, 6 and 12, not the 0, 8 and 18 of the uncapped strips.
    cases.push_back({"a cap shortens each strip", strips(), true, 3, false,
                     {{GL_TRIANGLE_STRIP, 3, 0}, {GL_TRIANGLE_STRIP, 3, 6}, {GL_TRIANGLE_STRIP, 3, 12}}});
    // A strip of 5 indices has 5 - 2 = 3 triangles. Each gives 3 edges of 2 indices, so 3 * 6 =
    // 18.
    cases.push_back({"wireframe of a 5-index strip is 18 line indices", fiveStrip(), true, -1, true,
                     {{GL_LINES, 18, -1}}});
    // 10 triangles of 3 edges with 2 indices each give 60 line indices, twice the 30 of the list.
    cases.push_back({"wireframe of a triangle list doubles it", list(), true, -1, true, {{GL_LINES, 60, -1}}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one renderer, so each sets the cap and the wireframe flag anew.
        // Otherwise the cap of 3 would still shorten the wireframe cases that follow it.
        c.buffer->SetUseBufferObject(c.bufferObject);
        m_Renderer->SetMaxPrimitives(c.maxPrimitives);
        m_Renderer->SetWireframe(c.wireframe);
        s_VertexDataDraws.clear();
        m_Renderer->RenderIndexBuffer(c.buffer.get());
        // Wireframe draws from client memory: its pointer is not compared.
        for (VertexDataDraw& draw : s_VertexDataDraws)
            draw.offset = c.wireframe ? -1 : draw.offset;
        EXPECT_EQ(s_VertexDataDraws, c.draws);
    }
}

// Checks the line indices themselves, where the wireframe cases above compare only their number.
TEST_F(VertexDataTest, WireframeLinesFollowTheStripTriangles)
{
    // The indices start at 7, so that a result built from positions in the strip (0, 1, 2) instead
    // of the stored index values would fail.
    auto* strip = new IndexBuffer(IndexBuffer::TRIANGLES, 3, VertexDataIndices({7, 8, 9, 10, 11}), true);
    midp::ReferenceCountedPointer<IndexBuffer> buffer(strip);
    buffer->SetStripLengths(VertexDataInts({5}));
    m_Renderer->SetWireframe(true);
    // The entry is swapped after SetUp and still takes effect because the override refers to
    // m_Table itself. The indices are copied inside the call, as client memory need only be valid
    // until the draw returns. This works only for client memory: a buffer offset must not be read
    // this way.
    m_Table.DrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
        const auto* values = static_cast<const unsigned short*>(indices);
        s_VertexDataDrawnIndices.emplace_back(values, values + count);
    };
    s_VertexDataDrawnIndices.clear();
    m_Renderer->RenderIndexBuffer(buffer.get());
    ASSERT_EQ(s_VertexDataDrawnIndices.size(), 1u);
    // Triangle i gives the edges (i, i+1), (i+1, i+2) and (i+2, i), so the second is 8-9, 9-10,
    // 10-8. Odd triangles are not turned round as a strip's winding would do, and shared edges
    // such as 8-9 appear twice.
    const std::vector<unsigned short> expected = {7, 8, 8, 9, 9, 7, 8, 9, 9, 10, 10, 8, 9, 10, 10, 11, 11, 9};
    EXPECT_EQ(s_VertexDataDrawnIndices[0], expected);
}

// Runs the two debug counters one after the other on the same renderer. Each part sets the
// counters it depends on, since what an earlier part left behind would change the number of draws.
TEST_F(VertexDataTest, DrawCallBudgetAndSkipCount)
{
    // A list of one triangle without indices, so each render that is let through gives exactly one
    // recorded draw.
    midp::ReferenceCountedPointer<IndexBuffer> list(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));
    for (int i = 0; i < 20; ++i)
        m_Renderer->RenderIndexBuffer(list.get());
    EXPECT_EQ(s_VertexDataDraws.size(), 20u) << "a budget of -1 never stops";
    // The value -1 is not counted down, so the budget stays unlimited after any number of draws.
    EXPECT_EQ(m_Renderer->GetDebugDrawCallCount(), -1);

    s_VertexDataDraws.clear();
    m_Renderer->SetDebugDrawCallCount(3);
    for (int i = 0; i < 6; ++i)
        m_Renderer->RenderIndexBuffer(list.get());
    // Six renders with a budget of 3: the first three each take one from it, and the rest are
    // dropped at 0.
    EXPECT_EQ(s_VertexDataDraws.size(), 3u);
    EXPECT_EQ(m_Renderer->GetDebugDrawCallCount(), 0);

    s_VertexDataDraws.clear();
    // The budget stands at 0 here and would stop everything, so it is lifted before skipping is
    // tested. Of five renders the first two are skipped and three are drawn.
    m_Renderer->SetDebugDrawCallCount(-1);
    m_Renderer->SetDebugSkipDrawCallCount(2);
    for (int i = 0; i < 5; ++i)
        m_Renderer->RenderIndexBuffer(list.get());
    EXPECT_EQ(s_VertexDataDraws.size(), 3u);

    // Strips spend the budget by their count, never below 0.
    auto* strips = new IndexBuffer(IndexBuffer::TRIANGLES, 3, 0);
    midp::ReferenceCountedPointer<IndexBuffer> stripBuffer(strips);
    stripBuffer->SetStripLengths(VertexDataInts({3, 3, 3}));
    // The budget is smaller than the number of strips. It is not checked between the strips of one
    // buffer: all three are drawn, and 2 - 3 is then held at 0. A result of -1 would mean no limit
    // at all.
    m_Renderer->SetDebugDrawCallCount(2);
    s_VertexDataDraws.clear();
    m_Renderer->RenderIndexBuffer(stripBuffer.get());
    EXPECT_EQ(s_VertexDataDraws.size(), 3u);
    EXPECT_EQ(m_Renderer->GetDebugDrawCallCount(), 0);
}

// A skinned vertex buffer over generated data: 16-bit positions, byte
// normals, byte weights with four influences.
struct SkinnedVertexData {
    // Owns the arrays and the bone matrices. The renderer is given the address of the bones, so
    // this struct must stay in place while a skinned draw is in progress.
    m3g::test::SkinningData m_Data;
    midp::ReferenceCountedPointer<VertexBuffer> m_Buffer;
    midp::ReferenceCountedPointer<IndexBuffer> m_Indices;
};

// Uses four influences per vertex and 12 bones, which makes 11 the highest valid bone number.
SkinnedVertexData MakeSkinnedVertexData(int vertices)
{
    SkinnedVertexData skinned{m3g::test::MakeSkinningData(vertices, 4, 12, 21u), {}, {}};
    skinned.m_Buffer = new VertexBuffer();
    const float* scaleBias = skinned.m_Data.m_ScaleBias;
    // The scale comes first in the array and the three bias values follow, hence the split into
    // element 0 and the address of element 1.
    skinned.m_Buffer->SetPositions(skinned.m_Data.m_ShortPositions.get(), scaleBias[0], scaleBias + 1);
    skinned.m_Buffer->SetNormals(skinned.m_Data.m_ByteNormals.get());
    skinned.m_Buffer->SetBoneInfluences(skinned.m_Data.m_Indices.get(), skinned.m_Data.m_ByteWeights.get());
    skinned.m_Indices = new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0);
    vnstl::vector<IndexBuffer::IndexRange> ranges;
    // A range is a start and a length, so this one covers all vertices. The skinner works from the
    // ranges, not from the single triangle the index buffer draws.
    ranges.push_back({0, vertices});
    skinned.m_Indices->SetIndexRanges(ranges);
    return skinned;
}

// Accepts a small absolute or a small relative difference, as two skinners may round differently.
// Around 100 a gap of 0.0005 passes, since 1e-5 * 100 = 0.001; near zero the relative bound
// shrinks to nothing and 1e-6 decides. A NaN fails both comparisons, so it never agrees.
bool VertexDataAgree(float a, float b)
{
    const float difference = std::fabs(a - b);
    return difference <= 1e-6f || difference <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

// Compares the renderer's skinning with the generic skinner, then counts passes to see when a
// result is used again. A full draw takes two passes here, one for positions and one for normals.
TEST_F(VertexDataTest, SkinnedDrawMatchesTheGenericSkinnerAndIsReusedWhenRepeated)
{
    SkinnedVertexData skinned = MakeSkinnedVertexData(50);
    const m3g::test::SkinningData& data = skinned.m_Data;
    // Forgets earlier skinned draws, so that the first activation has to skin and cannot reuse
    // anything.
    m_Renderer->ResetSkinningRecord();
    m_Renderer->SetSoftwareSkinning(skinned.m_Buffer.get(), skinned.m_Indices.get(), &data.m_Bones);
    const auto* ranges = &skinned.m_Indices->GetIndexRanges();
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(skinned.m_Buffer.get(), ranges));
    m_Renderer->EndSkinnedDraw();

    // 50 vertices of 3 floats each. The loop below walks both results as one run of 150 floats, so
    // the arrays handed to the API must be tightly packed, 12 bytes a vertex.
    std::vector<float> positions(150), normals(150);
    const m3g::SkinInfluences skin{data.m_Indices.get(), data.m_ByteWeights.get(), &data.m_Bones};
    m3g::SkinPointsGeneric(data.m_ShortPositions.get(), data.m_ScaleBias, false, skin, 0, 50, positions.data());
    m3g::SkinDirectionsGeneric(data.m_ByteNormals.get(), skin, 0, 50, normals.data());
    ASSERT_EQ(m_API.m_Positions.type, static_cast<uint32_t>(GL_FLOAT));
    ASSERT_EQ(m_API.m_Normals.stride, 12);
    // These point at the renderer's own results. They are compared before the next activation,
    // which may write there again.
    const auto* drawnPositions = static_cast<const float*>(m_API.m_Positions.pointer);
    const auto* drawnNormals = static_cast<const float*>(m_API.m_Normals.pointer);
    for (int i = 0; i < 150; ++i) {
        EXPECT_TRUE(VertexDataAgree(drawnPositions[i], positions[i])) << i;
        EXPECT_TRUE(VertexDataAgree(drawnNormals[i], normals[i])) << i;
    }

    // The same draw again in the frame: positions handed over again, unskinned.
    const int64_t passes = m_Renderer->GetSkinningPassCount();
    const int positionCalls = m_API.m_PositionCalls;
    m_Renderer->SetSoftwareSkinning(skinned.m_Buffer.get(), skinned.m_Indices.get(), &data.m_Bones);
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(skinned.m_Buffer.get(), ranges));
    m_Renderer->EndSkinnedDraw();
    EXPECT_EQ(m_API.m_PositionCalls, positionCalls + 1);
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 1) << "only the normals are skinned again";

    // Another bone vector in between: skinned afresh.
    m3g::SkinMatrixVector other = data.m_Bones;
    m_Renderer->SetSoftwareSkinning(skinned.m_Buffer.get(), skinned.m_Indices.get(), &other);
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(skinned.m_Buffer.get(), ranges));
    m_Renderer->EndSkinnedDraw();
    // One pass for the normals of the repeated draw plus two for this one, positions and normals,
    // makes three.
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 3);
}

// Asks for extra arrays by hand, without activating the buffer: the sources set by
// SetSoftwareSkinning are enough. Within one draw a result is found again by its array.
TEST_F(VertexDataTest, AdditionalSkinnedArraysAreSkinnedOncePerDraw)
{
    SkinnedVertexData skinned = MakeSkinnedVertexData(20);
    const m3g::test::SkinningData& data = skinned.m_Data;
    m_Renderer->ResetSkinningRecord();
    m_Renderer->SetSoftwareSkinning(skinned.m_Buffer.get(), skinned.m_Indices.get(), &data.m_Bones);
    // Scale 1 and bias 0, so the float values go in unchanged.
    const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const int64_t passes = m_Renderer->GetSkinningPassCount();
    const float* first = m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), data.m_FloatPositions.get(),
                                                              identity);
    const float* again = m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), data.m_FloatPositions.get(),
                                                              identity);
    EXPECT_EQ(first, again);
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 1);
    const float* second = m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), data.m_FloatNormals.get(),
                                                               identity);
    // A second array must get memory of its own. The first result is still read below, so sharing
    // would overwrite it.
    EXPECT_NE(second, first);
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 2);
    // Float points with byte weights take ProcessSkinFB: the generic result.
    std::vector<float> expected(60);
    const m3g::SkinInfluences skin{data.m_Indices.get(), data.m_ByteWeights.get(), &data.m_Bones};
    m3g::SkinPointsGeneric(data.m_FloatPositions.get(), identity, false, skin, 0, 20, expected.data());
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(VertexDataAgree(first[i], expected[i])) << i;
    // Arrays that cannot be read give nothing: a type that is not processed,
    // or one shorter than the drawn ranges.
    ArrayRef fixedPoints = MakeVertexDataArray(20, 2, VertexArray::FIXED);
    // The drawn range covers vertices 0 to 19 and this array ends after 10, so skinning it would
    // read beyond its end.
    ArrayRef shortPoints = MakeVertexDataArray(10, 2, VertexArray::FLOAT);
    EXPECT_EQ(m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), fixedPoints.get(), identity), nullptr);
    EXPECT_EQ(m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), shortPoints.get(), identity), nullptr);
    // Both refusals come before any skinning, so the pass count has not moved.
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 2);
    // The next draw starts with no slot in use.
    m_Renderer->EndSkinnedDraw();
    // The same array is skinned again although it had a result before. EndSkinnedDraw gives up the
    // slots but leaves the skinning sources set, which is why this call works without setting them
    // again.
    m_Renderer->SkinAdditionalVertexArray(skinned.m_Buffer.get(), data.m_FloatPositions.get(), identity);
    EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes + 3);
}

// Data from files that the skinner must not read: each makes the draw
// refused, where reading it would go outside an array or draw stale data.
TEST_F(VertexDataTest, SkinnedDrawsWithUnreadableInputsAreNotDrawn)
{
    struct Case {
        const char* name;
        // Damages one input of otherwise valid data. It is a plain function pointer, so the
        // lambdas below cannot capture anything.
        void (*spoil)(SkinnedVertexData&);
    };
    // The first two cases change a single component. With 12 bones, number 12 is the first one out
    // of range, so an off-by-one check would let it through.
    const Case cases[] = {
        {"a bone number past the bone matrices",
         [](SkinnedVertexData& s) { m3g::test::WriteSkinComponent<uint8_t>(*s.m_Data.m_Indices, 7, 2, 12); }},
        {"a bone number of 255 (a negative byte)",
         [](SkinnedVertexData& s) { m3g::test::WriteSkinComponent<uint8_t>(*s.m_Data.m_Indices, 3, 0, 255); }},
        {"positions of 16.16 fixed type",
         [](SkinnedVertexData& s) {
             s.m_Buffer->SetPositions(new VertexArray(30, 3, VertexArray::FIXED), 1.0f, nullptr);
         }},
        {"weights of 16.16 fixed type",
         [](SkinnedVertexData& s) {
             s.m_Buffer->SetBoneInfluences(nullptr, new VertexArray(30, 4, VertexArray::FIXED));
         }},
        {"bone numbers of 16-bit type",
         [](SkinnedVertexData& s) { s.m_Buffer->SetBoneInfluences(new VertexArray(30, 4, VertexArray::SHORT), nullptr); }},
        {"normals of half-float type",
         [](SkinnedVertexData& s) { s.m_Buffer->SetNormals(new VertexArray(30, 3, VertexArray::HALF)); }},
        {"an index range past the vertices",
         [](SkinnedVertexData& s) {
             vnstl::vector<IndexBuffer::IndexRange> ranges;
             // Starts inside the 30 vertices but ends outside: 20 + 11 = 31, one too many.
             // Checking only the start would miss it.
             ranges.push_back({20, 11});
             s.m_Indices->SetIndexRanges(ranges);
         }},
        {"weights shorter than the index range",
         [](SkinnedVertexData& s) { s.m_Buffer->SetBoneInfluences(nullptr, new VertexArray(10, 4, VertexArray::BYTE)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New data for every case, so the damage done by one does not make the next one fail for
        // the wrong reason.
        SkinnedVertexData skinned = MakeSkinnedVertexData(30);
        c.spoil(skinned);
        m_Renderer->ResetSkinningRecord();
        m_Renderer->SetSoftwareSkinning(skinned.m_Buffer.get(), skinned.m_Indices.get(), &skinned.m_Data.m_Bones);
        // The API and the renderer live through all cases, so their counters are compared with
        // these starting values and not with 0.
        const int positionCalls = m_API.m_PositionCalls;
        const int64_t passes = m_Renderer->GetSkinningPassCount();
        EXPECT_FALSE(m_Renderer->ActivateVertexBuffer(skinned.m_Buffer.get(), &skinned.m_Indices->GetIndexRanges()));
        EXPECT_EQ(m_API.m_PositionCalls, positionCalls);
        // No pass may have been counted: the inputs have to be checked before skinning begins, not
        // while it runs.
        EXPECT_EQ(m_Renderer->GetSkinningPassCount(), passes);
        m_Renderer->EndSkinnedDraw();
    }
}

// Weights with two components under bone numbers with four: only the two
// both arrays have are read, by the generic skinner (the kernels read four).
TEST_F(VertexDataTest, SkinningReadsOnlyTheInfluencesBothArraysHave)
{
    ArrayRef positions = MakeVertexDataArray(2, 3, VertexArray::FLOAT);
    ArrayRef indices = MakeVertexDataArray(2, 4, VertexArray::BYTE);
    ArrayRef weights = MakeVertexDataArray(2, 2, VertexArray::FLOAT);
    const float weightValues[4] = {0.5f, 0.5f, 0.25f, 0.75f};
    // Four bone numbers per vertex, of which the first two count: bones 0 and 1 for the first
    // vertex, bone 2 twice for the second. The others name different bones, so reading them would
    // move the result.
    const uint8_t bones[8] = {0, 1, 2, 2, 2, 2, 0, 1};
    for (int v = 0; v < 2; ++v) {
        for (int axis = 0; axis < 3; ++axis)
            m3g::test::WriteSkinComponent<float>(*positions, v, axis, 1.0f);
        for (int k = 0; k < 4; ++k)
            m3g::test::WriteSkinComponent<uint8_t>(*indices, v, k, bones[4 * v + k]);
        for (int k = 0; k < 2; ++k)
            m3g::test::WriteSkinComponent<float>(*weights, v, k, weightValues[2 * v + k]);
    }
    m3g::SkinMatrixVector matrices;
    // Each bone moves along its own axis by its own distance, so every expected coordinate shows
    // which bones took part and with what weight.
    matrices.push_back(Matrix4::translation(Vector3(10.0f, 0.0f, 0.0f)));
    matrices.push_back(Matrix4::translation(Vector3(0.0f, 20.0f, 0.0f)));
    matrices.push_back(Matrix4::translation(Vector3(0.0f, 0.0f, 40.0f)));
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(positions.get(), 1.0f, nullptr);
    buffer->SetBoneInfluences(indices.get(), weights.get());
    midp::ReferenceCountedPointer<IndexBuffer> list(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));
    m_Renderer->ResetSkinningRecord();
    m_Renderer->SetSoftwareSkinning(buffer.get(), list.get(), &matrices);
    // No ranges are given, and both vertices are skinned.
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
    m_Renderer->EndSkinnedDraw();
    const std::vector<float>& out = m_Renderer->GetSkinnedPositions();
    // The points start at (1, 1, 1). The first is 0.5 * (11, 1, 1) + 0.5 * (1, 21, 1) = (6, 11,
    // 1). The second has bone 2 twice, with 0.25 + 0.75 = 1, and so becomes (1, 1, 41).
    const float expected[6] = {6.0f, 11.0f, 1.0f, 1.0f, 1.0f, 41.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

// Passes the weights to the submesh as an animated property and then calls PostAnimate. Both
// callers set the target count and the targets before this. The vector is taken by value because
// its writable data pointer is handed on.
void SetVertexDataMorphWeights(m3g::Submesh& submesh, std::vector<float> weights)
{
    submesh.UpdateAnimationProperty(266, weights.data(), static_cast<int>(weights.size()));
    submesh.PostAnimate(0);
}

// Blends two targets into a base of another type and checks every coordinate against the sum
// worked out by hand.
TEST_F(VertexDataTest, MorphBlendsTargetsWithTheBaseWeight)
{
    // 16-bit base with scale 2 and bias (1, 1, 1); float targets without.
    ArrayRef base = MakeVertexDataArray(2, 3, VertexArray::SHORT);
    ArrayRef first = MakeVertexDataArray(2, 3, VertexArray::FLOAT);
    ArrayRef second = MakeVertexDataArray(2, 3, VertexArray::FLOAT);
    for (int v = 0; v < 2; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            m3g::test::WriteSkinComponent<int16_t>(*base, v, axis, static_cast<int16_t>(v + axis));
            m3g::test::WriteSkinComponent<float>(*first, v, axis, 8.0f);
            // The second target differs from axis to axis, so mixed-up components would be
            // noticed.
            m3g::test::WriteSkinComponent<float>(*second, v, axis, -4.0f * static_cast<float>(axis));
        }
    }
    const float bias[3] = {1.0f, 1.0f, 1.0f};
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(base.get(), 2.0f, bias);
    midp::ReferenceCountedPointer<VertexBuffer> targets[2] = {new VertexBuffer(), new VertexBuffer()};
    const float scaledBias[3] = {100.0f, 100.0f, 100.0f};
    // If scale and bias were applied here, the 8 of this target would become 3 * 8 + 100 = 124,
    // far from the expected sum.
    targets[0]->SetPositions(first.get(), 3.0f, scaledBias); // float: scale and bias not applied
    targets[1]->SetPositions(second.get(), 1.0f, nullptr);
    midp::ReferenceCountedPointer<m3g::Submesh> submesh(new m3g::Submesh());
    submesh->SetMorphTargetCount(3);
    submesh->SetMorphTarget(0, targets[0].get());
    submesh->SetMorphTarget(1, targets[1].get());
    // The base gets what the targets leave over: 1 - 0.25 - 0.25 = 0.5.
    SetVertexDataMorphWeights(*submesh, {0.25f, 0.25f, 0.0f}); // the third target is empty, weight 0
    m_Renderer->ClearSoftwareSkinning();
    m_Renderer->SetMorphSubmesh(submesh.get());
    ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
    const auto* out = static_cast<const float*>(m_API.m_Positions.pointer);
    ASSERT_EQ(m_API.m_Positions.type, static_cast<uint32_t>(GL_FLOAT));
    for (int v = 0; v < 2; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            const float baseValue = 1.0f + 2.0f * static_cast<float>(v + axis);
            // For vertex 1, axis 2 the stored 3 decodes to 1 + 2 * 3 = 7, and the blend is 0.5 * 7
            // + 0.25 * 8 + 0.25 * -8 = 3.5.
            EXPECT_FLOAT_EQ(out[3 * v + axis], 0.5f * baseValue + 0.25f * 8.0f + 0.25f * (-4.0f * axis));
        }
    }
    // The submesh is local to this test, so the renderer is made to let go of it before it is
    // destroyed.
    m_Renderer->SetMorphSubmesh(nullptr);
}

// A type that morphing does not process, in the base or in a target, must refuse the whole draw.
// Falling back to the base positions alone would count as a failure.
TEST_F(VertexDataTest, MorphedDrawsOfUnprocessedTypesAreNotDrawn)
{
    struct Case {
        const char* name;
        int baseType;
        int targetType;
    };
    const Case cases[] = {
        {"fixed-point base positions", VertexArray::FIXED, VertexArray::FLOAT},
        {"half-float target positions", VertexArray::FLOAT, VertexArray::HALF},
        {"byte target positions", VertexArray::FLOAT, VertexArray::BYTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
        buffer->SetPositions(new VertexArray(4, 3, c.baseType), 1.0f, nullptr);
        midp::ReferenceCountedPointer<VertexBuffer> target(new VertexBuffer());
        target->SetPositions(new VertexArray(4, 3, c.targetType), 1.0f, nullptr);
        midp::ReferenceCountedPointer<m3g::Submesh> submesh(new m3g::Submesh());
        submesh->SetMorphTargetCount(1);
        submesh->SetMorphTarget(0, target.get());
        // The weight is not zero, so the target really takes part in the blend and its type
        // matters.
        SetVertexDataMorphWeights(*submesh, {0.5f});
        m_Renderer->ClearSoftwareSkinning();
        m_Renderer->SetMorphSubmesh(submesh.get());
        const int positionCalls = m_API.m_PositionCalls;
        EXPECT_FALSE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
        EXPECT_EQ(m_API.m_PositionCalls, positionCalls);
        m_Renderer->SetMorphSubmesh(nullptr);
    }
}

// Morphed positions are skinned in place; byte weights are decoded as bytes
// (the float kernel would read them as floats).
TEST_F(VertexDataTest, MorphedAndSkinnedDrawsSkinTheBlendedPositions)
{
    for (bool byteWeights : {false, true}) {
        SCOPED_TRACE(byteWeights ? "byte weights" : "float weights");
        m3g::test::SkinningData data = m3g::test::MakeSkinningData(16, 2, 6, 5u);
        // Both arrays go with the same bone numbers, so the two rounds differ in how the weights
        // are stored and read.
        VertexArray* weights = byteWeights ? data.m_ByteWeights.get() : data.m_FloatWeights.get();
        midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
        buffer->SetPositions(data.m_FloatPositions.get(), 1.0f, nullptr);
        buffer->SetBoneInfluences(data.m_Indices.get(), weights);
        midp::ReferenceCountedPointer<VertexBuffer> target(new VertexBuffer());
        // The normals serve only as a second set of float triples to blend towards.
        target->SetPositions(data.m_FloatNormals.get(), 1.0f, nullptr);
        midp::ReferenceCountedPointer<m3g::Submesh> submesh(new m3g::Submesh());
        submesh->SetMorphTargetCount(1);
        submesh->SetMorphTarget(0, target.get());
        SetVertexDataMorphWeights(*submesh, {0.5f});
        midp::ReferenceCountedPointer<IndexBuffer> list(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0));

        std::vector<float> expected(48), base(48), blend(48);
        data.m_FloatPositions->Get(0, 16, base.data());
        data.m_FloatNormals->Get(0, 16, blend.data());
        for (int i = 0; i < 48; ++i)
            expected[i] = 0.5f * base[i] + 0.5f * blend[i];
        const m3g::SkinInfluences skin{data.m_Indices.get(), weights, &data.m_Bones};
        // The flag makes the skinner take its points from the output array, which already holds
        // the blend, and write the result over them. With false, as in the tests above, it would
        // read the unblended positions and the morph would go unchecked.
        m3g::SkinPointsGeneric(data.m_FloatPositions.get(), nullptr, true, skin, 0, 16, expected.data());

        // The buffers of the previous round are gone and new ones may lie at the same addresses,
        // so the record is cleared to rule out reuse of an old result.
        m_Renderer->ResetSkinningRecord();
        m_Renderer->SetMorphSubmesh(submesh.get());
        m_Renderer->SetSoftwareSkinning(buffer.get(), list.get(), &data.m_Bones);
        ASSERT_TRUE(m_Renderer->ActivateVertexBuffer(buffer.get(), nullptr));
        m_Renderer->EndSkinnedDraw();
        m_Renderer->SetMorphSubmesh(nullptr);
        // The blended and skinned points are read after the draw has ended and the submesh is
        // unset, so the renderer's result must outlast both calls.
        const auto* out = static_cast<const float*>(m_API.m_Positions.pointer);
        for (int i = 0; i < 48; ++i)
            EXPECT_TRUE(VertexDataAgree(out[i], expected[i])) << i << ": " << out[i] << " vs " << expected[i];
    }
}

} // namespace
