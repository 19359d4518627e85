// Feeds arbitrary bytes to the zip reader as an archive held in memory, then
// visits every node it built and unpacks every file entry.
#include "qf/ArrayInputStream.h"
#include "qf/ZipFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Entry names are at most 255 bytes, so real trees are far shallower; the
// bound only guards the walk itself.
constexpr int kDeepestWalk = 300;

void Walk(qf::ZipFileSystem& zip, const qf::CString& path, int depth)
{
    if (depth > kDeepestWalk)
        return;
    vnstl::vector<qf::CString> names;
    zip.ForEach(path, [&](const qf::CString& name) { names.push_back(name); });
    for (const qf::CString& name : names) {
        // Plain concatenation keeps empty names (from "a//b") addressable
        // through their children.
        const qf::CString child = path + "/" + name;
        qf::IFileSystem::FileInfo info;
        if (zip.GetFileInfo(child, info) && !info.m_IsDirectory) {
            if (std::unique_ptr<qf::IInputStream> stream = zip.OpenInputStream(child))
                stream->Read();
        }
        Walk(zip, child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::ByteVector bytes(data, data + size);
    qf::ZipFileSystem zip(std::make_unique<qf::ArrayInputStream>(std::move(bytes)));
    Walk(zip, qf::CString(), 0);
    return 0;
}
