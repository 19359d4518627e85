// Tests of vertex buffers: the derived vertex count, texture units, bone
// influences, the interleaved packing, duplication and the hand-back of the
// GL buffer when a buffer dies.
#include "microedition/m3g/VertexBuffer.h"

#include "GLRecorder.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/renderer/OpenGLESRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using m3g::VertexArray;
using m3g::VertexBuffer;
using Array = midp::ReferenceCountedPointer<VertexArray>;

// Tests that pin down how a vertex buffer derives its vertex count, stores scales and biases,
// packs its arrays into one interleaved block and gives up its GL buffer. Most tests fill a fresh
// buffer through its setters and read the result back through the getters. The packing tests first
// ask for the stride or required size, then for the packed bytes, and compare these with a fill
// pattern. The last test needs a recorded GL and a fake context, because a dying buffer only
// queues its GL name and a later collection deletes it.
Array MakeArray(int vertices, int components, int type)
{
    return Array(new VertexArray(vertices, components, type));
}

// The fill byte of vertex `v` of the `a`-th array of a packing case.
int ByteOf(size_t a, int v)
{
    // Array 0 gives 1 and 2, array 1 gives 17 and 18, array 2 gives 33 and 34. No two pairs share
    // a value and none is 0, so a byte copied from the wrong array or vertex shows up.
    return static_cast<int>(16 * a) + v + 1;
}

// Each array gets a different vertex count, so the returned number tells which array decided it.
// The order shown is positions, colours, normals, then texture units.
TEST(VertexBuffer, VertexCountFollowsTheFirstDecisiveArray)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    EXPECT_EQ(buffer->GetVertexCount(), 0);
    EXPECT_EQ(buffer->GetDefaultColor(), 0xFFFFFFFFu);

    buffer->SetNormals(MakeArray(10, 3, VertexArray::BYTE));
    EXPECT_EQ(buffer->GetVertexCount(), 10);
    buffer->SetPointSizes(MakeArray(20, 1, VertexArray::FLOAT));
    EXPECT_EQ(buffer->GetVertexCount(), 10) << "point sizes never decide";
    buffer->SetBoneInfluences(MakeArray(30, 4, VertexArray::BYTE), MakeArray(30, 4, VertexArray::BYTE));
    EXPECT_EQ(buffer->GetVertexCount(), 10) << "nor do bone arrays";
    // Unit 2 now holds 7 vertices, but the normals still decide, so the count stays 10.
    buffer->SetTexCoords(2, MakeArray(7, 2, VertexArray::SHORT), 1.0f, nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 10);
    buffer->SetColors(MakeArray(5, 4, VertexArray::BYTE));
    EXPECT_EQ(buffer->GetVertexCount(), 5) << "colours come before normals";
    buffer->SetPositions(MakeArray(8, 3, VertexArray::FLOAT), 1.0f, nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 8);

    // Removing the three leading arrays leaves unit 2 with 7, point sizes with 20 and bone arrays
    // with 30. The answer 7 shows that the last two are passed over even when little else is set.
    buffer->SetPositions(nullptr, 1.0f, nullptr);
    buffer->SetColors(nullptr);
    buffer->SetNormals(nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 7) << "then the texture units";
    // The arrays still set at this point are a texture unit, the bone arrays and the point sizes;
    // freeing has to drop all of these.
    buffer->FreeM3GData();
    EXPECT_EQ(buffer->GetTexCoords(2, nullptr), nullptr);
    EXPECT_EQ(buffer->GetSkinIndices(), nullptr);
    EXPECT_EQ(buffer->GetPointSizes(), nullptr);
}

TEST(VertexBuffer, TexCoordsAndPositionsKeepScaleAndBias)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    Array coords = MakeArray(4, 2, VertexArray::FLOAT);
    const float bias[2] = {0.25f, -0.5f};
    buffer->SetTexCoords(1, coords, 2.0f, bias);

    // The 9s are markers: a slot that the getter failed to write would keep its 9. The layout read
    // back is the scale first, then the bias values.
    float values[4] = {9, 9, 9, 9};
    EXPECT_EQ(buffer->GetTexCoords(1, values), coords.get());
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 0.25f);
    EXPECT_EQ(values[2], -0.5f);
    EXPECT_EQ(values[3], 0.0f) << "the fourth value is always 0";

    // Units outside 0 to 2 change nothing and read nothing.
    for (int unit : {3, -1}) {
        // The 9-vertex array is a temporary with no other owner, and the count check after the
        // loop would give 9 instead of 4 if it had displaced the array in unit 1.
        buffer->SetTexCoords(unit, MakeArray(9, 2, VertexArray::FLOAT), 1.0f, nullptr);
        EXPECT_EQ(buffer->GetTexCoords(unit, values), nullptr) << unit;
    }
    EXPECT_EQ(buffer->GetVertexCount(), 4);

    // An empty bias array means no bias; a null array empties the unit.
    buffer->SetTexCoords(1, coords, 1.0f, midp::array<float>());
    midp::array<float> out(4);
    EXPECT_EQ(buffer->GetTexCoords(1, out), coords.get());
    // The earlier bias of 0.25 must be gone: setting a unit without a bias resets it rather than
    // keeping the old one.
    EXPECT_EQ(out[1], 0.0f);
    buffer->SetTexCoords(1, nullptr, 1.0f, nullptr);
    EXPECT_EQ(buffer->GetTexCoords(1, nullptr), nullptr);
    // The local pointer is the one remaining owner, so neither the two sets nor the reads left a
    // reference behind.
    EXPECT_EQ(coords->GetReferenceCount(), 1) << "the destroyed unit released its array";

    // Positions have three bias values, so all four output slots carry data: 0.5, 1, 2, 3. For
    // texture coordinates the last slot is 0 instead.
    const float positionBias[3] = {1, 2, 3};
    Array positions = MakeArray(4, 3, VertexArray::SHORT);
    buffer->SetPositions(positions, 0.5f, positionBias);
    EXPECT_EQ(buffer->GetPositions(out), positions.get());
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[3], 3.0f);
    // The same array is set again with no bias, which must clear the stored 1, 2, 3.
    buffer->SetPositions(positions, 1.0f, nullptr);
    buffer->GetPositions(values);
    EXPECT_EQ(values[1], 0.0f);
}

TEST(VertexBuffer, BoneInfluencesReplaceOnlyWhatIsGiven)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    Array indices = MakeArray(3, 4, VertexArray::BYTE);
    Array weights = MakeArray(3, 4, VertexArray::BYTE);
    buffer->SetBoneInfluences(indices, weights);
    Array newWeights = MakeArray(3, 4, VertexArray::FLOAT);
    // A null here means "leave as is", unlike in the other setters, where null removes the array.
    // The indices must therefore survive while the weights are swapped.
    buffer->SetBoneInfluences(nullptr, newWeights);
    EXPECT_EQ(buffer->GetSkinIndices(), indices.get());
    EXPECT_EQ(buffer->GetSkinWeights(), newWeights.get());
    // Only the local pointer still counts the old weights, so the replacement released them.
    EXPECT_EQ(weights->GetReferenceCount(), 1);
}

TEST(VertexBuffer, PackingAlignsEachAttributeAndCopiesEveryVertex)
{
    struct Case {
        const char* name;
        std::vector<int> arrays; // slots set, in this order
        // Expected offsets are listed in the order the arrays are set, which need not be the order
        // they are packed in.
        std::vector<int> offsets;
        int stride;
    };
    // Slots: 0 positions float x3, 1 colours byte x4, 2 normals byte x3,
    // 3 texture unit 0 short x2, 4 tangents float x3, 5 binormals short x1.
    const Case cases[] = {
        {"float positions, byte normals, short coordinates", {0, 2, 3}, {0, 12, 16}, 20},
        {"byte colours alone", {1}, {0}, 4},
        {"byte colours and short coordinates", {1, 3}, {0, 4}, 8},
        {"binormals pack before tangents", {4, 5}, {4, 0}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
        std::vector<Array> arrays;
        for (int slot : c.arrays) {
            switch (slot) {
            case 0:
                arrays.push_back(MakeArray(2, 3, VertexArray::FLOAT));
                buffer->SetPositions(arrays.back(), 1.0f, nullptr);
                break;
            case 1:
                arrays.push_back(MakeArray(2, 4, VertexArray::BYTE));
                buffer->SetColors(arrays.back());
                break;
            case 2:
                arrays.push_back(MakeArray(2, 3, VertexArray::BYTE));
                buffer->SetNormals(arrays.back());
                break;
            case 3:
                arrays.push_back(MakeArray(2, 2, VertexArray::SHORT));
                buffer->SetTexCoords(0, arrays.back(), 1.0f, nullptr);
                break;
            case 4:
                arrays.push_back(MakeArray(2, 3, VertexArray::FLOAT));
                buffer->SetTangents(arrays.back());
                break;
            case 5:
                arrays.push_back(MakeArray(2, 1, VertexArray::SHORT));
                buffer->SetBinormals(arrays.back());
                break;
            }
            // Every byte of vertex v of the a-th array set (from 0) is 16 * a + v + 1.
            VertexArray* array = arrays.back();
            // The pattern is written straight into the array's storage over its whole stride, so
            // it does not depend on the component type.
            uint8_t* data = static_cast<uint8_t*>(array->GetData());
            for (int v = 0; v < 2; ++v)
                std::memset(data + v * array->GetVertexStride(), ByteOf(arrays.size() - 1, v),
                            static_cast<size_t>(array->GetVertexStride()));
        }
        // With false the stride is computed without recording offsets, which is why the lookup on
        // the next line must still give -1.
        EXPECT_EQ(buffer->CalculateVBOStride(false), c.stride);
        EXPECT_EQ(buffer->GetVBOOffset(arrays[0]), -1) << "nothing recorded yet";
        // An assertion that ends the test, since the destination below is sized from the same
        // figure.
        ASSERT_EQ(buffer->GetVBORequiredSize(), 2 * c.stride);

        // 0xEE is 238, well above the largest fill byte of 34, so a byte that packing skipped
        // cannot pass for a copied one.
        std::vector<uint8_t> packed(static_cast<size_t>(2 * c.stride), 0xEE);
        buffer->GetVBOData(reinterpret_cast<char*>(packed.data()), static_cast<int>(packed.size()));
        EXPECT_EQ(buffer->GetPackedStride(), c.stride);
        for (size_t a = 0; a < arrays.size(); ++a) {
            const int offset = buffer->GetVBOOffset(arrays[a]);
            EXPECT_EQ(offset, c.offsets[a]) << a;
            for (int v = 0; v < 2; ++v) {
                // Only the data bytes of a vertex are compared; what packing leaves in the
                // alignment padding is not fixed here.
                for (int b = 0; b < arrays[a]->GetVertexDataSize(); ++b)
                    EXPECT_EQ(packed[static_cast<size_t>(v * c.stride + offset + b)], ByteOf(a, v))
                        << "array " << a << " vertex " << v;
            }
        }
    }
}

TEST(VertexBuffer, OneArrayInTwoSlotsKeepsTheLaterOffset)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    Array shared = MakeArray(1, 3, VertexArray::BYTE);
    buffer->SetNormals(shared);
    buffer->SetTexCoords(0, shared, 1.0f, nullptr);
    // The 3-byte array is packed twice, at 0 and at 4, and the end at 7 is rounded up to 8.
    // Passing true records the offsets, and as they are looked up by array, the texture unit's 4
    // replaces the normals' 0.
    EXPECT_EQ(buffer->CalculateVBOStride(true), 8);
    EXPECT_EQ(buffer->GetVBOOffset(shared), 4);
}

TEST(VertexBuffer, PackingStopsAtTheDestinationsEnd)
{
    // Arrays of different vertex counts are accepted: point sizes of 20
    // vertices beside 2 positions must not write past a 2-vertex buffer.
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(MakeArray(2, 3, VertexArray::FLOAT), 1.0f, nullptr);
    buffer->SetPointSizes(MakeArray(20, 1, VertexArray::FLOAT));
    const int size = buffer->GetVBORequiredSize();
    // The stride is 12 bytes of position plus 4 of point size, and the positions decide on 2
    // vertices, so 32 bytes are required.
    ASSERT_EQ(size, 2 * 16);
    // The 16 extra bytes are a guard. A third point size would land at 2 * 16 + 12 = 44, inside
    // the guard, and change its 0x5A.
    std::vector<char> packed(static_cast<size_t>(size) + 16, 0x5A);
    buffer->GetVBOData(packed.data(), size);
    for (size_t i = static_cast<size_t>(size); i < packed.size(); ++i)
        EXPECT_EQ(packed[i], 0x5A) << i;
}

TEST(VertexBuffer, DuplicateSharesTheArraysButNotTheGLBuffer)
{
    midp::ReferenceCountedPointer<VertexBuffer> source(new VertexBuffer());
    Array positions = MakeArray(2, 3, VertexArray::FLOAT);
    const float bias[3] = {1, 2, 3};
    const float texBias[2] = {0.5f, 0.25f};
    source->SetPositions(positions, 2.0f, bias);
    source->SetTexCoords(2, MakeArray(2, 2, VertexArray::FLOAT), 3.0f, texBias);
    source->SetBoneInfluences(MakeArray(2, 4, VertexArray::BYTE), MakeArray(2, 4, VertexArray::FLOAT));
    source->SetDefaultColor(0x80FF0000u);
    // Everything from here to the uploaded flag is given a value other than the one expected of a
    // fresh buffer, so that each check below can tell copied state from reset state.
    source->SetUseBufferObject(true);
    source->SetGLBufferName(77);
    source->SetGLBufferCapacity(64);
    source->SetBufferUploaded(true);

    midp::ReferenceCountedPointer<VertexBuffer> copy(static_cast<VertexBuffer*>(source->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    float values[4];
    EXPECT_EQ(copy->GetPositions(values), positions.get());
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[3], 3.0f);
    // The values are read from the copy alone; the call on the source supplies just the array
    // pointer to compare.
    EXPECT_EQ(copy->GetTexCoords(2, values), source->GetTexCoords(2, nullptr));
    EXPECT_EQ(values[0], 3.0f);
    EXPECT_EQ(values[2], 0.25f);
    EXPECT_EQ(copy->GetSkinIndices(), source->GetSkinIndices());
    EXPECT_EQ(copy->GetSkinWeights(), source->GetSkinWeights());
    EXPECT_EQ(copy->GetDefaultColor(), 0x80FF0000u);
    // The wish to use a buffer object is carried over, but the name, capacity and uploaded flag
    // start afresh. Were the name shared, both buffers would hand over the same GL buffer when
    // they die.
    EXPECT_TRUE(copy->GetUseBufferObject());
    EXPECT_EQ(copy->GetVertexCount(), 2);
    EXPECT_EQ(copy->GetGLBufferName(), 0u);
    EXPECT_EQ(copy->GetGLBufferCapacity(), 0);
    EXPECT_FALSE(copy->IsBufferUploaded());

    // Shared, not copied: a write through the source shows in the copy.
    const float written[6] = {1, 2, 3, 4, 5, 6};
    // Two vertices of three components make six floats, so the value checked at index 5 is the
    // last component of the second vertex.
    source->GetPositions(nullptr)->Set(0, 2, written);
    float read[6] = {};
    copy->GetPositions(nullptr)->Get(0, 2, read);
    EXPECT_EQ(read[5], 6.0f);
    // 77 is an invented name. Clearing it keeps the source's destruction from queuing it for
    // deletion.
    source->SetGLBufferName(0);
}

TEST(VertexBuffer, DestroyingHandsItsGLBufferOverOnce)
{
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    // Names queued by earlier tests are flushed first and the calls this makes are then forgotten,
    // so the counts below belong to this test alone.
    qf::gles::ContextBinder::CollectGarbage();
    gl.ClearCalls();
    // The counter is shared by the whole process, so the test compares the difference and not the
    // total.
    const int64_t before = m3g::OpenGLESRenderer::s_HudVBOMemoryDeleted.load();

    {
        midp::ReferenceCountedPointer<VertexBuffer> withName(new VertexBuffer());
        withName->SetPositions(MakeArray(2, 3, VertexArray::FLOAT), 1.0f, nullptr);
        withName->SetGLBufferName(42);
        withName->SetGLBufferCapacity(96);
        // A capacity without a name stands for no GL buffer: it must be neither queued nor
        // counted, which leaves 96 and not 1096 in the final check.
        midp::ReferenceCountedPointer<VertexBuffer> withoutName(new VertexBuffer());
        withoutName->SetGLBufferCapacity(1000);
    }
    // Both buffers are gone by now, yet there is only one entry waiting; the delete call is made
    // by the collection that follows.
    EXPECT_EQ(qf::gles::ContextBinder::GetGarbageCount(), 1u);
    qf::gles::ContextBinder::CollectGarbage();
    EXPECT_EQ(gl.GetCalls(), std::vector<std::string>{zt::GLCallText("glDeleteBuffers", 1, std::vector<GLuint>{42})});
    EXPECT_EQ(m3g::OpenGLESRenderer::s_HudVBOMemoryDeleted.load() - before, 96);
}

} // namespace
