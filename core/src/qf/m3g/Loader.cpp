// The scene file reader: size prefix, gzip wrapper, identifier, sections and
// object records, each record checked against its own length before anything
// it names is allocated or used.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/BufferedInputStream.h"
#include "qf/GZipInputStream.h"
#include "qf/Memory.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryInputStream.h"
#include "qf/Path.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/m3g/AnimationTargetCheck.h"
#include "qf/m3g/DownsampleFromDoubleSize.h"
#include "qf/m3g/LoaderLog.h"
#include "qf/m3g/RecordReader.h"
#include "vectormath/Matrix4.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace qf {
namespace m3g {

log::LogBuffer trace("m3g::Loader", nullptr, true, false);
log::LogBuffer warning("m3g::Loader", nullptr, true, false);
log::LogBuffer error("m3g::Loader", nullptr, true, false);

int32_t Loader::s_MaxUncompressedTextureSize = 0;
bool Loader::s_HalveUncompressedTextureSize = false;

namespace {

using ::m3g::Object3D;

constexpr size_t kIdentifierSize = 12;
constexpr uint8_t kIdentifiers[4][kIdentifierSize] = {
    {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A},
    {0xAB, 'Q', 'F', '-', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A},
    {0xAB, 'Q', 'F', '2', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A},
    {0xAB, 'Q', 'F', '3', 'M', '3', 'G', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A},
};
constexpr int kIdentifierVersions[4] = {1, 1, 2, 3};

constexpr int kBufferSize = 4096;
// The compressed bytes read per refill of the inflater.
constexpr int kInflateInputBufferSize = 64 * 1024;
// The size prefix is only a hint: what it may reserve is bounded by the
// compressed length and by an absolute cap; the buffer grows past it when the
// data needs more.
constexpr uint64_t kMaxReserveRatio = 64;
constexpr uint64_t kMaxReserve = uint64_t{256} << 20;
// Content (inflated, or read from a stream) beyond this ends the load.
constexpr size_t kMaxContent = size_t{512} << 20;
// What records may make the loader allocate beyond the bytes they carry.
constexpr int64_t kMaxUnbackedBytes = int64_t{256} << 20;
// The largest side of a mutable image.
constexpr uint32_t kMaxMutableImageSide = 4096;
// A matrix of 16 floats.
constexpr uint64_t kMatrixBytes = 64;
// The header of each level of the ATC formats.
constexpr int64_t kATCLevelHeaderBytes = 12;

enum : uint32_t {
    PARAM_NAME = 0,
    PARAM_LOD_BIAS = 600,
    PARAM_COLOR = 601,
    PARAM_EXTERNAL_IMAGE = 900,
    PARAM_TINT_LOCKED = 943717,
};

enum : uint8_t {
    ENCODING_BULK = 0x80,
};

// Gives two bytes already read from a stream, then the rest of the stream,
// so that a gzip wrapper can be read from its first byte without seeking.
class PrefixedInputStream : public IInputStream {
public:
    PrefixedInputStream(const uint8_t* prefix, int prefixSize, IInputStream& rest)
        : m_PrefixSize(prefixSize), m_Used(0), m_Rest(rest)
    {
        std::memcpy(m_Prefix, prefix, static_cast<size_t>(prefixSize));
    }
    using IInputStream::Read;
    int GetSize() const override { return -1; }
    int Read(void* buffer, int count) override
    {
        int copied = 0;
        if (m_Used < m_PrefixSize && count > 0) {
            copied = std::min(count, m_PrefixSize - m_Used);
            std::memcpy(buffer, m_Prefix + m_Used, static_cast<size_t>(copied));
            m_Used += copied;
        }
        if (copied < count)
            copied += std::max(0, m_Rest.Read(static_cast<uint8_t*>(buffer) + copied, count - copied));
        return copied;
    }
    int GetPosition() const override { return -1; }
    void SetPosition(int, SeekOffset) override {}

private:
    uint8_t m_Prefix[8];
    int m_PrefixSize;
    int m_Used;
    IInputStream& m_Rest;
};

// Reads what is left of a stream, up to the content limit; false beyond it.
bool ReadRest(IInputStream& stream, ByteVector& out)
{
    // Large pieces: inflating into the caller's memory a few kilobytes at a
    // time costs more than the records take to read. A reserved buffer is
    // filled in one piece; beyond it the buffer doubles, up to a bound.
    constexpr size_t kMaxPiece = 64u << 20;
    for (;;) {
        const size_t used = out.size();
        if (used > kMaxContent)
            return false;
        size_t piece = out.capacity() > used + kBufferSize ? out.capacity() - used : std::max<size_t>(used, kBufferSize);
        piece = std::min(piece, kMaxPiece);
        out.resize(used + piece);
        const int received = stream.Read(out.data() + used, static_cast<int>(piece));
        out.resize(used + static_cast<size_t>(std::max(received, 0)));
        if (received <= 0)
            return true;
    }
}

// The vertex count every array of the buffer has, so that indices below it
// are safe for all of them.
int CommonVertexCount(const ::m3g::VertexBuffer* buffer)
{
    if (!buffer)
        return 0;
    int count = std::numeric_limits<int>::max();
    bool any = false;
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
    return any ? count : 0;
}

// One past the largest vertex the buffer's indices reach.
int64_t IndexReach(const ::m3g::IndexBuffer* buffer)
{
    if (!buffer)
        return 0;
    const midp::array<unsigned short>& indices = buffer->GetIndices();
    if (!indices.IsEmpty()) {
        const unsigned short* first = indices.Data();
        return int64_t{*std::max_element(first, first + indices.Length())} + 1;
    }
    if (buffer->GetFirstIndex() < 0 || buffer->GetPrimitiveCount() <= 0)
        return 0;
    return int64_t{buffer->GetFirstIndex()} + 3 * int64_t{buffer->GetPrimitiveCount()};
}

// Whether a submesh draws only vertices that its mesh's buffer and its own
// morph targets hold.
bool SubmeshFits(const ::m3g::Submesh* submesh, const ::m3g::VertexBuffer* vertexBuffer)
{
    int64_t limit = CommonVertexCount(vertexBuffer);
    for (int i = 0; i < submesh->GetMorphTargetCount(); ++i) {
        if (const ::m3g::VertexBuffer* target = submesh->GetMorphTarget(i))
            limit = std::min<int64_t>(limit, CommonVertexCount(target));
    }
    if (IndexReach(submesh->GetIndexBuffer(0)) > limit)
        return false;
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
    for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
        const ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
        if (submesh && !SubmeshFits(submesh, mesh.GetVertexBuffer()))
            mesh.SetSubmesh(i, nullptr);
    }
}

// A matrix of 16 floats in column order.
Vectormath::Aos::Matrix4 ReadColumnMatrix(RecordReader& reader)
{
    float m[16];
    reader.F32Array(m, 16);
    using Vectormath::Aos::Vector4;
    return Vectormath::Aos::Matrix4(Vector4(m[0], m[1], m[2], m[3]), Vector4(m[4], m[5], m[6], m[7]),
                                    Vector4(m[8], m[9], m[10], m[11]), Vector4(m[12], m[13], m[14], m[15]));
}

// Whether the format is one whose pixels the halving filter understands.
bool CanDownsample(int format)
{
    const int code = format & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    return code == ::m3g::Image2D::RGB || code == ::m3g::Image2D::RGBA;
}

// A level block the image can take over, filled from `bytes`.
struct LevelBlock {
    signed char* m_Data = nullptr;
    LevelBlock() = default;
    LevelBlock(const LevelBlock&) = delete;
    LevelBlock& operator=(const LevelBlock&) = delete;
    ~LevelBlock() { ::m3g::Image2D::FreeLevel(m_Data); }
    void Reset(signed char* data)
    {
        ::m3g::Image2D::FreeLevel(m_Data);
        m_Data = data;
    }
};

} // namespace

Loader::Loader(ObjectCache& cache)
    : m_UseExternalImagePlaceholder(false),
      m_Cache(cache),
      m_LoadExternals(true),
      m_Version(0),
      m_HasLODBias(false),
      m_LODBias(0.0f),
      m_HasColor(false),
      m_Color{0.0f, 0.0f, 0.0f, 0.0f},
      m_TintLocked(false),
      m_Content(nullptr),
      m_ContentMapped(false),
      m_UnbackedBytes(0),
      m_RecordDepth(0),
      m_Refused(false)
{
}

Loader::~Loader()
{
    ReleaseTable();
}

Object3DVector Loader::Load(const CString& path, bool loadExternals)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return Object3DVector();
    m_MemoryMap = vfs->OpenMemoryMap(path);
    const CString baseDirectory = Path::Parent(path);
    Object3DVector roots;
    if (m_MemoryMap && m_MemoryMap->GetAddress() && m_MemoryMap->GetLength() > 0) {
        m_LoadExternals = loadExternals;
        const uint8_t* data = m_MemoryMap->GetAddress();
        const size_t size = static_cast<size_t>(m_MemoryMap->GetLength());
        size_t offset = 0;
        uint32_t sizeHint = 0;
        if (size >= 6 && data[0] == 0x1F && data[1] == 0x8C) {
            std::memcpy(&sizeHint, data + 2, 4);
            offset = 6;
        }
        if (size - offset >= 2 && data[offset] == 0x1F && data[offset + 1] == 0x8B) {
            MemoryInputStream compressed(data + offset, static_cast<uint32_t>(size - offset));
            if (Inflate(compressed, static_cast<int64_t>(size - offset), sizeHint))
                roots = LoadContent(m_ContentBuffer.data(), m_ContentBuffer.size(), false, baseDirectory);
        } else {
            roots = LoadContent(data + offset, size - offset, true, baseDirectory);
        }
    } else {
        m_MemoryMap = nullptr;
        std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(path);
        if (!stream)
            return Object3DVector();
        roots = Load(std::make_unique<BufferedInputStream>(std::move(stream), kBufferSize), baseDirectory,
                     loadExternals);
    }
    for (const midp::ReferenceCountedPointer<Object3D>& root : roots) {
        if (root && root->GetName().empty())
            root->SetName(path);
    }
    return roots;
}

Object3DVector Loader::Load(std::unique_ptr<IInputStream> stream, const CString& baseDirectory, bool loadExternals)
{
    m_LoadExternals = loadExternals;
    if (!stream)
        return Object3DVector();
    uint8_t head[2] = {0, 0};
    int got = stream->Read(head, 2);
    uint32_t sizeHint = 0;
    if (got == 2 && head[0] == 0x1F && head[1] == 0x8C) {
        uint8_t prefix[4];
        if (stream->Read(prefix, 4) != 4)
            return Object3DVector();
        std::memcpy(&sizeHint, prefix, 4);
        got = stream->Read(head, 2);
    }
    if (got < 0)
        got = 0;
    if (got == 2 && head[0] == 0x1F && head[1] == 0x8B) {
        int64_t compressedLength = -1;
        const int size = stream->GetSize();
        const int position = stream->GetPosition();
        if (size >= 0 && position >= 0 && size >= position)
            compressedLength = int64_t{size} - position + 2;
        PrefixedInputStream whole(head, 2, *stream);
        if (!Inflate(whole, compressedLength, sizeHint))
            return Object3DVector();
        return LoadContent(m_ContentBuffer.data(), m_ContentBuffer.size(), false, baseDirectory);
    }
    m_ContentBuffer.clear();
    m_ContentBuffer.insert(m_ContentBuffer.end(), head, head + got);
    if (!ReadRest(*stream, m_ContentBuffer))
        return Object3DVector();
    return LoadContent(m_ContentBuffer.data(), m_ContentBuffer.size(), false, baseDirectory);
}

bool Loader::Inflate(IInputStream& source, int64_t compressedLength, uint32_t sizeHint)
{
    m_ContentBuffer.clear();
    uint64_t reserve = std::min<uint64_t>(sizeHint, kMaxReserve);
    reserve = compressedLength > 0 ? std::min(reserve, kMaxReserveRatio * static_cast<uint64_t>(compressedLength)) : 0;
    if (reserve > 0)
        m_ContentBuffer.reserve(static_cast<size_t>(reserve));
    GZipInputStream inflater(source, kInflateInputBufferSize);
    const bool complete = ReadRest(inflater, m_ContentBuffer);
    if (!complete || inflater.HadError()) {
        m_ContentBuffer.clear();
        m_ContentBuffer.shrink_to_fit();
        return false;
    }
    return true;
}

Object3DVector Loader::LoadContent(const uint8_t* data, size_t size, bool mapped, const CString& baseDirectory)
{
    m_BaseDirectory = baseDirectory;
    ReleaseTable();
    m_Refused = false;
    m_Version = 0;
    m_Content = data;
    m_ContentMapped = mapped;
    m_UnbackedBytes = 0;

    Object3DVector roots;
    if (size < kIdentifierSize)
        return roots;
    for (int i = 0; i < 4; ++i) {
        if (std::memcmp(data, kIdentifiers[i], kIdentifierSize) == 0)
            m_Version = kIdentifierVersions[i];
    }
    if (m_Version == 0)
        return roots;

    m_Objects.reserve(30);
    m_Objects.push_back(FileObject{false, nullptr});
    m_NodeDepths.push_back(0);
    RecordReader content(data, size);
    content.Skip(kIdentifierSize);
    while (LoadSection(content)) {
    }
    if (!m_Refused) {
        DropUnreachableAnimationTargets();
        for (const FileObject& entry : m_Objects) {
            if (entry.m_Root && entry.m_Object)
                roots.push_back(entry.m_Object);
        }
    }
    ReleaseTable();
    m_Content = nullptr;
    m_ContentBuffer.clear();
    m_ContentBuffer.shrink_to_fit();
    return roots;
}

bool Loader::LoadSection(RecordReader& content)
{
    const int64_t p = static_cast<int64_t>(content.GetPosition());
    if (content.GetRemaining() < 9 || content.U8() != 0)
        return false;
    const int64_t length = content.U32();
    content.U32(); // the uncompressed length, not verified
    const int64_t end = p + length;
    do {
        if (!LoadObject(content))
            return false;
    } while (static_cast<int64_t>(content.GetPosition()) < end - 4);
    content.U32(); // the checksum, not verified
    // A section that claims to end before what was read from it would be
    // read again from the same place, without end: the file is damaged.
    if (content.HasFailed() || content.HasRunShort() || end < static_cast<int64_t>(content.GetPosition()))
        return false;
    if (static_cast<uint64_t>(end) > static_cast<uint64_t>(content.GetPosition()) + content.GetRemaining())
        return false;
    content.Skip(static_cast<uint64_t>(end) - content.GetPosition());
    return true;
}

bool Loader::LoadObject(RecordReader& content)
{
    if (content.GetRemaining() < 5)
        return false;
    const uint8_t type = content.U8();
    const uint32_t length = content.U32();
    const size_t available = std::min<uint64_t>(length, content.GetRemaining());
    RecordReader reader(m_Content + content.GetPosition(), available);
    m_RecordDepth = 0;
    // Each record is read within its own length: nothing a record says can
    // make the reader step into the next one.
    ObjectRef object;
    switch (type) {
    case 0: break; // the header: nothing to keep
    case 1: object = ReadAnimationController(reader); break;
    case 2: object = ReadAnimationTrack(reader); break;
    case 3: object = ReadAppearance(reader); break;
    case 5: object = ReadCamera(reader); break;
    case 6: object = ReadCompositingMode(reader); break;
    case 8: object = ReadPolygonMode(reader); break;
    case 9: object = ReadGroupRecord(reader); break;
    case 10: object = ReadImage2D(reader); break;
    case 11: object = ReadTriangleStripArray(reader); break;
    case 14: object = ReadMeshRecord(reader); break;
    case 16: object = ReadSkinnedMesh(reader); break;
    case 17: object = ReadTexture2D(reader); break;
    case 19: object = ReadKeyframeSequence(reader); break;
    case 20: object = ReadVertexArray(reader); break;
    case 21: object = ReadVertexBuffer(reader); break;
    case 22: object = ReadWorld(reader); break;
    case 100:
    case 102:
    case 103: object = ReadSubmesh(reader, type); break;
    case 101: object = ReadTriangleList(reader); break;
    default: break;
    }
    // A record whose counted items or byte runs pass its own end is damaged
    // and yields nothing; single numbers past the end only read as zero.
    if (reader.HasFailed())
        object = nullptr;
    if (object)
        DropTracksTheObjectCannotFeed(*object);
    m_Objects.push_back(FileObject{object != nullptr, object});
    m_NodeDepths.push_back(object ? m_RecordDepth : 0);
    content.Skip(available);
    if (object && m_RecordDepth > kMaxNodeDepth) {
        LogLoaderWarning("refused the file: its node hierarchy is deeper than %d levels", kMaxNodeDepth);
        m_Refused = true;
        return false;
    }
    return true;
}

void Loader::ReleaseTable()
{
    // Every reference names an earlier record, so releasing from the end
    // frees each object when its own entry goes.
    while (!m_Objects.empty())
        m_Objects.pop_back();
    m_Objects.shrink_to_fit();
    m_NodeDepths.clear();
    m_NodeDepths.shrink_to_fit();
}

int32_t Loader::NodeDepth(uint32_t index) const
{
    return index < m_NodeDepths.size() ? m_NodeDepths[index] : 0;
}

void Loader::NoteNodeDepth(int64_t depth)
{
    m_RecordDepth = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_RecordDepth, depth), INT32_MAX));
}

void Loader::DropTracksTheObjectCannotFeed(Object3D& object)
{
    // Checked once the whole record is read: a submesh's morph target count
    // follows its tracks.
    if (object.GetAnimationTrackCount() == 0)
        return;
    Object3D::AnimationTrackVector* tracks = object.CreateAnimationTracks();
    if (!tracks)
        return;
    auto cannotFeed = [&object](const midp::ReferenceCountedPointer<::m3g::AnimationTrack>& track) {
        if (!track || SequenceFeedsProperty(object, track->GetTargetProperty(), track->GetKeyframeSequence()))
            return false;
        LogLoaderWarning("dropped an animation track: property %d reads %d values, its sequence holds %d",
                         track->GetTargetProperty(),
                         AnimationPropertyComponentCount(object, track->GetTargetProperty()),
                         track->GetKeyframeSequence()->GetComponentCount());
        return true;
    };
    tracks->erase(std::remove_if(tracks->begin(), tracks->end(), cannotFeed), tracks->end());
}

Object3D* Loader::ResolveAny(uint32_t index)
{
    // Only records before the current one have entries.
    if (index >= m_Objects.size())
        return nullptr;
    FileObject& entry = m_Objects[index];
    if (entry.m_Object)
        entry.m_Root = false;
    return entry.m_Object.get();
}

template <class T>
T* Loader::Resolve(RecordReader& reader)
{
    return ::m3g::m3g_cast<T>(ResolveAny(reader.U32()));
}

void Loader::ReadObject3D(RecordReader& reader, Object3D& object)
{
    object.SetUserID(reader.I32());
    const uint32_t trackCount = reader.U32();
    if (!reader.Require(trackCount, 4))
        return;
    for (uint32_t i = 0; i < trackCount; ++i)
        object.AddAnimationTrack(Resolve<::m3g::AnimationTrack>(reader));

    const uint32_t parameterCount = reader.U32();
    if (!reader.Require(parameterCount, 8))
        return;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        // Every parameter the count names has its ID and length.
        if (!reader.Require(1, 8))
            return;
        const uint32_t id = reader.U32();
        const uint32_t length = reader.U32();
        const uint8_t* value = reader.Bytes(length);
        if (!value)
            return;
        switch (id) {
        case PARAM_NAME:
            object.SetName(CString(reinterpret_cast<const char*>(value), length));
            break;
        case PARAM_LOD_BIAS:
            if (length == 4) {
                std::memcpy(&m_LODBias, value, 4);
                m_HasLODBias = true;
            }
            break;
        case PARAM_COLOR:
            if (length == 16) {
                std::memcpy(m_Color, value, 16);
                m_HasColor = true;
            }
            break;
        case PARAM_EXTERNAL_IMAGE: {
            const char* text = reinterpret_cast<const char*>(value);
            m_ExternalImageName.assign(text, static_cast<size_t>(std::find(text, text + length, '\0') - text));
            break;
        }
        case PARAM_TINT_LOCKED:
            m_TintLocked = true;
            break;
        default:
            object.SetUserData(static_cast<int>(id), MemoryBuffer(value, length));
            break;
        }
    }
}

void Loader::ReadTransformable(RecordReader& reader, Object3D& object)
{
    ReadObject3D(reader, object);
    ::m3g::Transformable& transformable = static_cast<::m3g::Transformable&>(object);
    if (reader.Bool()) {
        float translation[3];
        float scale[3];
        reader.F32Array(translation, 3);
        reader.F32Array(scale, 3);
        const float angle = reader.F32();
        float axis[3];
        reader.F32Array(axis, 3);
        transformable.SetTranslation(translation[0], translation[1], translation[2]);
        transformable.SetScale(scale[0], scale[1], scale[2]);
        transformable.SetOrientation(angle, axis[0], axis[1], axis[2]);
    }
    if (reader.Bool()) {
        float rows[16];
        reader.F32Array(rows, 16);
        ::m3g::Transform transform;
        transform.Set(rows);
        transformable.SetTransform(&transform);
    }
}

void Loader::ReadNode(RecordReader& reader, ::m3g::Node& node)
{
    NoteNodeDepth(1);
    ReadTransformable(reader, node);
    node.SetRenderingEnable(reader.Bool());
    node.SetPickingEnable(reader.Bool());
    node.SetAlphaFactor(reader.U8() * (1.0f / 255.0f));
    node.SetScope(reader.I32());
    if (reader.Bool() && m_Version >= 2)
        ReadAnimationGroup(reader, node);
}

void Loader::ReadAnimationGroup(RecordReader& reader, ::m3g::Node& node)
{
    const int targetCount = reader.I16();
    const int targetSize = m_Version >= 3 ? 16 : 12;
    if (targetCount > 0) {
        if (!reader.Require(static_cast<uint64_t>(targetCount), targetSize))
            return;
        struct PendingTarget {
            Object3D* m_Object;
            int m_Property;
            ::m3g::KeyframeSequence* m_Sequence;
            int m_SkipCount;
            bool m_Kept;
        };
        vnstl::vector<PendingTarget> targets(static_cast<size_t>(targetCount));
        for (PendingTarget& target : targets) {
            target.m_Property = reader.I32();
            target.m_Object = ResolveAny(reader.U32());
            target.m_Sequence = Resolve<::m3g::KeyframeSequence>(reader);
            target.m_SkipCount = m_Version >= 3 ? reader.I32() : 0;
            // A sequence narrower than what the object reads per sample
            // would make it read past the sample.
            target.m_Kept = !target.m_Object ||
                            SequenceFeedsProperty(*target.m_Object, target.m_Property, target.m_Sequence);
            if (!target.m_Kept) {
                LogLoaderWarning("dropped an animation target: property %d reads %d values, its sequence holds %d",
                                 target.m_Property,
                                 AnimationPropertyComponentCount(*target.m_Object, target.m_Property),
                                 target.m_Sequence->GetComponentCount());
                // Spans of earlier targets that covered it shrink by one.
                const size_t i = static_cast<size_t>(&target - targets.data());
                for (size_t k = 0; k < i; ++k) {
                    if (targets[k].m_SkipCount >= static_cast<int>(i - k))
                        --targets[k].m_SkipCount;
                }
            }
        }
        node.ReserveAnimationTargets(targetCount);
        for (const PendingTarget& target : targets) {
            if (target.m_Kept)
                node.AddAnimationTarget(target.m_Object, target.m_Property, target.m_Sequence, target.m_SkipCount);
        }
    }
    auto map = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    node.SetAnimationMap(map);
    const int clipCount = reader.I16();
    // Every clip the count names is whole: name length, name, start,
    // duration and flags.
    constexpr uint64_t kClipFieldBytes = 9;
    for (int i = 0; i < clipCount && !reader.HasFailed(); ++i) {
        if (!reader.Require(1, 2))
            return;
        const int nameLength = reader.I16();
        if (nameLength < 0) {
            reader.Fail();
            return;
        }
        const uint8_t* name = reader.Bytes(static_cast<uint64_t>(nameLength));
        if (!reader.Require(1, kClipFieldBytes))
            return;
        ::m3g::Animation clip;
        clip.m_Start = reader.I32();
        clip.m_Duration = reader.I32();
        clip.m_Flags = reader.I8();
        if (!name || reader.HasFailed())
            return;
        (*map)[Symbol(CString(reinterpret_cast<const char*>(name), static_cast<size_t>(nameLength)))] = clip;
    }
}

void Loader::ReadGroup(RecordReader& reader, ::m3g::Group& group)
{
    ReadNode(reader, group);
    const uint32_t childCount = reader.U32();
    if (!reader.Require(childCount, 4))
        return;
    for (uint32_t i = 0; i < childCount; ++i) {
        const uint32_t index = reader.U32();
        ::m3g::Node* child = ::m3g::m3g_cast<::m3g::Node>(ResolveAny(index));
        // The scene is a tree: a node placed under a parent already is not
        // placed a second time.
        if (child && !child->GetParent()) {
            group.AddChild(child);
            NoteNodeDepth(int64_t{NodeDepth(index)} + 1);
        }
    }
}

Loader::ObjectRef Loader::ReadGroupRecord(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Group> group(new (std::nothrow) ::m3g::Group());
    if (group)
        ReadGroup(reader, *group);
    return group;
}

Loader::ObjectRef Loader::ReadWorld(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::World> world(new (std::nothrow) ::m3g::World());
    if (!world)
        return nullptr;
    ReadGroup(reader, *world);
    world->SetActiveCamera(Resolve<::m3g::Camera>(reader));
    world->SetBackground(Resolve<::m3g::Background>(reader));
    return world;
}

Loader::ObjectRef Loader::ReadAnimationController(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::AnimationController> controller(new (std::nothrow)
                                                                             ::m3g::AnimationController());
    if (!controller)
        return nullptr;
    ReadObject3D(reader, *controller);
    const float speed = reader.F32();
    const float weight = reader.F32();
    const int start = reader.I32();
    const int end = reader.I32();
    const float sequenceTime = reader.F32();
    const int worldTime = reader.I32();
    controller->SetSpeed(speed, worldTime);
    controller->m_Weight = weight;
    controller->SetActiveInterval(start, end);
    controller->SetPosition(sequenceTime, worldTime);
    return controller;
}

Loader::ObjectRef Loader::ReadAnimationTrack(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::AnimationTrack> track(new (std::nothrow) ::m3g::AnimationTrack());
    if (!track)
        return nullptr;
    ReadObject3D(reader, *track);
    if (::m3g::KeyframeSequence* sequence = Resolve<::m3g::KeyframeSequence>(reader))
        track->SetKeyframeSequence(sequence);
    track->SetController(Resolve<::m3g::AnimationController>(reader));
    track->SetProperty(static_cast<int>(reader.U32()));
    return track;
}

Loader::ObjectRef Loader::ReadAppearance(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Appearance> appearance(new (std::nothrow) ::m3g::Appearance());
    if (!appearance)
        return nullptr;
    m_HasLODBias = false;
    m_HasColor = false;
    m_TintLocked = false;
    ReadObject3D(reader, *appearance);
    if (m_HasLODBias)
        appearance->SetLODBias(m_LODBias);
    if (m_HasColor)
        appearance->SetColor(m_Color[0], m_Color[1], m_Color[2], m_Color[3]);
    if (m_TintLocked)
        appearance->SetTintLocked(true);
    m_HasLODBias = false;
    m_HasColor = false;
    m_TintLocked = false;

    appearance->SetLayer(reader.I8());
    appearance->SetCompositingMode(Resolve<::m3g::CompositingMode>(reader));
    appearance->SetFog(Resolve<::m3g::Fog>(reader));
    appearance->SetPolygonMode(Resolve<::m3g::PolygonMode>(reader));
    // Material records are never loaded, and the material class matches
    // every cast, so the reference only loses its root flag.
    ResolveAny(reader.U32());
    appearance->SetMaterial(nullptr);
    const uint32_t textureCount = reader.U32();
    if (!reader.Require(textureCount, 4))
        return appearance;
    for (uint32_t i = 0; i < textureCount; ++i) {
        ::m3g::Texture2D* texture = Resolve<::m3g::Texture2D>(reader);
        // The appearance has three units; further textures have none.
        if (i < 3)
            appearance->SetTexture(static_cast<int>(i), texture);
    }
    return appearance;
}

Loader::ObjectRef Loader::ReadCamera(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Camera> camera(new (std::nothrow) ::m3g::Camera());
    if (!camera)
        return nullptr;
    ReadNode(reader, *camera);
    const uint8_t projection = reader.U8();
    if (projection == ::m3g::Camera::GENERIC) {
        float rows[16];
        reader.F32Array(rows, 16);
        ::m3g::Transform transform;
        transform.Set(rows);
        camera->SetGeneric(&transform);
    } else {
        float values[4];
        reader.F32Array(values, 4);
        if (projection == ::m3g::Camera::PARALLEL)
            camera->SetParallel(values[0], values[1], values[2], values[3]);
        else
            camera->SetPerspective(values[0], values[1], values[2], values[3]);
    }
    return camera;
}

Loader::ObjectRef Loader::ReadCompositingMode(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::CompositingMode> mode(new (std::nothrow) ::m3g::CompositingMode());
    if (!mode)
        return nullptr;
    ReadObject3D(reader, *mode);
    mode->SetDepthTestEnable(reader.Bool());
    mode->SetDepthWriteEnable(reader.Bool());
    mode->SetColorWriteEnable(reader.Bool());
    mode->SetAlphaWriteEnable(reader.Bool());
    mode->SetBlending(reader.I32());
    mode->SetAlphaThreshold(reader.F32());
    const float factor = reader.F32();
    const float units = reader.F32();
    mode->SetDepthOffset(factor, units);
    return mode;
}

Loader::ObjectRef Loader::ReadPolygonMode(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::PolygonMode> mode(new (std::nothrow) ::m3g::PolygonMode());
    if (!mode)
        return nullptr;
    ReadObject3D(reader, *mode);
    mode->SetCulling(reader.U8());
    reader.U8(); // shading, which the renderer does not use
    mode->SetWinding(reader.U8());
    mode->SetTwoSidedLightingEnable(reader.Bool());
    mode->SetLocalCameraLightingEnable(reader.Bool());
    mode->SetPerspectiveCorrectionEnable(reader.Bool());
    return mode;
}

void Loader::ReadIndexPart(RecordReader& reader, ::m3g::IndexBuffer& buffer)
{
    const uint8_t encoding = reader.U8();
    switch (encoding) {
    case 0: buffer.SetFirstIndex(static_cast<int>(std::min<uint32_t>(reader.U32(), INT32_MAX))); break;
    case 1: buffer.SetFirstIndex(reader.U8()); break;
    case 2: buffer.SetFirstIndex(reader.U16()); break;
    case 128: {
        const uint32_t count = reader.U32();
        if (!reader.Require(count, 4))
            return;
        midp::array<int> indices(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i)
            indices[static_cast<int32_t>(i)] = static_cast<int>(std::min<uint32_t>(reader.U32(), INT32_MAX));
        buffer.SetIndices(indices, true);
        break;
    }
    case 129:
    case 130: {
        const uint32_t count = reader.U32();
        if (!reader.Require(count, encoding == 129 ? 1 : 2))
            return;
        midp::array<unsigned short> indices(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i)
            indices[static_cast<int32_t>(i)] = encoding == 129 ? reader.U8() : reader.U16();
        buffer.SetIndices(indices, true);
        break;
    }
    default:
        break;
    }
    buffer.SetUseBufferObject(true);
}

Loader::ObjectRef Loader::ReadTriangleStripArray(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::TriangleStripArray> strips(new (std::nothrow) ::m3g::TriangleStripArray());
    if (!strips)
        return nullptr;
    ReadObject3D(reader, *strips);
    ReadIndexPart(reader, *strips);
    const uint32_t stripCount = reader.U32();
    if (!reader.Require(stripCount, 4))
        return nullptr;
    midp::array<int> lengths(static_cast<int32_t>(stripCount));
    for (uint32_t i = 0; i < stripCount; ++i)
        lengths[static_cast<int32_t>(i)] = static_cast<int>(std::min<uint32_t>(reader.U32(), INT32_MAX));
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
    ReadIndexPart(reader, *list);
    const uint32_t triangles = reader.U32();
    // Explicit indices must hold every triangle the count names.
    if (triangles > INT32_MAX ||
        (list->GetFirstIndex() < 0 && uint64_t{triangles} * 3 > static_cast<uint64_t>(list->GetIndices().Length())))
        return nullptr;
    list->SetPrimitiveType(::m3g::IndexBuffer::TRIANGLES);
    list->SetPrimitiveCount(static_cast<int>(triangles));
    return list;
}

bool Loader::ReadMesh(RecordReader& reader, ::m3g::Mesh& mesh)
{
    ReadNode(reader, mesh);
    mesh.SetVertexBuffer(Resolve<::m3g::VertexBuffer>(reader));
    const uint32_t submeshCount = reader.U32();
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
    if (skeleton && !skeleton->GetParent() && static_cast<::m3g::Node*>(skeleton) != mesh.get()) {
        mesh->SetSkeleton(skeleton);
        NoteNodeDepth(int64_t{NodeDepth(skeletonIndex)} + 1);
    }
    ::m3g::VertexArray* boneIndices = Resolve<::m3g::VertexArray>(reader);
    ::m3g::VertexArray* boneWeights = Resolve<::m3g::VertexArray>(reader);
    const int64_t paletteSize = reader.I32();
    const bool withMatrices = paletteSize < 0;
    const int64_t boneCount = withMatrices ? -paletteSize : paletteSize;
    // The palette is whole: the shared matrix and every entry.
    const uint64_t entrySize = withMatrices ? 4 + kMatrixBytes : 4;
    const uint64_t paletteBytes = static_cast<uint64_t>(boneCount) * entrySize + (withMatrices ? kMatrixBytes : 0);
    if (!reader.Require(paletteBytes, 1))
        return nullptr;
    Vectormath::Aos::Matrix4 shared = Vectormath::Aos::Matrix4::identity();
    if (withMatrices)
        shared = ReadColumnMatrix(reader);
    mesh->SetBonePaletteSize(static_cast<int>(boneCount));
    for (int i = 0; i < static_cast<int>(boneCount); ++i) {
        ::m3g::Node* bone = Resolve<::m3g::Node>(reader);
        if (withMatrices) {
            const Vectormath::Aos::Matrix4 matrix = ReadColumnMatrix(reader);
            mesh->SetBonePaletteEntry(i, bone, matrix * shared);
        } else if (bone) {
            mesh->SetBonePaletteEntry(i, bone);
        }
    }
    // Every bone index a vertex names must lie inside the palette.
    if (boneIndices && boneIndices->GetVertexCount() > 0) {
        const int count = boneIndices->GetVertexCount() * boneIndices->GetComponentCount();
        vnstl::vector<float> values(static_cast<size_t>(count));
        boneIndices->Get(0, boneIndices->GetVertexCount(), values.data());
        for (float value : values) {
            if (!(value >= 0.0f && value < static_cast<float>(boneCount)))
                return nullptr;
        }
    }
    if (::m3g::VertexBuffer* vertexBuffer = mesh->GetVertexBuffer())
        vertexBuffer->SetBoneInfluences(boneIndices, boneWeights);
    DropSubmeshesPastVertexCount(*mesh);
    return mesh;
}

Loader::ObjectRef Loader::ReadTexture2D(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new (std::nothrow) ::m3g::Texture2D());
    if (!texture)
        return nullptr;
    ReadTransformable(reader, *texture);
    if (::m3g::Image2D* image = Resolve<::m3g::Image2D>(reader))
        texture->SetImage(image);
    const uint32_t red = reader.U8();
    const uint32_t green = reader.U8();
    const uint32_t blue = reader.U8();
    texture->SetBlendColor(static_cast<int>(red << 16 | green << 8 | blue));
    texture->SetBlending(reader.U8());
    const int wrapS = reader.U8();
    const int wrapT = reader.U8();
    texture->SetWrapping(wrapS, wrapT);
    const int levelFilter = reader.U8();
    const int imageFilter = reader.U8();
    texture->SetFiltering(levelFilter, imageFilter);
    return texture;
}

Loader::ObjectRef Loader::ReadKeyframeSequence(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::KeyframeSequence> sequence(new (std::nothrow) ::m3g::KeyframeSequence());
    if (!sequence)
        return nullptr;
    ReadObject3D(reader, *sequence);
    const int interpolation = reader.U8();
    const int repeatMode = reader.U8();
    const uint8_t encodingByte = reader.U8();
    const uint32_t duration = reader.U32();
    const uint32_t validFirst = reader.U32();
    const uint32_t validLast = reader.U32();
    const uint32_t components = reader.U32();
    const uint32_t keyframes = reader.U32();
    const bool bulk = (encodingByte & ENCODING_BULK) != 0;
    const int encoding = encodingByte & ~ENCODING_BULK;
    const bool scaled = encoding == 2;
    const uint64_t valueWidth = scaled ? 2 : 4;
    // The sampler handles one to four components; the valid range must name
    // keyframes that exist; the keyframes must be in the record (also for
    // encodings whose data is not read, so that storage stays bounded).
    if (components < 1 || components > 4 || reader.HasFailed())
        return nullptr;
    const uint64_t needed = uint64_t{keyframes} * (4 + valueWidth * components) + (scaled ? 8 * components : 0);
    if (keyframes > INT32_MAX / 8 || needed > reader.GetRemaining())
        return nullptr;
    if (keyframes > 0 ? (validFirst >= keyframes || validLast >= keyframes) : (validFirst != 0 || validLast != 0))
        return nullptr;
    const int count = static_cast<int>(keyframes);
    const int width = static_cast<int>(components);

    sequence->SetInterpolation(interpolation);
    sequence->SetRepeatMode(repeatMode);
    sequence->SetDuration(static_cast<int>(std::min<uint32_t>(duration, INT32_MAX)));
    sequence->SetScaleBiased(scaled);
    sequence->SetKeyframeSize(count, width);

    float bias[4] = {0, 0, 0, 0};
    float scale[4] = {0, 0, 0, 0};
    if (scaled) {
        reader.F32Array(bias, width);
        reader.F32Array(scale, width);
        for (int c = 0; c < width; ++c)
            scale[c] *= 1.0f / 65535.0f;
        sequence->SetScaleAndBias(scale, bias);
    }
    if (encoding == 0 || encoding == 2) {
        if (bulk) {
            const size_t timeBytes = static_cast<size_t>(count) * 4;
            const size_t valueBytes = static_cast<size_t>(count) * static_cast<size_t>(width) * valueWidth;
            const uint8_t* times = reader.Bytes(timeBytes);
            const uint8_t* values = reader.Bytes(valueBytes);
            // The content lies inside the map only for a file that is not
            // gzip-wrapped.
            const bool inMap = m_ContentMapped && m_MemoryMap && times && values;
            // The sequence reads its times as 32-bit words in place: only
            // data on a 4-byte boundary is used where it lies.
            if (inMap && reinterpret_cast<uintptr_t>(times) % 4 == 0) {
                sequence->SetMemoryMappedData(m_MemoryMap.get(), reinterpret_cast<const int*>(times), values);
            } else {
                void* timeCopy = qf::Alloc(std::max<size_t>(timeBytes, 4), "KeyframeSequence", "m3g", __FILE__,
                                           __LINE__);
                void* valueCopy = qf::Alloc(std::max<size_t>(valueBytes, 4), "KeyframeSequence", "m3g", __FILE__,
                                            __LINE__);
                if (!timeCopy || !valueCopy) {
                    qf::Dealloc(timeCopy);
                    qf::Dealloc(valueCopy);
                    return nullptr;
                }
                std::memcpy(timeCopy, times, timeBytes);
                std::memcpy(valueCopy, values, valueBytes);
                sequence->SetMemoryMappedData(nullptr, static_cast<const int*>(timeCopy), valueCopy);
            }
        } else if (scaled) {
            midp::array<unsigned short> values(width);
            for (int k = 0; k < count; ++k) {
                const int time = reader.I32();
                for (int c = 0; c < width; ++c)
                    values[c] = reader.U16();
                sequence->SetScaleBiasedKeyframe(k, time, values);
            }
        } else {
            float values[4];
            for (int k = 0; k < count; ++k) {
                const int time = reader.I32();
                reader.F32Array(values, width);
                sequence->SetKeyframe(k, time, values);
            }
        }
    }
    if (count > 0)
        sequence->SetValidRange(static_cast<int>(validFirst), static_cast<int>(validLast));
    return sequence;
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
    if (size == 0 || components < 1 || components > 4 || reader.HasFailed())
        return array;
    // The values are in the record (delta-encoded ones too, though they are
    // not read): storage never exceeds what the file carries.
    const uint64_t bytes = uint64_t(vertices) * uint64_t(components) * uint64_t(size);
    if (bytes > reader.GetRemaining())
        return nullptr;
    if (!array->SetFormat(vertices, components, type) || encoding != 0 || vertices == 0)
        return array;
    const uint8_t* data = reader.Bytes(bytes);
    const int count = vertices * components;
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
    buffer->SetDefaultColor(alpha << 24 | red << 16 | green << 8 | blue);
    ::m3g::VertexArray* positions = Resolve<::m3g::VertexArray>(reader);
    float bias[3];
    reader.F32Array(bias, 3);
    const float scale = reader.F32();
    buffer->SetPositions(positions, scale, bias);
    buffer->SetNormals(Resolve<::m3g::VertexArray>(reader));
    buffer->SetColors(Resolve<::m3g::VertexArray>(reader));
    const int64_t arrayCount = reader.I32();
    const bool withTangents = arrayCount < 0;
    const int64_t count = withTangents ? -arrayCount : arrayCount;
    if (!reader.Require(static_cast<uint64_t>(count), 20))
        return nullptr;
    for (int64_t unit = 0; unit < count; ++unit) {
        ::m3g::VertexArray* coordinates = Resolve<::m3g::VertexArray>(reader);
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
        if (targets > 0) {
            if (!reader.Require(static_cast<uint64_t>(targets), 4))
                return nullptr;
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
            for (int i = 0; i < levels; ++i)
                submesh->SetLOD(i, Resolve<::m3g::IndexBuffer>(reader));
        }
    }
    return submesh;
}

midp::ReferenceCountedPointer<::m3g::Image2D> Loader::ChooseImageReplacement()
{
    if (!m_ExternalImageName.empty()) {
        // A name beginning with "@" would name a path of the host's own file
        // system: file data never opens those.
        if (m_LoadExternals && m_ExternalImageName[0] != '@') {
            const CString path =
                m_ExternalImageName[0] == '/' ? m_ExternalImageName : Path::Join(m_BaseDirectory, m_ExternalImageName);
            Object3DVector objects = m_Cache.GetExternalTextureObjects(path);
            if (!objects.empty()) {
                if (::m3g::Image2D* image = ::m3g::m3g_cast<::m3g::Image2D>(objects[0].get()))
                    return image;
            }
        }
        return m_Cache.GetExternalImagePlaceholder();
    }
    if (m_UseExternalImagePlaceholder)
        return m_Cache.GetExternalImagePlaceholder();
    return nullptr;
}

Loader::ObjectRef Loader::ReadImage2D(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Image2D> image(new (std::nothrow) ::m3g::Image2D());
    if (!image)
        return nullptr;
    m_ExternalImageName.clear();
    ReadObject3D(reader, *image);
    if (reader.HasFailed())
        return nullptr;
    midp::ReferenceCountedPointer<::m3g::Image2D> replacement = ChooseImageReplacement();
    m_ExternalImageName.clear();

    const int format = reader.U8();
    const bool isMutable = reader.Bool();
    const uint32_t fileWidth = reader.U32();
    const uint32_t fileHeight = reader.U32();
    if (reader.HasFailed() || fileWidth > INT32_MAX || fileHeight > INT32_MAX)
        return nullptr;
    int width = static_cast<int>(fileWidth);
    int height = static_cast<int>(fileHeight);
    const bool compressed = ::m3g::Image2D::IsCompressedFormat(format);

    // Levels larger than the cache's limit are passed over in the data.
    uint64_t skip = 0;
    const int limit = m_Cache.m_MaxCompressedTextureSize;
    if (limit > 0 && compressed) {
        while (limit < width || limit < height) {
            skip += static_cast<uint64_t>(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
            width /= 2;
            height /= 2;
        }
    }

    if (replacement) {
        // The record's own pixels are passed over: the replacement is used.
        if (!isMutable) {
            reader.Skip(reader.U32());
            reader.Skip(reader.U32());
        }
    } else if (width < 1 || height < 1) {
        // The image reads a side of 0 as one pixel: such an image would read
        // pixels it was never given.
        return nullptr;
    } else if (isMutable) {
        // A mutable image carries no pixels, so its size is bounded here.
        if (width > static_cast<int>(kMaxMutableImageSide) || height > static_cast<int>(kMaxMutableImageSide))
            return nullptr;
        m_UnbackedBytes += ::m3g::Image2D::GetDataSizeForFormat(format, width, height);
        if (m_UnbackedBytes > kMaxUnbackedBytes)
            return nullptr;
        image->Set(format, width, height, !compressed);
    } else if (!ReadImagePixels(reader, *image, format, width, height, skip)) {
        return nullptr;
    }

    midp::ReferenceCountedPointer<::m3g::Image2D> result = replacement ? replacement : image;
    if (!result->GetPrismData())
        result->BuildPrismData();
    return result;
}

bool Loader::ReadImagePixels(RecordReader& reader, ::m3g::Image2D& image, int format, int width, int height,
                             uint64_t skip)
{
    const uint32_t paletteLength = reader.U32();
    const uint8_t* palette = reader.Bytes(paletteLength);
    uint32_t pixelLength = reader.U32();
    if (reader.HasFailed())
        return false;
    if (skip > 0) {
        if (skip > pixelLength || !reader.Skip(skip))
            return false;
        pixelLength -= static_cast<uint32_t>(skip);
    }
    const uint8_t* pixels = reader.Bytes(pixelLength);
    if (!pixels)
        return false;

    const int code = format & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    const bool compressed = ::m3g::Image2D::IsCompressedFormat(format);
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    if (pixelCount > uint64_t{INT32_MAX} / 4)
        return false;

    if (paletteLength > 0) {
        // One index per base-level pixel, naming a whole palette entry.
        const uint32_t channels = code == ::m3g::Image2D::RGB ? 3 : 4;
        const uint32_t entries = paletteLength / channels;
        if (entries < 1 || pixelLength < pixelCount)
            return false;
        for (uint64_t i = 0; i < pixelCount; ++i) {
            if (pixels[i] >= entries)
                return false;
        }
        image.Set(format, width, height, !compressed);
        midp::array<signed char> paletteBytes(static_cast<int32_t>(paletteLength));
        std::memcpy(paletteBytes.Data(), palette, paletteLength);
        image.Commit(paletteBytes, reinterpret_cast<const signed char*>(pixels));
        return true;
    }

    // 5-6-5 images are packed from 3-byte RGB pixels.
    const uint64_t baseBytes = code == ::m3g::Image2D::RGB565
                                   ? pixelCount * 3
                                   : static_cast<uint64_t>(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
    if (pixelLength < baseBytes)
        return false;

    const int maximum = s_MaxUncompressedTextureSize;
    const bool halve = s_HalveUncompressedTextureSize;
    if (!compressed && CanDownsample(format) && width >= 2 && height >= 2 &&
        ((maximum > 0 && (width > maximum || height > maximum)) || (maximum <= 0 && halve))) {
        LevelBlock block;
        const unsigned char* source = pixels;
        do {
            width /= 2;
            height /= 2;
            signed char* smaller =
                ::m3g::Image2D::AllocateLevel(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
            if (!smaller)
                return false;
            DownsampleFromDoubleSize(reinterpret_cast<unsigned char*>(smaller), source, width, height, format);
            block.Reset(smaller);
            source = reinterpret_cast<const unsigned char*>(smaller);
            // A side of 1 cannot be halved again: the filter reads two rows
            // and two columns for every pixel it writes.
        } while (maximum > 0 && (width > maximum || height > maximum) && width >= 2 && height >= 2);
        image.Set(format, width, height, true);
        image.Commit(source, true);
        // The image takes the block over as its base level.
        if (image.GetMipMapData(0) == block.m_Data)
            block.m_Data = nullptr;
        return true;
    }

    image.Set(format, width, height, false);
    // The level chains of the compressed formats: every level the image
    // holds must be in the data.
    const bool atc = code == ::m3g::Image2D::ATC_RGB || code == ::m3g::Image2D::ATC_RGBA_EXPLICIT_ALPHA;
    if (atc || compressed) {
        uint64_t needed = 0;
        for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
            needed += (atc ? kATCLevelHeaderBytes : 0) + static_cast<uint64_t>(image.GetMipMapDataSize(level));
        if (pixelLength < needed)
            return false;
    }
    image.Commit(pixels, false);
    return true;
}

void Loader::DropUnreachableAnimationTargets()
{
    // Targets hold no count on their objects: one that the owning node does
    // not hold, directly or through what it holds, could be freed under it.
    std::unordered_set<const Object3D*> reachable;
    vnstl::vector<const Object3D*> pending;
    midp::array<Object3D*> references;
    for (const FileObject& entry : m_Objects) {
        ::m3g::Node* node = ::m3g::m3g_cast<::m3g::Node>(entry.m_Object.get());
        ::m3g::AnimationGroup* group = node ? node->GetAnimationGroup() : nullptr;
        if (!group || group->GetTargetCount() == 0)
            continue;
        reachable.clear();
        pending.assign(1, node);
        reachable.insert(node);
        while (!pending.empty()) {
            const Object3D* object = pending.back();
            pending.pop_back();
            midp::array<Object3D*> none;
            const int count = object->GetReferences(none);
            if (count <= 0)
                continue;
            if (references.Length() < count)
                references = midp::array<Object3D*>(count);
            object->GetReferences(references);
            for (int i = 0; i < count; ++i) {
                const Object3D* next = references[i];
                if (next && reachable.insert(next).second)
                    pending.push_back(next);
            }
        }
        for (int k = 0; k < group->GetTargetCount();) {
            const Object3D* target = group->GetTarget(k).m_Object;
            if (target && !reachable.count(target)) {
                LogLoaderWarning("dropped the animation targets of an object outside the animated node");
                group->RemoveTarget(target);
            } else
                ++k;
        }
    }
}

} // namespace m3g
} // namespace qf
