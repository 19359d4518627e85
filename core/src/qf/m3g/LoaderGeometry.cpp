// The readers of the geometry records: index buffers (triangle strips and
// lists), vertex arrays and buffers, submeshes, meshes and skinned meshes,
// with the checks that keep every index a mesh draws inside its vertices.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/m3g/LoaderPrivate.h"
#include "qf/m3g/RecordReader.h"
#include "vectormath/Matrix4.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qf {
namespace m3g {

namespace {

// A matrix of 16 floats.
constexpr uint64_t kMatrixBytes = 64;

// The vertex count every array of the buffer has, so that indices below it
// are safe for all of them.
int CommonVertexCount(const ::m3g::VertexBuffer* buffer)
{
    // A null buffer supplies no vertices, so SubmeshFits then refuses a submesh that draws
    // anything at all.
    if (!buffer)
        return 0;
    // Starts at the largest int so that the first array taken replaces it. Positions of 100
    // vertices and normals of 80 give 80: index 80 would be inside the positions but past the
    // normals.
    int count = std::numeric_limits<int>::max();
    bool any = false;
    // Null arrays are passed over, since an attribute the buffer lacks sets no bound.
    auto take = [&](const ::m3g::VertexArray* array) {
        if (array) {
            count = std::min(count, array->GetVertexCount());
            any = true;
        }
    };
    take(buffer->GetPositions(static_cast<float*>(nullptr)));
    take(buffer->GetNormals());
    take(buffer->GetColors());
    take(buffer->GetTangents());
    take(buffer->GetBinormals());
    take(buffer->GetPointSizes());
    take(buffer->GetSkinIndices());
    take(buffer->GetSkinWeights());
    for (int unit = 0; unit < ::m3g::VertexBuffer::s_TextureUnitCount; ++unit)
        take(buffer->GetTexCoords(unit, static_cast<float*>(nullptr)));
    // With no array taken, count is still the largest int and would let every index pass, so the
    // answer is 0 instead.
    return any ? count : 0;
}

// One past the largest vertex the buffer's indices reach.
int64_t IndexReach(const ::m3g::IndexBuffer* buffer)
{
    if (!buffer)
        return 0;
    const midp::array<unsigned short>& indices = buffer->GetIndices();
    if (!indices.IsEmpty()) {
        // Every buffer read from a file has the one range of its explicit
        // indices, smallest to largest: its end is the reach.
        const vnstl::vector<::m3g::IndexBuffer::IndexRange>& ranges = buffer->GetIndexRanges();
        // A range that starts at vertex 5 and spans 10 covers 5 to 14 and gives 15, with no walk
        // over the indices.
        if (ranges.size() == 1 && buffer->GetFirstIndex() < 0)
            return int64_t{ranges[0].m_FirstVertex} + ranges[0].m_VertexCount;
        const unsigned short* first = indices.Data();
        // The fallback scans for the largest index. The sum is made in 64 bits like the other
        // results: index 65535 gives 65536.
        return int64_t{*std::max_element(first, first + indices.Length())} + 1;
    }
    // Without explicit indices the buffer draws consecutive vertices from its first index; a
    // negative first index or no primitives draws nothing.
    if (buffer->GetFirstIndex() < 0 || buffer->GetPrimitiveCount() <= 0)
        return 0;
    // Each triangle takes three vertices: first index 10 with 4 triangles reaches 22. Both values
    // can be as large as INT32_MAX, so the sum needs 64 bits.
    return int64_t{buffer->GetFirstIndex()} + 3 * int64_t{buffer->GetPrimitiveCount()};
}

// Whether a submesh draws only vertices that its mesh's buffer and its own
// morph targets hold.
bool SubmeshFits(const ::m3g::Submesh* submesh, const ::m3g::VertexBuffer* vertexBuffer)
{
    // The smallest supplier sets the limit, as one index reads the base buffer and every morph
    // target alike. A base of 100 vertices with a target of 60 gives 60: a reach of 60 (last index
    // 59) fits, 61 does not. A target with no arrays brings the limit to 0.
    int64_t limit = CommonVertexCount(vertexBuffer);
    for (int i = 0; i < submesh->GetMorphTargetCount(); ++i) {
        if (const ::m3g::VertexBuffer* target = submesh->GetMorphTarget(i))
            limit = std::min<int64_t>(limit, CommonVertexCount(target));
    }
    if (IndexReach(submesh->GetIndexBuffer(0)) > limit)
        return false;
    // Level 0, checked above, is the main index buffer; the further levels count from 1, so the
    // end is inclusive.
    for (int level = 1; level <= submesh->GetLODCount(); ++level) {
        if (IndexReach(submesh->GetIndexBuffer(level)) > limit)
            return false;
    }
    return true;
}

// A submesh whose indices reach past the vertices the mesh can supply
// would make the renderer read outside the arrays: it is dropped.
void DropSubmeshesPastVertexCount(::m3g::Mesh& mesh)
{
    // Only this mesh's slot is set to null. The submesh itself is untouched, as another mesh with
    // more vertices may use it, and the slot count stays the same, so the loop and the other slots
    // are not disturbed.
    for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
        const ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
        if (submesh && !SubmeshFits(submesh, mesh.GetVertexBuffer()))
            mesh.SetSubmesh(i, nullptr);
    }
}

// A matrix of 16 floats in column order.
Vectormath::Aos::Matrix4 ReadColumnMatrix(RecordReader& reader)
{
    // The file's order is the constructor's order: m[0] to m[3] make the first column, m[12] to
    // m[15] the last.
    float m[16];
    reader.F32Array(m, 16);
    using Vectormath::Aos::Vector4;
    return Vectormath::Aos::Matrix4(Vector4(m[0], m[1], m[2], m[3]), Vector4(m[4], m[5], m[6], m[7]),
                                    Vector4(m[8], m[9], m[10], m[11]), Vector4(m[12], m[13], m[14], m[15]));
}

} // namespace

// Encodings 0 to 2 give only a first index, for consecutive vertices; 128 to 130 give a counted
// list of explicit indices. Nothing is returned: a list that cannot be taken is reported through
// the reader's failed state.
void Loader::ReadIndexPart(RecordReader& reader, ::m3g::IndexBuffer& buffer, bool computeRanges)
{
    const uint8_t encoding = reader.U8();
    switch (encoding) {
    // Clamped because a negative first index stands for explicit indices elsewhere: 0xFFFFFFFF
    // would turn into -1, and becomes 2147483647 instead.
    case 0: buffer.SetFirstIndex(static_cast<int>(std::min<uint32_t>(reader.U32(), INT32_MAX))); break;
    case 1: buffer.SetFirstIndex(reader.U8()); break;
    case 2: buffer.SetFirstIndex(reader.U16()); break;
    case 128:
    case 129:
    case 130: {
        const uint32_t count = reader.U32();
        const uint64_t size = encoding == 128 ? 4 : encoding == 129 ? 1 : 2;
        // All the indices are taken in one checked read: a count past the
        // record's end fails it before anything is allocated.
        if (!reader.Require(count, size))
            return;
        const uint8_t* data = reader.Bytes(uint64_t{count} * size);
        if (encoding == 128) {
            midp::array<int> indices(static_cast<int32_t>(count));
            // A length other than the count means the array was not made as asked; filling it
            // would write outside its storage.
            if (indices.Length() != static_cast<int32_t>(count)) {
                reader.Fail();
                return;
            }
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t index;
                // Copied byte by byte because the data may start at any offset in the record, not
                // only at multiples of 4.
                std::memcpy(&index, data + 4 * size_t{i}, 4);
                indices[static_cast<int32_t>(i)] = static_cast<int>(std::min<uint32_t>(index, INT32_MAX));
            }
            buffer.SetIndices(indices, computeRanges);
            break;
        }
        // One-byte and two-byte indices share this array: the former are widened one by one, the
        // latter copied as a block.
        midp::array<unsigned short> indices(static_cast<int32_t>(count));
        if (indices.Length() != static_cast<int32_t>(count)) {
            reader.Fail();
            return;
        }
        if (encoding == 129) {
            for (uint32_t i = 0; i < count; ++i)
                indices[static_cast<int32_t>(i)] = data[i];
        } else if (count > 0) {
            // Little-endian in the file, as on every machine the engine runs on.
            std::memcpy(indices.Data(), data, 2 * size_t{count});
        }
        buffer.SetIndices(indices, computeRanges);
        break;
    }
    // An unknown encoding sets no indices and reads nothing beyond its own byte.
    default:
        break;
    }
    buffer.SetUseBufferObject(true);
}

// The strips serve only as a step on the way: the object returned for the record is the triangle
// list made from them, and the strips are let go on return. A null list makes the result null.
Loader::ObjectRef Loader::ReadTriangleStripArray(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::TriangleStripArray> strips(new (std::nothrow) ::m3g::TriangleStripArray());
    if (!strips)
        return nullptr;
    ReadObject3D(reader, *strips);
    // The strips are turned into a list that finds its own index range:
    // none is worked out for the strips themselves.
    ReadIndexPart(reader, *strips, false);
    const uint32_t stripCount = reader.U32();
    // Each strip length takes four bytes, so a count the record cannot back is refused before the
    // array is allocated.
    if (!reader.Require(stripCount, 4))
        return nullptr;
    const uint8_t* data = reader.Bytes(uint64_t{stripCount} * 4);
    midp::array<int> lengths(static_cast<int32_t>(stripCount));
    if (lengths.Length() != static_cast<int32_t>(stripCount))
        return nullptr;
    for (uint32_t i = 0; i < stripCount; ++i) {
        uint32_t length;
        std::memcpy(&length, data + 4 * size_t{i}, 4);
        // Clamped so that a huge length stays positive instead of wrapping to a negative one.
        lengths[static_cast<int32_t>(i)] = static_cast<int>(std::min<uint32_t>(length, INT32_MAX));
    }
    strips->SetStripLengths(lengths);
    midp::ReferenceCountedPointer<::m3g::IndexBuffer> list(strips->CommitDuplicate());
    if (list)
        list->SetUseBufferObject(true);
    return list;
}

Loader::ObjectRef Loader::ReadTriangleList(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::IndexBuffer> list(new (std::nothrow) ::m3g::IndexBuffer());
    if (!list)
        return nullptr;
    ReadObject3D(reader, *list);
    // The range is worked out here, unlike for strips, and IndexReach later uses it in place of a
    // scan.
    ReadIndexPart(reader, *list, true);
    // With 30 explicit indices, 10 triangles pass and 11, needing 33, are refused. Consecutive
    // vertices have no list to compare with here; IndexReach measures them once a mesh uses the
    // buffer.
    const uint32_t triangles = reader.U32();
    // Explicit indices must hold every triangle the count names.
    if (triangles > INT32_MAX ||
        (list->GetFirstIndex() < 0 && uint64_t{triangles} * 3 > static_cast<uint64_t>(list->GetIndices().Length())))
        return nullptr;
    list->SetPrimitiveType(::m3g::IndexBuffer::TRIANGLES);
    list->SetPrimitiveCount(static_cast<int>(triangles));
    return list;
}

// Reads the part that plain and skinned meshes share. The vertex check is left to the callers,
// because a skinned mesh still has bone arrays to attach to its vertex buffer before the check can
// count them.
bool Loader::ReadMesh(RecordReader& reader, ::m3g::Mesh& mesh)
{
    ReadNode(reader, mesh);
    mesh.SetVertexBuffer(Resolve<::m3g::VertexBuffer>(reader));
    const uint32_t submeshCount = reader.U32();
    // Every submesh reference takes four bytes, which ties the count to the record's size before
    // the slots are made.
    if (!reader.Require(submeshCount, 4))
        return false;
    mesh.SetSubmeshCount(static_cast<int>(submeshCount));
    for (uint32_t i = 0; i < submeshCount; ++i)
        mesh.SetSubmesh(static_cast<int>(i), Resolve<::m3g::Submesh>(reader));
    return true;
}

Loader::ObjectRef Loader::ReadMeshRecord(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(new (std::nothrow) ::m3g::Mesh());
    if (!mesh || !ReadMesh(reader, *mesh))
        return nullptr;
    DropSubmeshesPastVertexCount(*mesh);
    return mesh;
}

Loader::ObjectRef Loader::ReadSkinnedMesh(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::SkinnedMesh> mesh(new (std::nothrow) ::m3g::SkinnedMesh());
    if (!mesh || !ReadMesh(reader, *mesh))
        return nullptr;
    // The skeleton is placed under the mesh; one that has a parent already
    // stays where it is.
    const uint32_t skeletonIndex = reader.U32();
    ::m3g::Group* skeleton = ::m3g::m3g_cast<::m3g::Group>(ResolveAny(skeletonIndex));
    // The group is compared as a Node, the base it shares with the mesh, so that the mesh cannot
    // become its own skeleton.
    if (skeleton && !skeleton->GetParent() && static_cast<::m3g::Node*>(skeleton) != mesh.get()) {
        mesh->SetSkeleton(skeleton);
        // The mesh sits one level above its skeleton, so a skeleton already at the depth limit
        // takes the mesh past it.
        NoteNodeDepth(int64_t{NodeDepth(skeletonIndex)} + 1);
    }
    ::m3g::VertexArray* boneIndices = Resolve<::m3g::VertexArray>(reader);
    ::m3g::VertexArray* boneWeights = Resolve<::m3g::VertexArray>(reader);
    // The sign is a flag: a negative size means that matrices follow. It is held in 64 bits
    // because the smallest 32-bit value has no positive counterpart in an int.
    const int64_t paletteSize = reader.I32();
    const bool withMatrices = paletteSize < 0;
    const int64_t boneCount = withMatrices ? -paletteSize : paletteSize;
    // The palette is whole: the shared matrix and every entry.
    const uint64_t entrySize = withMatrices ? 4 + kMatrixBytes : 4;
    // A size of -3 means 3 entries of 68 bytes and the shared matrix of 64: 268 bytes. A size of 3
    // means three references, 12 bytes. This check also bounds the count before it is cast to int.
    const uint64_t paletteBytes = static_cast<uint64_t>(boneCount) * entrySize + (withMatrices ? kMatrixBytes : 0);
    if (!reader.Require(paletteBytes, 1))
        return nullptr;
    Vectormath::Aos::Matrix4 shared = Vectormath::Aos::Matrix4::identity();
    if (withMatrices)
        shared = ReadColumnMatrix(reader);
    mesh->SetBonePaletteSize(static_cast<int>(boneCount));
    for (int i = 0; i < static_cast<int>(boneCount); ++i) {
        ::m3g::Node* bone = Resolve<::m3g::Node>(reader);
        // The matrix is read even if the bone is null, or the next entry would start at the wrong
        // byte. In the product the shared matrix acts on a vertex first, then the bone's own.
        if (withMatrices) {
            const Vectormath::Aos::Matrix4 matrix = ReadColumnMatrix(reader);
            mesh->SetBonePaletteEntry(i, bone, matrix * shared);
        } else if (bone) {
            mesh->SetBonePaletteEntry(i, bone);
        }
    }
    // Every bone index a vertex names must lie inside the palette.
    if (boneIndices && boneIndices->GetVertexCount() > 0) {
        // One value per component: 100 vertices of 4 components give 400. The 16-bit vertex count
        // and at most 4 components of a file's array keep the product well inside an int.
        const int count = boneIndices->GetVertexCount() * boneIndices->GetComponentCount();
        vnstl::vector<float> values(static_cast<size_t>(count));
        boneIndices->Get(0, boneIndices->GetVertexCount(), values.data());
        for (float value : values) {
            // Written as a negated range test so that a NaN fails it too. With 3 bones, 2 passes
            // and 3 refuses the whole mesh; with an empty palette every value is refused.
            if (!(value >= 0.0f && value < static_cast<float>(boneCount)))
                return nullptr;
        }
    }
    if (::m3g::VertexBuffer* vertexBuffer = mesh->GetVertexBuffer())
        vertexBuffer->SetBoneInfluences(boneIndices, boneWeights);
    // Comes after the bone arrays are attached, since CommonVertexCount takes skin indices and
    // weights into account.
    DropSubmeshesPastVertexCount(*mesh);
    return mesh;
}

Loader::ObjectRef Loader::ReadVertexArray(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::VertexArray> array(new (std::nothrow) ::m3g::VertexArray());
    if (!array)
        return nullptr;
    ReadObject3D(reader, *array);
    const int type = reader.U8();
    const int components = reader.U8();
    const int encoding = reader.U8();
    const int vertices = reader.U16();
    const int size = ::m3g::VertexArray::GetComponentSize(type);
    // An unusable type or component count gives an array without a format rather than no object.
    if (size == 0 || components < 1 || components > 4 || reader.HasFailed())
        return array;
    // The values are in the record (delta-encoded ones too, though they are
    // not read): storage never exceeds what the file carries.
    const uint64_t bytes = uint64_t(vertices) * uint64_t(components) * uint64_t(size);
    // For example, 100 vertices of 3 two-byte components need 600 bytes; a record with fewer left
    // is refused before SetFormat makes storage.
    if (bytes > reader.GetRemaining())
        return nullptr;
    // SetFormat runs first, so an array in another encoding still gets its format and vertex
    // count, though its values are not read.
    if (!array->SetFormat(vertices, components, type) || encoding != 0 || vertices == 0)
        return array;
    const uint8_t* data = reader.Bytes(bytes);
    const int count = vertices * components;
    // Single bytes are passed straight from the record. Wider values go through a typed array
    // first, as the record's data need not be aligned for them.
    switch (size) {
    case 1:
        array->Set(0, vertices, reinterpret_cast<const signed char*>(data));
        break;
    case 2: {
        midp::array<short> values(count);
        std::memcpy(values.Data(), data, bytes);
        array->Set(0, vertices, values);
        break;
    }
    default: {
        // Floats and integers have the same size here, so the type, not the size, has to tell them
        // apart.
        if (type == ::m3g::VertexArray::FLOAT) {
            midp::array<float> values(count);
            std::memcpy(values.Data(), data, bytes);
            array->Set(0, vertices, values);
        } else {
            midp::array<int> values(count);
            std::memcpy(values.Data(), data, bytes);
            array->Set(0, vertices, values);
        }
        break;
    }
    }
    return array;
}

Loader::ObjectRef Loader::ReadVertexBuffer(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> buffer(new (std::nothrow) ::m3g::VertexBuffer());
    if (!buffer)
        return nullptr;
    ReadObject3D(reader, *buffer);
    const uint32_t red = reader.U8();
    const uint32_t green = reader.U8();
    const uint32_t blue = reader.U8();
    const uint32_t alpha = reader.U8();
    // The file stores red, green, blue, alpha; the color is packed with alpha on top. Bytes 255,
    // 128, 0, 255 give 0xFFFF8000. The unsigned type keeps the shift by 24 from overflowing.
    buffer->SetDefaultColor(alpha << 24 | red << 16 | green << 8 | blue);
    ::m3g::VertexArray* positions = Resolve<::m3g::VertexArray>(reader);
    // The bias comes before the scale in the record, while the setter takes the scale first.
    float bias[3];
    reader.F32Array(bias, 3);
    const float scale = reader.F32();
    buffer->SetPositions(positions, scale, bias);
    buffer->SetNormals(Resolve<::m3g::VertexArray>(reader));
    buffer->SetColors(Resolve<::m3g::VertexArray>(reader));
    // The sign is a flag here as well: -2 means two texture coordinate arrays followed by tangents
    // and binormals. As with the bone palette, 64 bits make the negation sound for every input.
    const int64_t arrayCount = reader.I32();
    const bool withTangents = arrayCount < 0;
    const int64_t count = withTangents ? -arrayCount : arrayCount;
    // An entry is 20 bytes: a reference of 4, a bias of 12 and a scale of 4.
    if (!reader.Require(static_cast<uint64_t>(count), 20))
        return nullptr;
    for (int64_t unit = 0; unit < count; ++unit) {
        ::m3g::VertexArray* coordinates = Resolve<::m3g::VertexArray>(reader);
        // Read for every array, including those dropped below, so that the reader ends up at the
        // tangent references.
        float unitBias[3];
        reader.F32Array(unitBias, 3);
        const float unitScale = reader.F32();
        // Only two units are read from files; further arrays are dropped.
        if (unit < 2)
            buffer->SetTexCoords(static_cast<int>(unit), coordinates, unitScale, unitBias);
    }
    // Records of the standard layout end before these two indices: they
    // read as 0, the null reference.
    if (withTangents) {
        buffer->SetTangents(Resolve<::m3g::VertexArray>(reader));
        buffer->SetBinormals(Resolve<::m3g::VertexArray>(reader));
    } else {
        reader.U32();
        reader.U32();
    }
    buffer->SetUseBufferObject(true);
    return buffer;
}

// All types start with an index buffer and an appearance. Types 102 and 103 go on with morph
// targets, and 103 then has further index buffers for its levels of detail. Whether the indices
// fit is not checked here, as the vertex buffer belongs to the mesh: SubmeshFits does it later.
Loader::ObjectRef Loader::ReadSubmesh(RecordReader& reader, int type)
{
    midp::ReferenceCountedPointer<::m3g::Submesh> submesh(new (std::nothrow) ::m3g::Submesh());
    if (!submesh)
        return nullptr;
    ReadObject3D(reader, *submesh);
    submesh->SetIndexBuffer(Resolve<::m3g::IndexBuffer>(reader));
    submesh->SetAppearance(Resolve<::m3g::Appearance>(reader));
    if (type == 102 || type == 103) {
        const int targets = reader.I32();
        // Zero and negative counts both mean no targets, and nothing more is read for them.
        if (targets > 0) {
            if (!reader.Require(static_cast<uint64_t>(targets), 4))
                return nullptr;
            // The count is set first to make the slots that the loop fills; the check above has
            // tied it to four bytes per reference in the record.
            submesh->SetMorphTargetCount(targets);
            for (int i = 0; i < targets; ++i)
                submesh->SetMorphTarget(i, Resolve<::m3g::VertexBuffer>(reader));
        }
    }
    if (type == 103) {
        const int levels = reader.I32();
        if (levels > 0) {
            if (!reader.Require(static_cast<uint64_t>(levels), 4))
                return nullptr;
            submesh->SetLODCount(levels);
            // Slots count from 0 here, while SubmeshFits asks for these buffers from level 1 on.
            for (int i = 0; i < levels; ++i)
                submesh->SetLOD(i, Resolve<::m3g::IndexBuffer>(reader));
        }
    }
    return submesh;
}

} // namespace m3g
} // namespace qf
