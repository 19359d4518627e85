// Feeds arbitrary bytes to the data update run: the first part as the
// manifest, the rest as the body the back-end client answers for every file
// the manifest asks for, so the run validates, stores and applies it; the
// whole input is also checked as a downloaded data file.
//
// Input: a 4-byte little-endian manifest length, the manifest, the file body.
#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/URLResource.h"
#include "symbols/DataUpdater.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char kUpdaterFuzzSet[] = "fuzzed";

// "/published" and "/updates" below the fuzzing process's folder; the shipped
// copy of the fuzzed data set is valid.
class UpdaterFuzzFolders {
public:
    UpdaterFuzzFolders() : m_Folder("updater"), m_Root(m_Folder.GetRoot())
    {
        for (const char* folder : {"/published/data", "/updates"})
            std::filesystem::create_directories(m_Root + folder);
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(files, qf::CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(files, qf::CString((m_Root + "/updates").c_str()), "/updates");

        qf::serialization::Database shipped;
        qf::serialization::Object root = shipped.GetRoot();
        root.Set<int32_t>("stream_version", 1);
        root.Set<int32_t>("version", 1);
        if (!shipped.Save(qf::app::DataUpdater::GetOriginalPath(kUpdaterFuzzSet)))
            std::abort();
    }
    // Each input starts from the shipped copy alone.
    void RemoveDownloads() const
    {
        std::error_code ignored;
        for (const auto& item : std::filesystem::directory_iterator(m_Root + "/updates", ignored))
            std::filesystem::remove(item.path(), ignored);
    }

private:
    zt::FuzzFolder m_Folder;
    std::string m_Root;
};

// Answers every request at once, successfully, with the same body.
class UpdaterFuzzSession : public qf::ruckus::RuckusSession {
public:
    qf::Ref<qf::ruckus::URLResource> GetGameAsset(const std::string& path) override
    {
        qf::Ref<qf::ruckus::URLResource> request(new qf::ruckus::URLResource(path));
        request->GetBufferForTransfer().Append(m_Body.GetData(), m_Body.GetSize());
        request->Settle(true, 200, std::string());
        return request;
    }
    qf::MemoryBuffer m_Body;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const UpdaterFuzzFolders folders;
    using qf::app::DataUpdater;
    if (size < 4)
        return 0;
    const size_t declared = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    const size_t manifestSize = declared < size - 4 ? declared : size - 4;
    const qf::MemoryBuffer manifest(data + 4, manifestSize);
    auto session = std::make_shared<UpdaterFuzzSession>();
    session->m_Body = qf::MemoryBuffer(data + 4 + manifestSize, size - 4 - manifestSize);

    folders.RemoveDownloads();
    DataUpdater updater;
    updater.Begin(session);
    updater.HandleManifest(manifest);
    updater.IsFinished();

    DataUpdater::IsFileDataValid(kUpdaterFuzzSet, DataUpdater::Versions(1, 2), qf::MemoryBuffer(data, size));
    return 0;
}
