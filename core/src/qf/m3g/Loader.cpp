// The scene file reader: size prefix, gzip wrapper, identifier, sections and
// object records, each record checked against its own length before anything
// it names is allocated or used. The records themselves are read in
// LoaderRecords.cpp, LoaderGeometry.cpp and LoaderImages.cpp.
#include "qf/m3g/Loader.h"

#include "qf/BufferedInputStream.h"
#include "qf/GZipInputStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/IFileSystem.h"
#include "qf/Path.h"
#include "qf/UnloadableFileReport.h"
#include "qf/VFS.h"
#include "qf/m3g/LoaderLog.h"
#include "qf/m3g/RecordReader.h"

#include <algorithm>
#include <cstring>

namespace qf {
namespace m3g {

log::LogBuffer trace("m3g::Loader", nullptr, true, false);
log::LogBuffer warning("m3g::Loader", nullptr, true, false);
log::LogBuffer error("m3g::Loader", nullptr, true, false);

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

// Why a file gave nothing, or less than it holds, as the log names it.
constexpr const char* kFaultEmpty = "the file is empty";
constexpr const char* kFaultNotASceneFile = "not a scene file";
constexpr const char* kFaultCut = "damaged or cut short";
constexpr const char* kFaultCompressed = "its compressed data are damaged or cut short";
constexpr const char* kFaultTooLarge = "too large to read";
constexpr const char* kFaultTooDeep = "its nodes nest too deep";
constexpr const char* kFaultNoObject = "it holds no object";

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
// The most one read of the rest of a stream asks for.
constexpr size_t kMaxPiece = size_t{64} << 20;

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
      m_ContentSize(0),
      m_ContentCapacity(0),
      m_UnbackedBytes(0),
      m_RecordDepth(0),
      m_Refused(false),
      m_LoadFault(nullptr)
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
    m_LoadFault = nullptr;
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
                roots = LoadContent(m_ContentBuffer.get(), m_ContentSize, false, baseDirectory);
        } else {
            roots = LoadContent(data + offset, size - offset, true, baseDirectory);
        }
    } else {
        m_MemoryMap = nullptr;
        std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(path);
        if (!stream) {
            // A missing file is the caller's to judge; one that is there and
            // cannot be read is damaged content.
            IFileSystem::FileInfo info;
            if (vfs->GetFileInfo(path, info) && !info.m_IsDirectory)
                ReportUnloadableFile(warning, "scene file", *vfs, path, "the file cannot be opened for reading");
            return Object3DVector();
        }
        roots = Load(std::make_unique<BufferedInputStream>(std::move(stream), kBufferSize), baseDirectory,
                     loadExternals);
    }
    // Whoever asked goes on with what came out (often nothing), so this line
    // is the only sign of a broken file: it is written once per file.
    if (m_LoadFault)
        ReportUnloadableFile(warning, "scene file", *vfs, path, m_LoadFault);
    for (const midp::ReferenceCountedPointer<Object3D>& root : roots) {
        if (root && root->GetName().empty())
            root->SetName(path);
    }
    return roots;
}

Object3DVector Loader::Load(std::unique_ptr<IInputStream> stream, const CString& baseDirectory, bool loadExternals)
{
    m_LoadExternals = loadExternals;
    m_LoadFault = nullptr;
    if (!stream)
        return Object3DVector();
    uint8_t head[2] = {0, 0};
    int got = stream->Read(head, 2);
    uint32_t sizeHint = 0;
    if (got == 2 && head[0] == 0x1F && head[1] == 0x8C) {
        uint8_t prefix[4];
        if (stream->Read(prefix, 4) != 4) {
            m_LoadFault = kFaultCut;
            return Object3DVector();
        }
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
        return LoadContent(m_ContentBuffer.get(), m_ContentSize, false, baseDirectory);
    }
    m_ContentSize = 0;
    if (!ReserveContent(kBufferSize)) {
        m_LoadFault = kFaultTooLarge;
        return Object3DVector();
    }
    std::memcpy(m_ContentBuffer.get(), head, static_cast<size_t>(got));
    m_ContentSize = static_cast<size_t>(got);
    if (!ReadRest(*stream)) {
        ReleaseContent();
        m_LoadFault = kFaultTooLarge;
        return Object3DVector();
    }
    return LoadContent(m_ContentBuffer.get(), m_ContentSize, false, baseDirectory);
}

bool Loader::Inflate(IInputStream& source, int64_t compressedLength, uint32_t sizeHint)
{
    m_ContentSize = 0;
    uint64_t reserve = std::min<uint64_t>(sizeHint, kMaxReserve);
    reserve = compressedLength > 0 ? std::min(reserve, kMaxReserveRatio * static_cast<uint64_t>(compressedLength)) : 0;
    if (reserve > 0 && !ReserveContent(static_cast<size_t>(reserve))) {
        m_LoadFault = kFaultTooLarge;
        return false;
    }
    GZipInputStream inflater(source, kInflateInputBufferSize);
    const bool complete = ReadRest(inflater);
    if (!complete || inflater.HadError()) {
        ReleaseContent();
        m_LoadFault = complete ? kFaultCompressed : kFaultTooLarge;
        return false;
    }
    return true;
}

bool Loader::ReadRest(IInputStream& stream)
{
    // Large pieces: inflating into the caller's memory a few kilobytes at a
    // time costs more than the records take to read. A reserved buffer is
    // filled in one piece; beyond it the buffer doubles, up to a bound.
    for (;;) {
        const size_t used = m_ContentSize;
        if (used > kMaxContent)
            return false;
        if (m_ContentCapacity - used < kBufferSize) {
            // The buffer is (nearly) full, often exactly so when the size
            // prefix was right: a small read finds whether the stream has
            // ended before the buffer is grown and copied.
            uint8_t probe[kBufferSize];
            const int received = stream.Read(probe, kBufferSize);
            if (received <= 0)
                return true;
            const size_t piece = std::min(std::max<size_t>(used, kBufferSize), kMaxPiece);
            if (!ReserveContent(used + static_cast<size_t>(received) + piece))
                return false;
            std::memcpy(m_ContentBuffer.get() + used, probe, static_cast<size_t>(received));
            m_ContentSize = used + static_cast<size_t>(received);
            continue;
        }
        const size_t piece = std::min(m_ContentCapacity - used, kMaxPiece);
        const int received = stream.Read(m_ContentBuffer.get() + used, static_cast<int>(piece));
        if (received <= 0)
            return true;
        m_ContentSize = used + static_cast<size_t>(received);
    }
}

bool Loader::ReserveContent(size_t capacity)
{
    if (capacity <= m_ContentCapacity)
        return true;
    // Not value-initialised: only the bytes the stream writes are ever read.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown)
        return false;
    if (m_ContentSize > 0)
        std::memcpy(grown.get(), m_ContentBuffer.get(), m_ContentSize);
    m_ContentBuffer = std::move(grown);
    m_ContentCapacity = capacity;
    return true;
}

void Loader::ReleaseContent()
{
    m_ContentBuffer.reset();
    m_ContentSize = 0;
    m_ContentCapacity = 0;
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
    if (size < kIdentifierSize) {
        m_LoadFault = size == 0 ? kFaultEmpty : kFaultNotASceneFile;
        return roots;
    }
    for (int i = 0; i < 4; ++i) {
        if (std::memcmp(data, kIdentifiers[i], kIdentifierSize) == 0)
            m_Version = kIdentifierVersions[i];
    }
    if (m_Version == 0) {
        m_LoadFault = kFaultNotASceneFile;
        return roots;
    }

    m_Objects.reserve(30);
    m_Objects.push_back(FileObject{false, nullptr});
    m_NodeDepths.push_back(0);
    RecordReader content(data, size);
    content.Skip(kIdentifierSize);
    // A whole file ends with its last section; a section that does not read
    // leaves the rest unread, and what came before it is kept.
    while (content.GetRemaining() > 0) {
        if (!LoadSection(content)) {
            m_LoadFault = kFaultCut;
            break;
        }
    }
    if (m_Refused) {
        m_LoadFault = kFaultTooDeep;
    } else {
        DropUnreachableAnimationTargets();
        for (const FileObject& entry : m_Objects) {
            if (entry.m_Root && entry.m_Object)
                roots.push_back(entry.m_Object);
        }
        if (roots.empty() && !m_LoadFault)
            m_LoadFault = kFaultNoObject;
    }
    ReleaseTable();
    m_Content = nullptr;
    ReleaseContent();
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

} // namespace m3g
} // namespace qf
