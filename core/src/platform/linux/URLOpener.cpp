// Starting the URL opener with an argument vector and reaping it.
#include "platform/linux/URLOpener.h"

#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace qf {

namespace {

bool HasScheme(const CString& url, const char* scheme)
{
    // The scheme, "://" and at least one more character.
    size_t length = std::char_traits<char>::length(scheme);
    if (url.size() <= length + 3 || url.compare(length, 3, "://") != 0)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    }
    return true;
}

} // namespace

bool URLOpener::IsOpenable(const CString& url)
{
    if (!HasScheme(url, "http") && !HasScheme(url, "https") && !HasScheme(url, "file"))
        return false;
    for (char c : url) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

bool URLOpener::Open(const CString& program, const CString& url)
{
    if (program.empty() || !IsOpenable(url))
        return false;
    CString programCopy = program;
    CString urlCopy = url;
    char* arguments[] = {programCopy.data(), urlCopy.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, programCopy.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return false;
    // The opener hands the URL on and ends; reap it so that it leaves no zombie.
    try {
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
    } catch (...) {
        // Without a thread the finished opener stays a zombie until we exit.
    }
    return true;
}

} // namespace qf
