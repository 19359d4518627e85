// Reading and writing database images: "SBIN" sections with their
// checksums, the "ZBIN" gzip wrapper, and saving to a path without ever
// leaving the previous file half-overwritten.
#include "qf/serialization/Database.h"

#include "qf/GZipInputStream.h"
#include "qf/GZipOutputStream.h"
#include "qf/IFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/LogBuffer.h"
#include "qf/Memory.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/ReplaceFile.h"
#include "qf/UnloadableFileReport.h"
#include "qf/VFS.h"
#include "qf/serialization/Checksum.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/ImageValidator.h"
#include "qf/serialization/OwnerMemoryMap.h"
#include "qf/serialization/SectionChecksummer.h"
#include "qf/serialization/SerializationLog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace qf::serialization {

using binary::FileIdentifier;
using internal::AlignUp;
using internal::LoadValue;

namespace {

constexpr uint32_t kSectionHeaderSize = 12;
// A decompressed image holds at most the 8-byte file header and object data
// of 512 MiB; anything larger cannot be a valid image.
constexpr uint64_t kMaxInflatedSize = 8 + (uint64_t(1) << 29);
constexpr int kGZipBufferSize = 4096;
// Deflate cannot expand data by more than this factor.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint8_t kZeros[8] = {};
// Images from this size on verify their largest section on a second thread.
constexpr uint64_t kParallelVerifySize = 1u << 20;
// How much a followed read or inflation produces between two hand-overs.
constexpr uint64_t kFollowedPiece = 256 * 1024;
// Keeps the page touching of a mapped image from being optimised away.
volatile uint32_t g_TouchSink;
// Why an image whose sections all lie within the file is refused.
constexpr const char* kChecksumFault = "damaged: a section's checksum does not match its bytes";
constexpr const char* kStructureFault = "damaged: its tables point outside themselves";

// A schema that names something never declared would give an image that no
// loader accepts: it is refused before anything is written, with the reason.
bool DeclarationsComplete(const Database& database)
{
    CString reason;
    if (database.CheckDeclarations(reason))
        return true;
    internal::ErrorLog().GetStream() << "object database not saved: " << reason.c_str() << "\n";
    return false;
}

struct Span {
    const void* m_Bytes;
    uint64_t m_Size;
};

// Streams take int counts: long runs go in pieces.
bool WriteAll(IOutputStream& stream, const void* bytes, uint64_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const int piece = int(std::min<uint64_t>(size, 1u << 30));
        if (stream.Write(p, piece) != piece)
            return false;
        p += piece;
        size -= uint64_t(piece);
    }
    return true;
}

bool WriteU32(IOutputStream& stream, uint32_t value)
{
    return stream.Write(&value, 4) == 4;
}

// Identifier, length, checksum, the data runs and the zero padding. The
// padding is checked too: without it a last section is cut short.
bool WriteSection(IOutputStream& stream, FileIdentifier identifier, const Span* spans, size_t count)
{
    uint64_t length = 0;
    binary::Checksum checksum;
    for (size_t i = 0; i < count; ++i) {
        length += spans[i].m_Size;
        checksum.Add(spans[i].m_Bytes, ptrdiff_t(spans[i].m_Size));
    }
    if (length > UINT32_MAX)
        return false;
    bool written = WriteU32(stream, identifier.GetValue()) && WriteU32(stream, uint32_t(length)) &&
                   WriteU32(stream, checksum.Get());
    for (size_t i = 0; i < count && written; ++i)
        written = WriteAll(stream, spans[i].m_Bytes, spans[i].m_Size);
    if (written && length % 4)
        written = WriteAll(stream, kZeros, 4 - length % 4);
    return written;
}

// A record table: its loaded part in place, its appended records gathered.
template <class Table>
bool WriteTable(IOutputStream& stream, FileIdentifier identifier, const Table& table)
{
    using Record = std::remove_reference_t<decltype(table[0])>;
    vnstl::vector<std::remove_const_t<Record>> appended(table.GetAppended().begin(), table.GetAppended().end());
    const Span spans[2] = {{table.GetLoaded(), uint64_t(table.GetLoadedCount()) * sizeof(Record)},
                           {appended.data(), uint64_t(appended.size()) * sizeof(Record)}};
    return WriteSection(stream, identifier, spans, 2);
}

// Reads the rest of a stream into a new owned block; null when memory is
// short or the stream holds more than an image can. A large image's section
// checksums are computed by `follower` as the bytes arrive, for as long as
// the block need not move.
Ref<MemoryMap> ReadWholeStream(IInputStream& stream, internal::SectionChecksummer& follower)
{
    uint64_t capacity = 64 * 1024;
    const int size = stream.GetSize();
    const int position = stream.GetPosition();
    if (size >= 0 && position >= 0 && size >= position)
        capacity = uint64_t(size - position) + 1;
    uint8_t* block = static_cast<uint8_t*>(Alloc(size_t(capacity), "Database", "serialization", __FILE__, __LINE__));
    if (!block)
        return nullptr;
    // Only an uncompressed image is followed: a compressed one is followed
    // as it inflates.
    bool mayFollow = capacity > kParallelVerifySize;
    uint64_t used = 0;
    for (;;) {
        if (used == capacity) {
            // The block moves: the follower cannot go on.
            follower.Abandon();
            mayFollow = false;
            capacity = std::min<uint64_t>(capacity * 2, uint64_t(INT32_MAX) + 1);
            uint8_t* grown = used == capacity ? nullptr : static_cast<uint8_t*>(Realloc(block, size_t(capacity)));
            if (!grown) {
                Dealloc(block);
                return nullptr;
            }
            block = grown;
        }
        const uint64_t piece = mayFollow ? kFollowedPiece : uint64_t(INT32_MAX);
        const int read = stream.Read(block + used, int(std::min(capacity - used, piece)));
        if (read <= 0)
            break;
        used += uint64_t(read);
        if (mayFollow && !follower.IsFollowing() && used >= 4) {
            mayFollow = FileIdentifier(LoadValue<uint32_t>(block)) == FileIdentifier::File && follower.Start(block);
        }
        if (follower.IsFollowing())
            follower.Publish(used);
    }
    follower.Finish();
    if (used == 0) {
        follower.Abandon();
        Dealloc(block);
        return Ref<MemoryMap>(new OwnerMemoryMap());
    }
    return Ref<MemoryMap>(new OwnerMemoryMap(block, int32_t(used)));
}

// Inflates the gzip member that follows "ZBIN" into a new owned image; null
// when the member is damaged, cut short or inflates beyond an image's size.
// A large image's section checksums are computed by `follower` as the bytes
// arrive, for as long as the block need not move.
Ref<MemoryMap> Inflate(const uint8_t* member, uint32_t length, internal::SectionChecksummer& follower)
{
    MemoryInputStream source(member, length);
    GZipInputStream gzip(source, kGZipBufferSize);
    // The trailer's length is a hint for the first block, bounded by what
    // the compressed size can justify.
    uint64_t capacity = 64 * 1024;
    if (length >= 4)
        capacity = std::max<uint64_t>(capacity, LoadValue<uint32_t>(member + length - 4) + uint64_t(1));
    capacity = std::min({capacity, uint64_t(length) * kMaxDeflateRatio + 1024, kMaxInflatedSize + 1});
    uint8_t* block = static_cast<uint8_t*>(Alloc(size_t(capacity), "Database", "serialization", __FILE__, __LINE__));
    if (!block)
        return nullptr;
    if (capacity > kParallelVerifySize)
        follower.Start(block);
    uint64_t used = 0;
    bool ended = false;
    for (;;) {
        if (used == capacity) {
            if (capacity > kMaxInflatedSize)
                break;
            // The block moves: the follower cannot go on.
            follower.Abandon();
            capacity = std::min(capacity * 2, kMaxInflatedSize + 1);
            uint8_t* grown = static_cast<uint8_t*>(Realloc(block, size_t(capacity)));
            if (!grown)
                break;
            block = grown;
        }
        const uint64_t piece = follower.IsFollowing() ? kFollowedPiece : uint64_t(INT32_MAX);
        const int read = gzip.Read(block + used, int(std::min(capacity - used, piece)));
        if (read <= 0) {
            ended = true;
            break;
        }
        used += uint64_t(read);
        if (follower.IsFollowing())
            follower.Publish(used);
    }
    follower.Finish();
    if (!ended || used > kMaxInflatedSize || used == 0 || gzip.HadError()) {
        follower.Abandon();
        Dealloc(block);
        return nullptr;
    }
    // A followed block must not move until the follower is done with it.
    if (used < capacity && !follower.IsFollowing()) {
        if (uint8_t* shrunk = static_cast<uint8_t*>(Realloc(block, size_t(used))))
            block = shrunk;
    }
    return Ref<MemoryMap>(new OwnerMemoryMap(block, int32_t(used)));
}

// Joins a checksum thread on every way out, a thrown allocation failure
// included.
struct WorkerJoiner {
    std::optional<std::thread>& m_Worker;
    ~WorkerJoiner()
    {
        if (m_Worker && m_Worker->joinable())
            m_Worker->join();
    }
};

} // namespace

// ---- Loading ---------------------------------------------------------------------

Database::Database(const CString& path, LoadOptions options)
    : m_Valid(false), m_Version(binary::kFormatVersion), m_Indexing(true), m_IndexedCount(0),
      m_BulkBytes(nullptr), m_BulkBytesLength(0)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    bool opened = false;
    if (!(options & kLoadCopy)) {
        Ref<MemoryMap> map = vfs->OpenMemoryMap(path);
        if (map && map->GetAddress() && map->GetLength() > 0) {
            internal::SectionChecksummer follower;
            LoadImage(map, options, follower);
            opened = true;
        }
    }
    if (!opened) {
        if (std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(path)) {
            Load(*stream, options);
            opened = true;
        }
    }
    if (!opened) {
        IFileSystem::FileInfo info;
        if (!vfs->GetFileInfo(path, info) || info.m_IsDirectory)
            return;
        m_LoadFault = "the file cannot be opened for reading";
    }
    // A file that is there but does not load leaves its owner with empty
    // data and nothing else to show for it: the file and the fault are
    // named, once, however many owners open the same file.
    if (!m_Valid && m_LoadFault)
        ReportUnloadableFile(internal::ErrorLog(), "object database", *vfs, path, m_LoadFault);
}

Database::Database(IInputStream& stream, LoadOptions options)
    : m_Valid(false), m_Version(binary::kFormatVersion), m_Indexing(true), m_IndexedCount(0),
      m_BulkBytes(nullptr), m_BulkBytesLength(0)
{
    Load(stream, options);
}

bool Database::Load(IInputStream& stream, LoadOptions options)
{
    // Declared before the image, so that it has stopped reading the image
    // before the image can go away.
    internal::SectionChecksummer follower;
    Ref<MemoryMap> image = ReadWholeStream(stream, follower);
    if (!image) {
        Reset();
        m_LoadFault = "too large to hold in memory";
        return false;
    }
    return LoadImage(image, options, follower);
}

bool Database::LoadWhileChecking(IInputStream& stream, const std::function<void(Database&)>& use)
{
    internal::SectionChecksummer follower;
    Ref<MemoryMap> image = ReadWholeStream(stream, follower);
    if (!image) {
        Reset();
        m_LoadFault = "too large to hold in memory";
        return false;
    }
    return LoadImage(image, 0, follower, &use);
}

bool Database::LoadImage(const Ref<MemoryMap>& image, LoadOptions options, internal::SectionChecksummer& follower,
                         const std::function<void(Database&)>* use)
{
    Reset();
    m_LoadFault = nullptr;
    m_Image = image;
    // Records are used in place: their image must be aligned for them.
    if (m_Image->GetAddress() && reinterpret_cast<uintptr_t>(m_Image->GetAddress()) % 4 != 0) {
        follower.Abandon();
        m_Image = OwnerMemoryMap::Copy(m_Image->GetAddress(), m_Image->GetLength());
        if (!m_Image)
            m_LoadFault = "too large to hold in memory";
    }
    if (m_Image && m_Image->GetLength() >= 4 &&
        FileIdentifier(LoadValue<uint32_t>(m_Image->GetAddress())) == FileIdentifier::CompressedFile) {
        // The follower read the compressed bytes; it follows the inflation instead.
        follower.Abandon();
        m_Image = Inflate(m_Image->GetAddress() + 4, uint32_t(m_Image->GetLength() - 4), follower);
        if (!m_Image)
            m_LoadFault = "its compressed image is damaged, cut short or too large";
    }
    vnstl::vector<SectionData> sections;
    // An image the follower checksummed as it arrived has nothing left to
    // overlap: it is verified first and used after.
    const bool useWhileChecking = use && !follower.IsFollowing();
    if (!m_Image || m_Image->GetLength() < 0 ||
        !LoadUncompressed(m_Image->GetAddress(), uint32_t(m_Image->GetLength()), sections) ||
        !(useWhileChecking ? VerifyWhileUsing(sections, *use) : VerifyImage(sections, follower))) {
        follower.Abandon();
        Reset();
        if (!m_LoadFault)
            m_LoadFault = "not a database image";
        return false;
    }
    m_Valid = true;
    if (options & kLoadCopy)
        InternalCompact(true);
    if (use && !useWhileChecking)
        (*use)(*this);
    return true;
}

bool Database::VerifyImage(const vnstl::vector<SectionData>& sections, internal::SectionChecksummer& follower)
{
    const uint8_t* image = m_Image->GetAddress();
    if (follower.IsFollowing()) {
        // The follower goes on up to the largest section; the sections after
        // it and the structure are checked here meanwhile.
        size_t largest = 0;
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].m_Length > sections[largest].m_Length)
                largest = i;
        const uint64_t limit =
            follower.Limit(sections.empty() ? 0 : uint64_t(sections[largest].m_Bytes - image) + 1);
        if (!internal::ImageValidator(*this).Validate())
            return m_LoadFault = kStructureFault, false;
        bool valid = true;
        for (const SectionData& section : sections)
            if (valid && uint64_t(section.m_Bytes - image) >= limit)
                valid = binary::Checksum::Of(section.m_Bytes, section.m_Length) == section.m_Checksum;
        for (const SectionData& section : sections) {
            if (!valid || uint64_t(section.m_Bytes - image) >= limit)
                continue;
            uint32_t computed = 0;
            if (!follower.Find(uint64_t(section.m_Bytes - image), section.m_Length, computed))
                computed = binary::Checksum::Of(section.m_Bytes, section.m_Length);
            valid = computed == section.m_Checksum;
        }
        if (!valid)
            m_LoadFault = kChecksumFault;
        return valid;
    }

    // The checksums are not a guard: the structure is checked as well, and
    // the check is safe on any bytes. In a large image the largest section's
    // checksum, a long serial computation, runs beside the rest.
    size_t largest = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        total += sections[i].m_Length;
        if (sections[i].m_Length > sections[largest].m_Length)
            largest = i;
    }
    auto matches = [](const SectionData& section) {
        return binary::Checksum::Of(section.m_Bytes, section.m_Length) == section.m_Checksum;
    };
    std::optional<std::thread> worker;
    const WorkerJoiner joiner{worker};
    bool largestMatches = true;
    if (total >= kParallelVerifySize) {
        try {
            worker.emplace([&] { largestMatches = matches(sections[largest]); });
        } catch (...) {
            // Without a thread the same work runs here.
        }
    }
    // A mapped image's pages arrive on first touch: touching the largest
    // section's pages here keeps those waits out of the serial checksum.
    if (worker && m_Image->IsMapped()) {
        uint32_t touched = 0;
        const SectionData& section = sections[largest];
        for (uint32_t at = 0; at < section.m_Length; at += 4096)
            touched += section.m_Bytes[at];
        g_TouchSink = touched;
    }
    bool valid = true;
    for (size_t i = 0; i < sections.size() && valid; ++i)
        if (i != largest || !worker)
            valid = matches(sections[i]);
    const bool structureHolds = valid && internal::ImageValidator(*this).Validate();
    if (worker)
        worker->join();
    if (!valid || !largestMatches)
        m_LoadFault = kChecksumFault;
    else if (!structureHolds)
        m_LoadFault = kStructureFault;
    return valid && largestMatches && structureHolds;
}

bool Database::VerifyWhileUsing(const vnstl::vector<SectionData>& sections, const std::function<void(Database&)>& use)
{
    // The thread reads the sections' bytes and nothing else of the database;
    // `use` reads them too and writes none.
    bool matches = true;
    const auto checkAll = [&sections, &matches] {
        for (const SectionData& section : sections)
            if (matches)
                matches = binary::Checksum::Of(section.m_Bytes, section.m_Length) == section.m_Checksum;
    };
    std::optional<std::thread> worker;
    const WorkerJoiner joiner{worker};
    try {
        worker.emplace(checkAll);
    } catch (...) {
        // Without a thread the checksums come first, as VerifyImage has them.
    }
    if (!worker) {
        checkAll();
        if (!matches)
            return m_LoadFault = kChecksumFault, false;
    }
    const bool structureHolds = internal::ImageValidator(*this).Validate();
    if (structureHolds) {
        // Handles read only a valid database.
        m_Valid = true;
        try {
            use(*this);
        } catch (...) {
            // Not known to match its checksums: not valid.
            m_Valid = false;
            throw;
        }
    }
    if (worker)
        worker->join();
    if (!matches)
        m_LoadFault = kChecksumFault;
    else if (!structureHolds)
        m_LoadFault = kStructureFault;
    return matches && structureHolds;
}

bool Database::LoadUncompressed(const uint8_t* image, uint32_t length, vnstl::vector<SectionData>& sections)
{
    if (length == 0)
        return m_LoadFault = "the file is empty", false;
    if (length < 4 || FileIdentifier(LoadValue<uint32_t>(image)) != FileIdentifier::File)
        return m_LoadFault = "not a database image (it does not start with SBIN or ZBIN)", false;
    if (length < 8)
        return m_LoadFault = "cut short inside its file header", false;
    m_Version = LoadValue<uint32_t>(image + 4);
    uint32_t position = 8;
    while (position < length)
        if (!ReadSection(image, length, position, sections))
            return m_LoadFault = "cut short: a section runs past the end of the file", false;
    if (m_ObjectHeaders.GetCount() == 0 || m_ObjectHeaders[0].GetKind() != binary::OBJECT_UNSTRUCTURED)
        return m_LoadFault = "it holds no root object", false;
    return true;
}

bool Database::ReadSection(const uint8_t* image, uint32_t length, uint32_t& position,
                           vnstl::vector<SectionData>& sections)
{
    if (uint64_t(position) + kSectionHeaderSize > length)
        return false;
    const FileIdentifier identifier(LoadValue<uint32_t>(image + position));
    const uint32_t size = LoadValue<uint32_t>(image + position + 4);
    const uint32_t stored = LoadValue<uint32_t>(image + position + 8);
    const uint32_t start = position + kSectionHeaderSize;
    if (size > length - start)
        return false;
    // The image is ours (owned or a private mapping): loaded records are
    // changed in place.
    uint8_t* data = const_cast<uint8_t*>(image + start);
    sections.push_back(SectionData{data, size, stored});
    if (identifier == FileIdentifier::SectionStructDefinitions)
        m_Structs.SetLoaded(reinterpret_cast<binary::StructDefinition*>(data), size / sizeof(binary::StructDefinition));
    else if (identifier == FileIdentifier::SectionFieldDefinitions)
        m_Fields.SetLoaded(reinterpret_cast<binary::FieldDefinition*>(data), size / sizeof(binary::FieldDefinition));
    else if (identifier == FileIdentifier::SectionEnumDefinitions)
        m_Enums.SetLoaded(reinterpret_cast<binary::EnumDefinition*>(data), size / sizeof(binary::EnumDefinition));
    else if (identifier == FileIdentifier::SectionObjectHeaderDefinitions)
        m_ObjectHeaders.SetLoaded(reinterpret_cast<binary::ObjectHeaderDefinition*>(data),
                                  size / sizeof(binary::ObjectHeaderDefinition));
    else if (identifier == FileIdentifier::SectionObjectData)
        m_ObjectData.SetLoaded(data, size);
    else if (identifier == FileIdentifier::SectionCharacterHeader)
        m_StringHeaders.SetLoaded(reinterpret_cast<binary::CharacterHeader*>(data), size / sizeof(binary::CharacterHeader));
    else if (identifier == FileIdentifier::SectionCharacterData)
        m_StringData.SetLoaded(data, size);
    else if (identifier == FileIdentifier::SectionBulkItemDefinitions) {
        m_BulkItems.SetLoaded(reinterpret_cast<binary::BulkItemDefinition*>(data),
                              size / sizeof(binary::BulkItemDefinition));
        m_BulkBuffers.clear();
    } else if (identifier == FileIdentifier::SectionBarge) {
        m_BulkBytes = data;
        m_BulkBytesLength = size;
    }
    // Sections of other identifiers ("STRS", "SYMB", unknown) are skipped.
    // A skip past the end stops at the end: the last padding may be missing.
    position = uint32_t(std::min<uint64_t>(uint64_t(start) + AlignUp(size, 4), length));
    return true;
}

// ---- Saving ----------------------------------------------------------------------

bool Database::Save(IOutputStream& stream, const Options& options)
{
    // An invalid database holds no image: writing one would put an image
    // without a root where the caller may keep its data.
    if (!m_Valid || !DeclarationsComplete(*this))
        return false;
    if (!options.compressed)
        return SaveUncompressed(stream);
    MemoryBuffer buffer;
    MemoryBufferStream image(buffer);
    if (!SaveUncompressed(image) || image.HadError())
        return false;
    if (stream.Write("ZBIN", 4) != 4)
        return false;
    GZipOutputStream gzip(stream, kGZipBufferSize);
    const uint8_t* bytes = buffer.GetData();
    uint64_t left = buffer.GetSize();
    while (left > 0) {
        const int piece = int(std::min<uint64_t>(left, 1u << 30));
        gzip.Write(bytes, piece);
        bytes += piece;
        left -= uint64_t(piece);
    }
    // The member is whole only once its trailer has reached the stream.
    gzip.Flush();
    return !gzip.HadError();
}

bool Database::SaveUncompressed(IOutputStream& stream)
{
    bool written = WriteU32(stream, FileIdentifier::File.GetValue()) && WriteU32(stream, m_Version);
    // The appended object bytes are padded to a multiple of 8; the padding
    // stays in the database.
    while (m_ObjectData.GetAppendedCount() % 8)
        m_ObjectData.Append(0);

    written = written && WriteTable(stream, FileIdentifier::SectionStructDefinitions, m_Structs);
    written = written && WriteTable(stream, FileIdentifier::SectionFieldDefinitions, m_Fields);
    written = written && WriteTable(stream, FileIdentifier::SectionEnumDefinitions, m_Enums);
    written = written && WriteTable(stream, FileIdentifier::SectionObjectHeaderDefinitions, m_ObjectHeaders);
    if (written) {
        const Span spans[2] = {{m_ObjectData.GetLoaded(), m_ObjectData.GetLoadedCount()},
                               {m_ObjectData.GetAppended().data(), m_ObjectData.GetAppendedCount()}};
        written = WriteSection(stream, FileIdentifier::SectionObjectData, spans, 2);
    }
    written = written && WriteTable(stream, FileIdentifier::SectionCharacterHeader, m_StringHeaders);
    if (written) {
        vnstl::vector<Span> spans;
        spans.push_back(Span{m_StringData.GetLoaded(), m_StringData.GetLoadedCount()});
        m_StringData.ForEachAppended([&](const uint8_t* bytes, uint32_t count) { spans.push_back(Span{bytes, count}); });
        written = WriteSection(stream, FileIdentifier::SectionCharacterData, spans.data(), spans.size());
    }
    if (written && m_BulkItems.GetCount() > 0)
        written = WriteBulkItems(stream);
    return written;
}

bool Database::WriteBulkItems(IOutputStream& stream)
{
    // Each item's current bytes, placed one after another at multiples of 4.
    const uint32_t count = m_BulkItems.GetCount();
    vnstl::vector<Span> items(count);
    vnstl::vector<binary::BulkItemDefinition> entries(count);
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        BulkItemBytes(i, items[i].m_Bytes, items[i].m_Size);
        if (total > uint64_t(INT32_MAX) || items[i].m_Size > uint64_t(INT32_MAX))
            return false;
        entries[i] = binary::BulkItemDefinition{int32_t(total), int32_t(items[i].m_Size)};
        total += AlignUp(items[i].m_Size, 4);
    }
    if (total > UINT32_MAX)
        return false;
    const Span table{entries.data(), uint64_t(count) * sizeof(binary::BulkItemDefinition)};
    if (!WriteSection(stream, FileIdentifier::SectionBulkItemDefinitions, &table, 1))
        return false;

    binary::Checksum checksum;
    for (const Span& item : items) {
        checksum.Add(item.m_Bytes, ptrdiff_t(item.m_Size));
        checksum.Add(kZeros, ptrdiff_t(AlignUp(item.m_Size, 4) - item.m_Size));
    }
    bool written = WriteU32(stream, FileIdentifier::SectionBarge.GetValue()) && WriteU32(stream, uint32_t(total)) &&
                   WriteU32(stream, checksum.Get());
    for (const Span& item : items) {
        written = written && WriteAll(stream, item.m_Bytes, item.m_Size);
        if (written && item.m_Size % 4)
            written = WriteAll(stream, kZeros, 4 - item.m_Size % 4);
    }
    return written;
}

void Database::BulkItemBytes(uint32_t index, const void*& bytes, uint64_t& size) const
{
    bytes = nullptr;
    size = 0;
    if (index >= m_BulkItems.GetLoadedCount()) {
        const MemoryBuffer& buffer = m_BulkBuffers[index - m_BulkItems.GetLoadedCount()];
        bytes = buffer.GetData();
        size = buffer.GetSize();
        return;
    }
    const binary::BulkItemDefinition& definition = m_BulkItems[index];
    if (m_BulkBytes && definition.m_Offset >= 0 && definition.m_Size > 0 &&
        uint64_t(definition.m_Offset) + uint32_t(definition.m_Size) <= m_BulkBytesLength) {
        bytes = m_BulkBytes + definition.m_Offset;
        size = uint32_t(definition.m_Size);
    }
}

bool Database::Save(const CString& path, const Options& options)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs || !m_Valid || !DeclarationsComplete(*this))
        return false;
    ReleaseMemoryMap();
    // The previous file stays whole until the new one has been written out
    // completely; only then does the rename replace it.
    return ReplaceFile(*vfs, path, [&](IOutputStream& stream) { return Save(stream, options); });
}

} // namespace qf::serialization
