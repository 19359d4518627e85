// Resolving and creating the player's folders.
#include "platform/linux/PlatformFolders.h"

#include "qf/PlatformSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZT_DEFAULT_RESOURCE_PATH
// Works out where the player's files and the content live, then makes the folders on disk. Resolve
// turns settings, environment, home and user id into paths without touching the disk;
// ResolveForThisProcess feeds it the real values. Get runs that once per process, creates the
// folders and swaps a doubtful shared temporary folder for a fresh one, so settings changed
// afterwards have no effect on it. PrepareRoot and HasPublishedContent stand apart from that state
// and test a folder the caller names.
#define ZT_DEFAULT_RESOURCE_PATH "content"
#endif

namespace qf {

namespace {

// An empty variable counts as not set, so ZEBTOWN_ROOT="" falls through to the XDG folders.
bool IsSet(const char* value)
{
    return value && *value;
}

bool IsAbsolute(const char* value)
{
    return IsSet(value) && value[0] == '/';
}

CString WithoutTrailingSlash(CString path)
{
    // Stops at one character so that "/" stays the root folder; "/c//" becomes "/c".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p; true when the folder exists at the end.
bool MakeFolders(const CString& path)
{
    if (path.empty())
        return false;
    CString partial;
    size_t start = 0;
    // Makes each prefix in turn. For "/a/b" the first slash gives an empty prefix, which is
    // skipped, then come "/a" and "/a/b".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == CString::npos ? path.size() : slash;
        partial = path.substr(0, end);
        // EEXIST is accepted for a plain file too; the stat at the end settles whether the path is
        // a folder. Mode 0700 applies to folders made here, while existing ones keep theirs.
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == CString::npos)
            break;
        start = slash + 1;
    }
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder that only this user can have made: ours, a real folder, not
// writable by others.
bool IsPrivateFolder(const CString& path)
{
    struct stat status;
    // lstat does not follow a symbolic link, so a link planted under this name fails the folder
    // test below.
    if (lstat(path.c_str(), &status) != 0)
        return false;
    // 022 are the write bits for group and others: 0755 passes, 0777 does not.
    return S_ISDIR(status.st_mode) && status.st_uid == getuid() && (status.st_mode & 022) == 0;
}

CString HomeFolder(const PlatformFolders::Environment& environment)
{
    const char* home = environment("HOME");
    if (IsSet(home))
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with found left null when the user has no entry, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && IsSet(found->pw_dir))
        return found->pw_dir;
    return "/";
}

} // namespace

PlatformFolders PlatformFolders::Resolve(const PlatformSettings& settings, const Environment& environment,
                                         const CString& home, unsigned uid, const CString& defaultResources)
{
    PlatformFolders folders;
    CString root = settings.m_Root;
    if (root.empty() && IsSet(environment("ZEBTOWN_ROOT")))
        root = environment("ZEBTOWN_ROOT");
    if (!root.empty()) {
        root = WithoutTrailingSlash(root);
        folders.m_Documents = root + "/documents";
        folders.m_Caches = root + "/caches";
        folders.m_Temp = root + "/tmp";
    } else {
        const char* data = environment("XDG_DATA_HOME");
        const char* cache = environment("XDG_CACHE_HOME");
        const char* temp = environment("TMPDIR");
        CString homeFolder = WithoutTrailingSlash(home);
        folders.m_Documents = (IsAbsolute(data) ? WithoutTrailingSlash(data) : homeFolder + "/.local/share") + "/zebtown";
        folders.m_Caches = (IsAbsolute(cache) ? WithoutTrailingSlash(cache) : homeFolder + "/.cache") + "/zebtown";
        // The user id keeps users of one /tmp apart, as in "/tmp/zebtown-1000".
        folders.m_Temp = (IsAbsolute(temp) ? WithoutTrailingSlash(temp) : CString("/tmp")) + "/zebtown-" +
                         CString(std::to_string(uid).c_str());
        // Set for TMPDIR as well as /tmp; it makes Get check who owns the folder.
        folders.m_TempIsShared = true;
    }
    folders.m_Resources = settings.m_ResourcePath;
    if (folders.m_Resources.empty() && IsSet(environment("ZEBTOWN_RESOURCES")))
        folders.m_Resources = environment("ZEBTOWN_RESOURCES");
    if (folders.m_Resources.empty())
        folders.m_Resources = defaultResources;
    folders.m_Resources = WithoutTrailingSlash(folders.m_Resources);
    return folders;
}

bool PlatformFolders::PrepareRoot(const CString& root, CString& reason)
{
    if (root.empty()) {
        reason = "no folder named";
        return false;
    }
    struct stat status;
    if (!MakeFolders(root)) {
        // Saved at once, because the stat below may overwrite errno before the reason is built.
        const int error = errno;
        // A plain file at the path gets through mkdir as EEXIST, so its errno would mislead; this
        // gives it a reason of its own.
        if (stat(root.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            reason = "not a folder";
        else
            reason = CString("cannot be created (") + std::strerror(error) + ")";
        return false;
    }
    // Permission bits do not tell everything (a read-only file system, or
    // an administrator who may write anywhere): making a file does.
    CString probe = WithoutTrailingSlash(root) + "/.zebtown-write-check-XXXXXX";
    // mkstemp picks an unused name, so the probe cannot overwrite one of the player's files.
    const int file = mkstemp(probe.data());
    if (file < 0) {
        reason = CString("not writable (") + std::strerror(errno) + ")";
        return false;
    }
    close(file);
    unlink(probe.c_str());
    return true;
}

bool PlatformFolders::HasPublishedContent(const CString& resources)
{
    struct stat status;
    // An empty path means the current folder, so "./published" is looked for.
    const CString published = WithoutTrailingSlash(resources.empty() ? CString(".") : resources) + "/published";
    return stat(published.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const char* PlatformFolders::GetDefaultResourcePath()
{
    return ZT_DEFAULT_RESOURCE_PATH;
}

PlatformFolders PlatformFolders::ResolveForThisProcess(const PlatformSettings& settings)
{
    PlatformFolders::Environment environment = [](const char* name) -> const char* { return std::getenv(name); };
    return Resolve(settings, environment, HomeFolder(environment), getuid(), ZT_DEFAULT_RESOURCE_PATH);
}

// call_once makes other threads wait until the folders are complete. The object is never freed, so
// the reference stays valid while the process exits.
const PlatformFolders& PlatformFolders::Get()
{
    static PlatformFolders* s_Folders = nullptr;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        PlatformFolders* folders = new PlatformFolders(ResolveForThisProcess(PlatformSettings::Get()));
        MakeFolders(folders->m_Documents);
        MakeFolders(folders->m_Caches);
        // A shared temporary place could hold a folder of that name made by
        // someone else; then take a fresh one that nobody can have prepared.
        bool tempReady = MakeFolders(folders->m_Temp);
        if (folders->m_TempIsShared && (!tempReady || !IsPrivateFolder(folders->m_Temp))) {
            CString pattern = folders->m_Temp + "-XXXXXX";
            // Fills in the X's inside pattern and creates the folder with mode 0700, so the name
            // is taken over only after it exists.
            if (mkdtemp(pattern.data()))
                folders->m_Temp = pattern;
        }
        s_Folders = folders;
    });
    return *s_Folders;
}

} // namespace qf
