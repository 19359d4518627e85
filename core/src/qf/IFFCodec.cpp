// Opens chunk files through the virtual file system and reads their tree.
#include "qf/IFFCodec.h"

#include "qf/BufferedInputStream.h"
#include "qf/DataInputStreamSwapEndian.h"
#include "qf/IFFChunk.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"

namespace qf {

namespace log {
// The reader's channels. A damaged file fails quietly, so nothing is written
// to them; they are there for whoever debugs a file.
LogBuffer traceIFF("qf::IFF", nullptr, true, false);
LogBuffer warnIFF("qf::IFF", nullptr, true, false);
LogBuffer errorIFF("qf::IFF", nullptr, true, false);
} // namespace log

std::shared_ptr<IFFChunk> IFFCodec::Load(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return nullptr;
    std::unique_ptr<IInputStream> file = vfs->OpenInputStream(path);
    if (!file)
        return nullptr;
    return Load(std::make_unique<BufferedInputStream>(std::move(file), 4096));
}

std::shared_ptr<IFFChunk> IFFCodec::Load(std::unique_ptr<IInputStream> stream)
{
    if (!stream)
        return nullptr;
    DataInputStreamSwapEndian data(*stream);
    bool failed = false;
    std::shared_ptr<IFFChunk> top = IFFChunk::Load(data, nullptr, failed);
    // Only a group may stand at the top of a file.
    if (failed || !top || top->GetKind() > IFFChunk::KIND_CAT)
        return nullptr;
    return top;
}

} // namespace qf
