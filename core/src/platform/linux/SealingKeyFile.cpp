// Making and reading the sealing key file. A new key is written to a
// temporary file of its own and synced, then linked to the key's name: the
// link fails for every process but the first, and the others read the
// first one's key, so no process ever keeps a key that is not on disk.
#include "platform/linux/SealingKeyFile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

enum class SealingKeyRead { kFound, kMissing, kWrongSize, kFailed };

// Closes a descriptor when it goes out of scope.
class SealingKeyDescriptor {
public:
    explicit SealingKeyDescriptor(int fd) : m_Fd(fd) {}
    ~SealingKeyDescriptor()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    SealingKeyDescriptor(const SealingKeyDescriptor&) = delete;
    SealingKeyDescriptor& operator=(const SealingKeyDescriptor&) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

CString SealingKeyFolder(const CString& path)
{
    const size_t slash = path.rfind('/');
    if (slash == CString::npos)
        return ".";
    return slash == 0 ? CString("/") : path.substr(0, slash);
}

SealingKeyRead SealingKeyReadFile(const CString& path, SealingKeyFile::Key& key)
{
    // Never through a link: the key's name must be the key's file.
    SealingKeyDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        return errno == ENOENT ? SealingKeyRead::kMissing
                               : errno == ELOOP ? SealingKeyRead::kWrongSize : SealingKeyRead::kFailed;
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        return SealingKeyRead::kFailed;
    if (!S_ISREG(status.st_mode))
        return SealingKeyRead::kWrongSize;
    // One byte more than a key tells a longer file from a key.
    uint8_t bytes[SealingKeyFile::kKeySize + 1];
    size_t total = 0;
    while (total < sizeof(bytes)) {
        const ssize_t got = read(file.Get(), bytes + total, sizeof(bytes) - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SealingKeyRead::kFailed;
        if (got == 0)
            break;
        total += size_t(got);
    }
    const bool whole = total == SealingKeyFile::kKeySize;
    if (whole) {
        std::copy(bytes, bytes + SealingKeyFile::kKeySize, key.begin());
        // A key that others could read is narrowed to its owner.
        if ((status.st_mode & 077) != 0)
            fchmod(file.Get(), 0600);
    }
    OPENSSL_cleanse(bytes, sizeof(bytes));
    return whole ? SealingKeyRead::kFound : SealingKeyRead::kWrongSize;
}

bool SealingKeyWriteAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

// Writes a fresh key to a new owner-only file in `folder`, synced, and
// returns its name; empty on failure.
CString SealingKeyWriteTemporary(const CString& folder, SealingKeyFile::Key& key)
{
    if (RAND_bytes(key.data(), int(key.size())) != 1)
        return CString();
    CString temporary = folder + "/.sealing.key-XXXXXX";
    // mkstemp makes the file with mode 0600 whatever the umask.
    SealingKeyDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        return CString();
    if (!SealingKeyWriteAll(file.Get(), key.data(), key.size()) || fsync(file.Get()) != 0) {
        unlink(temporary.c_str());
        return CString();
    }
    return temporary;
}

void SealingKeySyncFolder(const CString& folder)
{
    SealingKeyDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        fsync(directory.Get());
}

// Puts a new key in place of a file that holds none. Under the folder's lock,
// so that two processes never both replace it: the second finds the first's
// key when it gets the lock.
std::optional<SealingKeyFile::Key> SealingKeyReplace(const CString& path, const CString& folder)
{
    SealingKeyDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0)
        return std::nullopt;
    while (flock(directory.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    SealingKeyFile::Key key;
    switch (SealingKeyReadFile(path, key)) {
    case SealingKeyRead::kFound:
        return key;
    case SealingKeyRead::kFailed:
        return std::nullopt;
    case SealingKeyRead::kMissing:
    case SealingKeyRead::kWrongSize:
        break;
    }
    const CString temporary = SealingKeyWriteTemporary(folder, key);
    if (temporary.empty())
        return std::nullopt;
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return std::nullopt;
    }
    fsync(directory.Get());
    return key;
}

} // namespace

std::optional<SealingKeyFile::Key> SealingKeyFile::LoadOrCreate(const CString& path)
{
    const CString folder = SealingKeyFolder(path);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    Key key;
    // A few rounds at most: a link lost to another process is followed by
    // reading that process's key.
    for (int round = 0; round < 4; ++round) {
        switch (SealingKeyReadFile(path, key)) {
        case SealingKeyRead::kFound:
            return key;
        case SealingKeyRead::kFailed:
            return std::nullopt;
        case SealingKeyRead::kWrongSize:
            return SealingKeyReplace(path, folder);
        case SealingKeyRead::kMissing:
            break;
        }
        const CString temporary = SealingKeyWriteTemporary(folder, key);
        if (temporary.empty())
            return std::nullopt;
        const bool linked = link(temporary.c_str(), path.c_str()) == 0;
        const int error = errno;
        unlink(temporary.c_str());
        if (linked) {
            SealingKeySyncFolder(folder);
            return key;
        }
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace qf
