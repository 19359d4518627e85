// The launch check: the stored version against the platform's, then the
// launch's kind from the platform's launch information.
#include "zorb/VersionCheck.h"

#include "zorb/LogTelemetry.h"

#include "zorb/core/CoreRoutines.h"

#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/Platform.h"
#include "qf/VFS.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace qf::zorb {

namespace {

// Compares the version left by an earlier start with the current one, sends one telemetry event
// for the outcome and stores the current version when the two differ. InitVersionCheck sees to the
// "/var" mount before RunVersionCheck, since both the read and the write go through that virtual
// path.
const char kVersionPath[] = "/var/last_version.txt";
constexpr int32_t kVersionKeyType = 15;

std::atomic<bool> s_WriteFailureLogged {false};

void Send(int32_t eventType, int32_t keyType1 = 0, const String& value1 = String())
{
    LogTelemetry(eventType, keyType1, std::wstring(value1.data(), value1.size()), 0, std::wstring());
}

// A missing file and an empty one both give an empty string, which RunVersionCheck takes as a
// first launch.
String ReadStoredVersion(VFS& vfs)
{
    std::unique_ptr<IInputStream> in = vfs.OpenInputStream(kVersionPath);
    if (!in)
        return String();
    char bytes[kMaxVersionFileBytes];
    int total = 0;
    // One Read may return fewer bytes than asked for, so reading goes on until the buffer is full
    // or a call returns zero or less.
    while (total < kMaxVersionFileBytes) {
        const int read = in->Read(bytes + total, kMaxVersionFileBytes - total);
        if (read <= 0)
            break;
        total += read;
    }
    return StringFromCString(CString(bytes, static_cast<size_t>(total)));
}

} // namespace

void InitVersionCheck()
{
    Platform* platform = Platform::GetPlatform();
    VFS* vfs = VFS::GetVFS();
    if (!platform || !vfs)
        return;
    IFileSystem::FileInfo info;
    if (!vfs->GetFileInfo("/var", info)) {
        const CString folder = platform->GetDocumentPath() + "/var";
        // With an error code passed in, a folder that cannot be created does not throw, and the
        // mount is still attempted.
        std::error_code ignored;
        std::filesystem::create_directories(folder.c_str(), ignored);
        vfs->Mount(Platform::GetFileSystem(), folder, "/var");
    }
    RunVersionCheck(platform->GetApplicationVersion(), platform->GetLaunchURL(), platform->GetLaunchSource());
}

void RunVersionCheck(const String& currentVersion, const String& launchURL, const CString& launchSource)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    const String stored = ReadStoredVersion(*vfs);
    // The first match wins: with "1.1" stored and current, a link plus "remote" sends 10009, not
    // 10001. Versions are only tested for equality, so going back to an older one also sends
    // 10003.
    if (stored.empty()) {
        Send(10002);
        WriteVersion(kVersionPath, currentVersion);
    } else if (stored != currentVersion) {
        Send(10003, kVersionKeyType, currentVersion);
        WriteVersion(kVersionPath, currentVersion);
    } else if (!launchURL.empty()) {
        Send(10009);
    } else if (!launchSource.empty()) {
        Send(10001);
    } else {
        Send(10000);
    }
}

void WriteVersion(const CString& path, const String& version)
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IOutputStream> out = vfs ? vfs->OpenOutputStream(path) : nullptr;
    if (!out) {
        // Each start then counts as the first; saying so once is enough.
        if (!s_WriteFailureLogged.exchange(true))
            ::zorb::PRINT_LOG(std::string("The launch check cannot write ") + path.c_str());
        return;
    }
    const CString bytes = StringToCString(version);
    out->Write(bytes.data(), static_cast<int>(bytes.size()));
    out->Flush();
}

} // namespace qf::zorb
