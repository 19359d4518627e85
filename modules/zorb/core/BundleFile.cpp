/*
 * Reads a file whole from the engine's file namespace, in chunks of up to 16384 bytes, and gives
 * it up once it outgrows the caller's limit.
 */
#include "zorb/core/BundleFile.h"

#include "qf/IInputStream.h"
#include "qf/VFS.h"

#include <memory>

namespace zorb {

std::optional<std::string> ReadBundleFile(const std::string& path, size_t limit)
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    if (!vfs)
        return std::nullopt;
    std::unique_ptr<qf::IInputStream> stream = vfs->OpenInputStream(qf::CString(path.c_str()));
    if (!stream)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int read = stream->Read(buffer, int(sizeof(buffer)));
        if (read <= 0)
            break;
        bytes.append(buffer, size_t(read));
        // Checked after each chunk, so the text grows at most one chunk past the limit. Exactly
        // limit bytes still pass.
        if (bytes.size() > limit)
            return std::nullopt;
    }
    return bytes;
}

} // namespace zorb
