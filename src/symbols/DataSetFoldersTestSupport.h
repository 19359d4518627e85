// Test support: "/published" and "/updates" mounted below the test process's
// own root, through a file system that counts the files opened, with writers
// for the shipped and downloaded copies of a data set.
#pragma once

#include "FailingFileSystem.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <filesystem>
#include <optional>
#include <memory>
#include <string>

namespace qf::app::test {

class DataSetFolders {
public:
    // The one set of folders of the process, mounted on first use.
    static DataSetFolders& Get()
    {
        static DataSetFolders folders;
        return folders;
    }

    // Removes every shipped and downloaded copy, so that each test starts
    // from empty folders, and mounts the folders again when an earlier test
    // cleared the mounts or mounted over them. The registry keeps its names
    // (owners in static storage are registered before main); tests use
    // names of their own.
    void Reset()
    {
        for (const std::string& folder : { m_Root + "/published/data", m_Root + "/updates" }) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        m_Files->Reset();
        Mount();
    }

    // Writes (or with nullopt removes) the shipped or downloaded copy of `name`.
    bool WriteShipped(const std::string& name, const std::optional<std::string>& bytes)
    {
        return Write(m_Root + "/published/data/" + name + ".sb", bytes);
    }
    bool WriteDownloaded(const std::string& name, const std::optional<std::string>& bytes)
    {
        return Write(m_Root + "/updates/" + name + ".sb", bytes);
    }

    // Counts the files opened (and anything else it counts) from now on.
    zt::FailingFileSystem& GetFileSystem() { return *m_Files; }

private:
    DataSetFolders()
        : m_Root(zt::MakeTempDir("datasets")),
          m_Files(std::make_shared<zt::FailingFileSystem>(std::make_shared<PosixFileSystem>()))
    {
        std::filesystem::create_directories(m_Root + "/published/data");
        std::filesystem::create_directories(m_Root + "/updates");
        Mount();
    }

    // A mount laid over another at the same point shows only the entries
    // listed at that moment, so files written later would stay hidden: when
    // either folder is not shown by its own mount alone, the mounts start
    // over from nothing.
    void Mount()
    {
        VFS* vfs = VFS::GetVFS();
        if (IsMounted("/published") && IsMounted("/updates"))
            return;
        vfs->Clear();
        vfs->Mount(m_Files, CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(m_Files, CString((m_Root + "/updates").c_str()), "/updates");
    }

    bool IsMounted(const char* point) const
    {
        std::shared_ptr<IFileSystem> fileSystem;
        const CString path = VFS::GetVFS()->GetFileSystemPath(point, fileSystem);
        return fileSystem == m_Files && std::string(path.c_str()) == m_Root + point;
    }

    static bool Write(const std::string& path, const std::optional<std::string>& bytes)
    {
        if (!bytes) {
            std::filesystem::remove(path);
            return true;
        }
        return zt::WriteFile(path, *bytes);
    }

    std::string m_Root;
    std::shared_ptr<zt::FailingFileSystem> m_Files;
};

} // namespace qf::app::test
