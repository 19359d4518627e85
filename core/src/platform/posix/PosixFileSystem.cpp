// Files through stat, stdio, opendir, mkdir, open and mmap. Nothing is logged:
// every failure is the operation's result.
#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/FileInputStream.h"
#include "platform/posix/FileOutputStream.h"
#include "platform/posix/PosixMemoryMap.h"
#include "qf/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace qf {

namespace {

// The date-time value of 1970-01-01 00:00:00, where POSIX times start.
constexpr int64_t kPosixEpochSeconds = 62135683200;

bool StatFile(const CString& path, struct stat& status)
{
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The directory holding `path`; "." for a name without one.
CString DirectoryOf(const CString& path)
{
    CString parent = Path::Parent(path);
    if (parent.empty())
        parent.push_back('.');
    return parent;
}

// fsync(2) of a file or folder; EINVAL (a file system without syncs, as for
// some folders) counts as synced.
bool SyncPath(const CString& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
    close(descriptor);
    return synced;
}

} // namespace

std::unique_ptr<IInputStream> PosixFileSystem::OpenInputStream(const CString& path)
{
    struct stat status;
    if (!StatFile(path, status))
        return nullptr;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    // A file too large for a signed 32-bit size is a stream of unknown size.
    const int size = status.st_size <= INT_MAX ? int(status.st_size) : -1;
    return std::make_unique<FileInputStream>(file, size);
}

std::unique_ptr<IOutputStream> PosixFileSystem::OpenOutputStream(const CString& path)
{
    return OpenOutputStream(path, "wb");
}

std::unique_ptr<IOutputStream> PosixFileSystem::OpenOutputStreamAppend(const CString& path)
{
    return OpenOutputStream(path, "ab");
}

std::unique_ptr<IOutputStream> PosixFileSystem::OpenOutputStreamReserved(const CString& path)
{
    return OpenOutputStream(path, "w+b");
}

std::unique_ptr<IOutputStream> PosixFileSystem::OpenOutputStream(const CString& path, const char* mode)
{
    // A path without a directory part lies in the current directory.
    const CString parent = Path::Parent(path);
    FileInfo info;
    if (!parent.empty() && !GetFileInfo(parent, info) && !CreateDirectory(parent))
        return nullptr;
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return nullptr;
    // "w" modes truncate: the stream starts at 0.
    return std::make_unique<FileOutputStream>(
        file, mode[0] == 'a' ? FileOutputStream::kAppending : FileOutputStream::kAtStart);
}

std::unique_ptr<IOutputStream> PosixFileSystem::OpenOwnerOnlyOutputStream(const CString& path)
{
    const CString parent = Path::Parent(path);
    FileInfo info;
    if (!parent.empty() && !GetFileInfo(parent, info) && !CreateDirectory(parent))
        return nullptr;
    // A file already there (left by a write that never finished) keeps its
    // mode and whoever opened it through a truncation, so it goes first; the
    // exclusive creation then follows no link and takes no file made since.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return nullptr;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    // The umask can only take rights away; the mode is the one asked for.
    FILE* file = fchmod(descriptor, 0600) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        close(descriptor);
        unlink(path.c_str());
        return nullptr;
    }
    return std::make_unique<FileOutputStream>(file, FileOutputStream::kAtStart);
}

bool PosixFileSystem::CreateDirectory(const CString& path)
{
    if (path.empty())
        return false;
    const CString parent = Path::Parent(path);
    FileInfo info;
    // An empty parent is the current directory; a parent equal to the path
    // (the root) cannot be created by recursion.
    const bool parentReady = parent.empty() || GetFileInfo(parent, info) ||
                             (parent != path && CreateDirectory(parent));
    if (!parentReady)
        return false;
    return mkdir(path.c_str(), 0777) == 0;
}

Ref<MemoryMap> PosixFileSystem::OpenMemoryMap(const CString& path)
{
    struct stat status;
    if (!StatFile(path, status) || status.st_size > INT_MAX)
        return nullptr;
    const int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return nullptr;
    return Ref<MemoryMap>(new PosixMemoryMap(descriptor, int32_t(status.st_size)));
}

void PosixFileSystem::ForEach(const CString& path, const ForEachFunction& function)
{
    DIR* directory = opendir(path.c_str());
    if (!directory)
        return;
    while (const dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        // Only the directory itself and its parent are left out; other names
        // that begin with dots are ordinary entries.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        function(CString(name));
    }
    closedir(directory);
}

bool PosixFileSystem::GetFileInfo(const CString& path, FileInfo& info)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    info.m_IsDirectory = S_ISDIR(status.st_mode);
    info.m_Size = status.st_size <= INT_MAX ? int32_t(status.st_size) : INT_MAX;
    info.m_Modified = VN::StdC::DateTime(int64_t(status.st_mtime) + kPosixEpochSeconds);
    return true;
}

void PosixFileSystem::DeleteFile(const CString& path)
{
    unlink(path.c_str());
}

bool PosixFileSystem::Rename(const CString& from, const CString& to)
{
    // A rename moves a name and never needs the source's bytes: a source
    // this process cannot open (no right to read it, a link to nothing) has
    // nothing of its writing to put on the disk first, and is moved as it is.
    const int descriptor = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
        close(descriptor);
        if (!synced)
            return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The rename itself lives in the directories' entries. Some file systems
    // cannot sync a directory; the rename has happened all the same.
    const CString toDirectory = DirectoryOf(to);
    const CString fromDirectory = DirectoryOf(from);
    SyncPath(toDirectory);
    if (fromDirectory != toDirectory)
        SyncPath(fromDirectory);
    return true;
}

bool PosixFileSystem::Sync(const CString& path)
{
    return SyncPath(path);
}

} // namespace qf
