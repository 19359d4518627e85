// The engine's file-system interface: the platform's files, zip archives and
// the virtual file system all open streams and maps by path through it.
#pragma once

#include "VNStdC/DateTime.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/MemoryMap.h"
#include "qf/RefCounted.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf {

class IFileSystem {
public:
    struct FileInfo {
        int32_t m_Size = 0;
        bool m_IsDirectory = false;
        VN::StdC::DateTime m_Modified;
    };

    // Called with each entry name (not a path) of a directory.
    using ForEachFunction = std::function<void(const CString& name)>;

    virtual ~IFileSystem() = default;

    // Null when the file cannot be opened.
    virtual std::unique_ptr<IInputStream> OpenInputStream(const CString& path) = 0;
    // Creates or truncates.
    virtual std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path) = 0;
    virtual std::unique_ptr<IOutputStream> OpenOutputStreamAppend(const CString& path) = 0;
    // Creates or truncates, open for reading and writing.
    virtual std::unique_ptr<IOutputStream> OpenOutputStreamReserved(const CString& path) = 0;
    // Creates the file anew (one already at `path` is removed first) so that
    // only this user may read or write it, from its creation on: no other
    // user can have opened it before or while it is written. File systems
    // that cannot keep a file to its owner answer null.
    virtual std::unique_ptr<IOutputStream> OpenOwnerOnlyOutputStream(const CString& path);
    // Null when the file cannot be mapped.
    virtual Ref<MemoryMap> OpenMemoryMap(const CString& path) = 0;
    virtual void ForEach(const CString& path, const ForEachFunction& function) = 0;
    // False when the path does not exist.
    virtual bool GetFileInfo(const CString& path, FileInfo& info) = 0;
    virtual bool Exists(const CString& path);
    virtual bool FileExists(const CString& path);
    virtual bool DirectoryExists(const CString& path);
    virtual void DeleteFile(const CString& path) = 0;
    // Moves `from` to `to`, replacing `to`, once what was written to `from`
    // is on stable storage. It never needs to read `from`: a file this
    // process cannot open (no right to read it, a link to nothing) is moved
    // all the same. False when it did not happen; file systems that cannot
    // rename answer false.
    virtual bool Rename(const CString& from, const CString& to);
    // Puts what was written to the file or folder at `path` on stable
    // storage (a folder: its entries). False when that did not happen; file
    // systems that cannot sync answer false.
    virtual bool Sync(const CString& path);

protected:
    IFileSystem() = default;
};

} // namespace qf
