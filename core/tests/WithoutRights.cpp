// The forked child without rights: hands the folder over, drops the group
// and the user, and reports through its exit status.
#include "WithoutRights.h"

#include "TestSupport.h"

#include <grp.h>
#include <sys/stat.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zt {

namespace {

// The child's exit status when it could not become the user or reach the folder.
constexpr int kChildCannotDrop = 126;

} // namespace

int RunWithoutRights(const std::string& folder, const std::function<int()>& body)
{
    uid_t user = geteuid();
    gid_t group = getegid();
    const bool root = user == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0)
            return kCannotDropRights;
        user = nobody->pw_uid;
        group = nobody->pw_gid;
        std::error_code error;
        if (lchown(folder.c_str(), user, group) != 0)
            return kCannotDropRights;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (lchown(it->path().c_str(), user, group) != 0)
                return kCannotDropRights;
        if (error)
            return kCannotDropRights;
        // The test's own folders above it (made for root alone) let the user
        // through; nothing in them becomes readable.
        const std::string& top = TempRoot();
        for (std::filesystem::path above = std::filesystem::path(folder).parent_path();
             !top.empty() && above.string().size() >= top.size() && above.string().compare(0, top.size(), top) == 0;
             above = above.parent_path()) {
            struct stat status;
            if (stat(above.c_str(), &status) != 0 || chmod(above.c_str(), (status.st_mode & 07777) | S_IXOTH) != 0)
                return kCannotDropRights;
            if (above == above.parent_path())
                break;
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return kCannotDropRights;
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0))
            _exit(kChildCannotDrop);
        // Every folder above must let the user through.
        if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
            _exit(kChildCannotDrop);
        const int result = body();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kChildCannotDrop)
        return kCannotDropRights;
    return WEXITSTATUS(status);
}

} // namespace zt
