// The platform's own files, by the operating system's absolute paths.
#pragma once

#include "qf/IFileSystem.h"

namespace qf {

class PosixFileSystem : public IFileSystem {
public:
    std::unique_ptr<IInputStream> OpenInputStream(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamAppend(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamReserved(const CString& path) override;
    // Mode 0600 whatever the umask, creating missing parent directories.
    std::unique_ptr<IOutputStream> OpenOwnerOnlyOutputStream(const CString& path) override;
    Ref<MemoryMap> OpenMemoryMap(const CString& path) override;
    // Entry names in the order the directory gives them, without "." and "..".
    void ForEach(const CString& path, const ForEachFunction& function) override;
    bool GetFileInfo(const CString& path, FileInfo& info) override;
    void DeleteFile(const CString& path) override;
    // rename(2) after syncing the source file to disk, then syncs the
    // directories, so that after a crash either the old or the whole new file
    // is found under `to`. Writers close their stream before renaming.
    bool Rename(const CString& from, const CString& to) override;
    // fsync(2) of the file or folder. A folder that its file system cannot
    // sync (EINVAL) counts as synced, as for the folders of a rename.
    bool Sync(const CString& path) override;

    // Opens with a C library mode string, creating missing parent directories.
    virtual std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path, const char* mode);

    // Creates the directory and any missing ancestors (mode 0777). False when
    // it already exists or cannot be made.
    bool CreateDirectory(const CString& path);
};

} // namespace qf
