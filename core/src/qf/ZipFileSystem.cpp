// Drives minizip's unzip interface over the owned stream. Every step of
// unpacking an entry is checked: a damaged entry gives no stream at all rather
// than partly wrong bytes.
#include "qf/ZipFileSystem.h"

#include "qf/ArrayInputStream.h"
#include "qf/Path.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace qf {

namespace {

static_assert(ZLIB_FILEFUNC_SEEK_SET == IInputStream::SeekStart && ZLIB_FILEFUNC_SEEK_CUR == IInputStream::SeekCurrent &&
                  ZLIB_FILEFUNC_SEEK_END == IInputStream::SeekEnd,
              "seek modes are passed to the stream unchanged");

// Names are kept to 255 bytes, the size of the name buffer less its NUL.
constexpr size_t kNameBufferSize = 256;

// minizip hands the returned pointer to the other callbacks as their stream, so passing back the
// opaque pointer makes them all work on m_Source.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size)
{
    // uLong can be wider than int. A larger request is cut to INT_MAX and the caller sees a short
    // read; a negative result from the stream becomes 0 bytes.
    const int count = size > uLong(INT_MAX) ? INT_MAX : int(size);
    const int received = static_cast<IInputStream*>(stream)->Read(buffer, count);
    return received > 0 ? uLong(received) : 0;
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream)
{
    const int position = static_cast<IInputStream*>(stream)->GetPosition();
    return position >= 0 ? ZPOS64_T(position) : ZPOS64_T(-1);
}

long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    // Stream positions are signed 32-bit; an archive that points further
    // cannot be read here.
    if (offset > ZPOS64_T(INT_MAX) || origin < ZLIB_FILEFUNC_SEEK_SET || origin > ZLIB_FILEFUNC_SEEK_END)
        return -1;
    static_cast<IInputStream*>(stream)->SetPosition(int(offset), IInputStream::SeekOffset(origin));
    return 0;
}

// The stream belongs to m_Source, so closing the archive must not release it.
int ZCALLBACK CloseStream(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipFileSystem::ZipFileSystem(std::unique_ptr<IInputStream> source)
    : m_Log("ZipFileSystem", nullptr, true, false),
      m_Source(std::move(source)),
      m_Archive(nullptr)
{
    // Find starts at the root without comparing its name, so this name never takes part in a
    // lookup.
    m_Root.m_Name.push_back('/');
    if (!m_Source)
        return;

    zlib_filefunc64_def functions;
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = m_Source.get();
    // The file name only reaches OpenStream, which ignores it. minizip copies the function table,
    // so a local one is enough, but the stream behind opaque must outlive the handle.
    unzFile archive = unzOpen2_64("", &functions);
    if (!archive)
        return;
    m_Archive = archive;

    // Ends at the last entry or at the first error; entries gathered until then remain usable.
    for (int result = unzGoToFirstFile(archive); result == UNZ_OK; result = unzGoToNextFile(archive)) {
        // A name of 300 bytes, for example, is kept as its first 255.
        char name[kNameBufferSize];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, kNameBufferSize - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // minizip leaves a name that fills the buffer unterminated.
        name[kNameBufferSize - 1] = '\0';
        const CString path(name);
        // Done before the check for a trailing slash, so that an entry such as "ui/icons/" still
        // creates both directories. "ui/a.png" creates "ui" even when the archive has no entry for
        // it.
        Node* node = Find(path, true);
        if (path.empty() || path.back() == '/')
            continue;
        unz64_file_pos position;
        if (unzGetFilePos64(archive, &position) != UNZ_OK)
            continue;
        // Setting the offset is what turns the node from a directory into a file, see HasEntry.
        // When a name occurs twice, the later entry replaces the earlier one.
        node->m_DirectoryOffset = int64_t(position.pos_in_zip_directory);
        node->m_EntryNumber = int64_t(position.num_of_file);
        node->m_UncompressedSize = info.uncompressed_size;
        node->m_CompressedSize = info.compressed_size;
    }
}

ZipFileSystem::~ZipFileSystem()
{
    // Runs before the members are destroyed, so the stream the handle refers to still exists.
    if (m_Archive)
        unzClose(static_cast<unzFile>(m_Archive));
}

// Walks down one component at a time with a linear search: "data/x.sb" goes from the root to
// "data" to "x.sb". Nodes are held by unique_ptr, so a returned pointer stays valid when
// m_Children grows. Without create the tree is not changed.
ZipFileSystem::Node* ZipFileSystem::Find(const CString& path, bool create)
{
    Node* node = &m_Root;
    PathComponentIterator components(path);
    while (components.HasNext()) {
        const CString name = components.Next();
        Node* child = nullptr;
        for (const std::unique_ptr<Node>& candidate : node->m_Children) {
            if (candidate->m_Name == name) {
                child = candidate.get();
                break;
            }
        }
        if (!child) {
            if (!create)
                return nullptr;
            node->m_Children.push_back(std::make_unique<Node>());
            child = node->m_Children.back().get();
            child->m_Name = name;
        }
        node = child;
    }
    return node;
}

// Moves the archive's single current-entry position, which GetFileInfo moves too, so calls on one
// object must not overlap. The result owns its bytes and does not depend on the archive
// afterwards.
std::unique_ptr<IInputStream> ZipFileSystem::OpenInputStream(const CString& path)
{
    const Node* node = Find(path, false);
    if (!node || !node->HasEntry() || !m_Archive)
        return nullptr;
    unzFile archive = static_cast<unzFile>(m_Archive);

    const unz64_file_pos position = {ZPOS64_T(node->m_DirectoryOffset), ZPOS64_T(node->m_EntryNumber)};
    // The entry's sizes were read with the directory; going to the entry
    // reads its header again, so it is not read a third time here.
    if (unzGoToFilePos64(archive, &position) != UNZ_OK)
        return nullptr;
    // The declared size comes from the archive: refuse what no real entry of
    // this compressed size could hold before allocating for it.
    const uint64_t size = node->m_UncompressedSize;
    // Capping the compressed size first keeps the product below from overflowing: at most
    // 536870912 * 1032, well within 64 bits. With 1000 compressed bytes, up to 1032000 unpacked
    // bytes are accepted; with none, only an empty entry is.
    const uint64_t compressed = std::min<uint64_t>(node->m_CompressedSize, kLargestEntry);
    if (size > kLargestEntry || size > compressed * kLargestRatio)
        return nullptr;
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return nullptr;

    ByteVector bytes;
    bool good = true;
    // A failed allocation is caught here rather than passed on, because the opened entry still has
    // to be closed below.
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        good = false;
    }
    // The size limit of 512 MB makes both casts exact. A short count or a negative error code
    // differs from the size and counts as failure; an empty entry needs no read.
    if (good && size > 0)
        good = unzReadCurrentFile(archive, bytes.data(), unsigned(size)) == int(size);
    // Closing checks the CRC once the whole entry has been read.
    const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
    if (!good || !closed)
        return nullptr;
    return std::make_unique<ArrayInputStream>(std::move(bytes));
}

std::unique_ptr<IOutputStream> ZipFileSystem::OpenOutputStream(const CString&)
{
    return nullptr;
}

std::unique_ptr<IOutputStream> ZipFileSystem::OpenOutputStreamAppend(const CString&)
{
    return nullptr;
}

std::unique_ptr<IOutputStream> ZipFileSystem::OpenOutputStreamReserved(const CString&)
{
    return nullptr;
}

Ref<MemoryMap> ZipFileSystem::OpenMemoryMap(const CString&)
{
    // Entries exist unpacked only after OpenInputStream has run, so there is no file range to map.
    return nullptr;
}

void ZipFileSystem::ForEach(const CString& path, const ForEachFunction& function)
{
    const Node* node = Find(path, false);
    if (!node)
        return;
    for (const std::unique_ptr<Node>& child : node->m_Children)
        function(child->m_Name);
}

bool ZipFileSystem::GetFileInfo(const CString& path, FileInfo& info)
{
    const Node* node = Find(path, false);
    if (!node)
        return false;
    if (!node->HasEntry()) {
        // Size and modification time keep whatever the caller had in them; a directory node stores
        // neither.
        info.m_IsDirectory = true;
        return true;
    }
    unzFile archive = static_cast<unzFile>(m_Archive);
    const unz64_file_pos position = {ZPOS64_T(node->m_DirectoryOffset), ZPOS64_T(node->m_EntryNumber)};
    unz_file_info64 entry;
    // The node holds no date, so the entry's record is read again from the central directory.
    if (!archive || unzGoToFilePos64(archive, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(archive, &entry, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The size field is a signed 32-bit number: an entry of 3 GB is reported as 2147483647.
    info.m_Size = entry.uncompressed_size > uint64_t(INT_MAX) ? INT_MAX : int32_t(entry.uncompressed_size);
    info.m_IsDirectory = false;
    const tm_unz& date = entry.tmu_date;
    VN::StdC::DateTime modified;
    // minizip counts months from 0, so January arrives as 0 and is passed on as 1. Its year is
    // already the full one, such as 2012, and needs no offset.
    modified.Set(uint32_t(date.tm_year), uint32_t(date.tm_mon) + 1, uint32_t(date.tm_mday), uint32_t(date.tm_hour),
                 uint32_t(date.tm_min), uint32_t(date.tm_sec));
    info.m_Modified = modified;
    return true;
}

void ZipFileSystem::DeleteFile(const CString&)
{
}

bool ZipFileSystem::Rename(const CString&, const CString&)
{
    return false;
}

bool ZipFileSystem::Sync(const CString&)
{
    return false;
}

} // namespace qf
