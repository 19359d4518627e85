// The album folder, chosen like the player's other folders, and the writing
// of one picture into it.
#include "platform/linux/host/HostPhotoAlbum.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/PlatformImage.h"
#include "qf/PlatformSettings.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qf {

namespace {

// Saves pictures as JPEG files in an album folder. Install works out the folder from the settings,
// the environment and the home folder, and registers an album that keeps it. SavePicture then
// queues a task for the main thread in which WritePicture encodes and writes the file; an empty
// path from it means failure, which is logged with its reason and reported to the caller as false.
// A process-wide count goes into the file names.
constexpr const char* kAlbumName = "Zebtown";
// Pictures written by this process, for their names.
std::atomic<unsigned> s_Written { 0 };

bool IsSet(const char* value)
{
    // A variable set to nothing counts as not set.
    return value && *value;
}

bool IsAbsolute(const char* value)
{
    return IsSet(value) && value[0] == '/';
}

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character so that "/" stays the root; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A name no picture of this second has: the time, then a count.
std::string PictureName(unsigned count)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // Fills the caller's own struct, where localtime would use a buffer shared by the process.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    return std::string("zebtown-") + stamp + "-" + std::to_string(count) + ".jpg";
}

bool WriteWhole(int file, const std::vector<uint8_t>& bytes)
{
    // One write may take only part of the data: if 4096 of 10000 bytes go out, the next call
    // starts at 4096 and asks for 5904.
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = write(file, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, otherwise the loop could turn forever without progress.
        if (step <= 0)
            return false;
        written += size_t(step);
    }
    return true;
}

} // namespace

// A root from the settings or ZEBTOWN_ROOT puts the album inside the documents folder. Otherwise
// it goes below XDG_PICTURES_DIR if that is an absolute path, or else below Pictures in the home
// folder: "/home/u/" gives "/home/u/Pictures/Zebtown".
std::string HostPhotoAlbum::ResolveFolder(const PlatformSettings& settings,
                                          const PlatformFolders::Environment& environment, const CString& home)
{
    if (!settings.m_Root.empty() || IsSet(environment("ZEBTOWN_ROOT"))) {
        const PlatformFolders folders = PlatformFolders::Resolve(settings, environment, home, getuid(), CString());
        return std::string(folders.m_Documents.c_str()) + "/" + kAlbumName;
    }
    const char* pictures = environment("XDG_PICTURES_DIR");
    const std::string base = IsAbsolute(pictures) ? WithoutTrailingSlash(pictures)
                                                  : WithoutTrailingSlash(home.c_str()) + "/Pictures";
    return base + "/" + kAlbumName;
}

void HostPhotoAlbum::Install()
{
    const char* home = std::getenv("HOME");
    std::string homeFolder = IsSet(home) ? home : "";
    if (homeFolder.empty()) {
        // The user database is asked only when HOME is unset or empty.
        if (const passwd* entry = getpwuid(getuid()))
            homeFolder = entry->pw_dir ? entry->pw_dir : "/";
    }
    const std::string folder = ResolveFolder(
        PlatformSettings::Get(), [](const char* name) { return std::getenv(name); }, CString(homeFolder.c_str()));
    IPhotoAlbum::Install(std::make_shared<HostPhotoAlbum>(folder));
}

std::string HostPhotoAlbum::WritePicture(const std::string& folder, const PlatformImage& image, std::string& reason)
{
    // Encoded before the disk is touched, so a picture that does not encode leaves no folder or
    // file behind.
    const std::vector<uint8_t> jpeg = image.ToJPEG(kQuality);
    if (jpeg.empty()) {
        reason = "the picture is empty or does not encode";
        return std::string();
    }
    std::error_code error;
    // A folder that is already there is no error, and the error_code form reports failures without
    // throwing.
    std::filesystem::create_directories(folder, error);
    if (error) {
        reason = "the folder cannot be made (" + error.message() + ")";
        return std::string();
    }
    // A new name each time: an existing picture is never replaced.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The count moves on with each attempt, so a retry within the same second still tries
        // another name.
        const std::string path = folder + "/" + PictureName(s_Written.fetch_add(1));
        // O_EXCL makes the check for an existing file and the creation one step, even against
        // another process.
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0 && errno == EEXIST)
            continue;
        if (file < 0) {
            reason = std::string("the picture cannot be made (") + std::strerror(errno) + ")";
            return std::string();
        }
        const bool written = WriteWhole(file, jpeg);
        // Kept now because close may overwrite the errno of a failed write.
        const int saved = errno;
        // close comes first in the condition so that the file is closed even when writing failed;
        // its own result counts because some write errors show up only there.
        if (close(file) != 0 || !written) {
            // A partly written picture must not stay in the album.
            unlink(path.c_str());
            reason = std::string("the picture cannot be written (") + std::strerror(written ? errno : saved) + ")";
            return std::string();
        }
        return path;
    }
    reason = "no free name";
    return std::string();
}

void HostPhotoAlbum::SavePicture(const std::shared_ptr<const PlatformImage>& image, Done done)
{
    // The task holds its own copy of the folder and a share of the picture, so it does not depend
    // on this album or the caller's pointer still being there.
    Platform::RunOnMainThread(
        [folder = m_Folder, image, done = std::move(done)] {
            // Stands only for a null image; WritePicture puts its own reason here when it fails.
            std::string reason = "no picture";
            const std::string path = image ? WritePicture(folder, *image, reason) : std::string();
            if (path.empty())
                log::warn.GetStream() << "Photo album: nothing saved in " << folder << ": " << reason << "\n";
            else
                log::info.GetStream() << "Photo album: saved " << path << "\n";
            // The callback is optional, and it hears of failures as well as successes.
            if (done)
                done(!path.empty());
        },
        false);
}

} // namespace qf
