// minizip over a buffer in memory. Every read is checked, and closing an
// entry after reading all of it checks its CRC, so a damaged pack gives
// nothing rather than partly wrong bytes.
#include "zorb/core/ZipUtil.h"

#include "zorb/core/CoreRoutines.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zorb {

// The archive's bytes and the reader's position in them, as minizip's
// callbacks see them.
struct ZipMemorySource {
    Value::Bytes m_Bytes;
    size_t m_Position = 0;
};

namespace {

// minizip walks the archive in chunks of this size.
constexpr unsigned kChunkSize = 4096;

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* source = static_cast<ZipMemorySource*>(stream);
    const size_t available = source->m_Bytes.size() - std::min(source->m_Position, source->m_Bytes.size());
    const size_t count = std::min<size_t>(available, size);
    if (count > 0)
        std::memcpy(buffer, source->m_Bytes.data() + source->m_Position, count);
    source->m_Position += count;
    return uLong(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<ZipMemorySource*>(stream)->m_Position);
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* source = static_cast<ZipMemorySource*>(stream);
    const uint64_t size = source->m_Bytes.size();
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = source->m_Position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Positions past the end are refused, so reads never start outside the
    // buffer.
    if (offset > size || base > size - offset)
        return -1;
    source->m_Position = size_t(base + offset);
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf)
{
    return 0;
}

} // namespace

// The bytes live beside the handle, so they outlive every call into minizip.
struct ZipUtil::OpenArchive {
    ZipMemorySource m_Source;
    unzFile m_File = nullptr;
};

ZipUtil::~ZipUtil()
{
    CloseAndDeleteFile();
}

bool ZipUtil::CreateAndOpenFile(const Value::Bytes& data)
{
    CloseAndDeleteFile();
    auto* archive = new OpenArchive;
    archive->m_Source.m_Bytes = data;

    zlib_filefunc64_def functions;
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = MemoryError;
    functions.opaque = &archive->m_Source;
    archive->m_File = unzOpen2_64("", &functions);
    if (!archive->m_File) {
        delete archive;
        return false;
    }
    m_Archive = archive;
    return true;
}

std::optional<Value::Bytes> ZipUtil::GetFileData(const Value::Bytes& data, std::string_view name)
{
    if (!CreateAndOpenFile(data))
        return std::nullopt;
    unzFile file = m_Archive->m_File;
    std::optional<Value::Bytes> result;
    // minizip's second mode compares names without regard to case.
    const std::string wanted(name);
    if (wanted.find('\0') == std::string::npos && unzLocateFile(file, wanted.c_str(), 2) == UNZ_OK)
        result = ReadCurrentEntry();
    else
        PRINT_LOG("Unable to locate file " + wanted + " in archive");
    CloseAndDeleteFile();
    return result;
}

std::optional<Value::Bytes> ZipUtil::ReadCurrentEntry()
{
    unzFile file = m_Archive->m_File;
    if (unzOpenCurrentFile(file) != UNZ_OK)
        return std::nullopt;
    Value::Bytes bytes;
    bool good = true;
    unsigned char chunk[kChunkSize];
    for (;;) {
        const int count = unzReadCurrentFile(file, chunk, kChunkSize);
        if (count < 0 || uint64_t(bytes.size()) + uint64_t(count) > kLargestEntry) {
            good = false;
            break;
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    // Closing after the whole entry was read reports a CRC mismatch.
    const bool closed = unzCloseCurrentFile(file) == UNZ_OK;
    if (!good || !closed)
        return std::nullopt;
    return bytes;
}

void ZipUtil::CloseAndDeleteFile()
{
    if (!m_Archive)
        return;
    unzClose(m_Archive->m_File);
    delete m_Archive;
    m_Archive = nullptr;
}

} // namespace zorb
