// The Linux half of the platform object: the device as the settings and the
// kernel describe it, folders, languages, the property list, free space,
// time, URLs, remote notification registration and the debugger trap.
#include "qf/Platform.h"

#include "platform/linux/PlatformFolders.h"
#include "platform/linux/PlatformImpl.h"
#include "platform/linux/PreferredLanguages.h"
#include "platform/linux/PropertyList.h"
#include "platform/linux/SealingKeyFile.h"
#include "platform/linux/URLOpener.h"
#include "platform/linux/UnicodeCase.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/PlatformRules.h"
#include "qf/PlatformSettings.h"
#include "qf/debug/DebugMenu.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <unistd.h>

namespace qf {

namespace {

// Answers the engine's questions about the device and carries out its requests. Where a setting
// and a system value both exist, the setting is tried first and the kernel or host is the
// fallback. ImplInit starts PlatformImpl, switches off screen dimming and fills the property list
// that GetApplicationPropertyString, and through it RequestDeviceToken, reads later. Paths come
// from PlatformFolders, which fixes them on first use. The three atomics hold the state that calls
// share: whether the one debugger trap was spent, and the last dimming and landscape choices.
std::atomic<bool> s_DebuggerBreakDone{false};
// Holds the last choice made through SetScreenDimEnabled; it is not read back from PlatformImpl.
// The initial true lasts until ImplInit stores false.
std::atomic<bool> s_ScreenDimEnabled{true};
std::atomic<bool> s_Landscape{true};

// The application's property list, read once at creation. Never destroyed:
// code that runs while the process exits may still ask for a value.
PropertyList& Properties()
{
    static PropertyList* s_Properties = new PropertyList;
    return *s_Properties;
}

// The process id of the tracing debugger from /proc/self/status, 0 when the
// process is not traced or the file cannot be read.
long ReadTracerPid()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    long tracer = 0;
    char line[256];
    while (std::fgets(line, sizeof(line), file)) {
        // The array is 11 bytes with its terminator, so sizeof(key) - 1 compares the 10 visible
        // characters and is also the offset where the number starts. strtol skips the blank before
        // the digits.
        static const char key[] = "TracerPid:";
        if (std::strncmp(line, key, sizeof(key) - 1) == 0) {
            tracer = std::strtol(line + sizeof(key) - 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return tracer;
}

// A model named in the settings wins; otherwise this is the machine name from uname, such as
// "x86_64", or empty when uname fails. ImplInit and GetHardwareMachine both ask here, so the
// detected device type and the reported machine have one source.
CString ModelIdentifier()
{
    const CString& model = PlatformSettings::Get().m_ModelIdentifier;
    if (!model.empty())
        return model;
    struct utsname names;
    return uname(&names) == 0 ? CString(names.machine) : CString();
}

// Takes the opposite sense of s_ScreenDimEnabled: dimming allowed means the idle timer is not
// disabled.
void ApplyIdleTimer(bool disabled)
{
    PlatformImpl::Get().SetIdleTimerDisabled(disabled);
}

} // namespace

// --- creation -----------------------------------------------------------------------

void Platform::ImplInit()
{
    const PlatformSettings& settings = PlatformSettings::Get();
    PlatformImpl::Get().Init(settings.m_ScreenWidth, settings.m_ScreenHeight);

    CString model = ModelIdentifier();
    m_PhysicalDeviceType = DetectDevicePlatform(model.c_str());
    log::info.GetStream() << "Platform::device type " << model << "\n";

    // The screen never dims while the game runs.
    s_ScreenDimEnabled.store(false);
    // The same pair of calls that SetScreenDimEnabled(false) makes. Their order matters: the last
    // one leaves the timer disabled, in step with the flag stored above.
    ApplyIdleTimer(false);
    ApplyIdleTimer(true);

    debug::DebugMenu::Add("Core/Dump CocoaTouch Views", DumpViewHierarchy);
    debug::DebugMenu::Add("Core/Show Message Box", DebugShowMessageBox);
    debug::DebugMenu::Add("Core/Show Message Box (Main Thread)", DebugShowMessageBoxMainThread);

    // The first call to Get fixes the folders for the whole process, so a root or resource setting
    // has to be in place before this point.
    const PlatformFolders& folders = PlatformFolders::Get();
    Properties().Load(settings.m_PropertyListPath.empty() ? folders.m_Resources + "/published/properties.txt"
                                                            : settings.m_PropertyListPath);
    // Runs after Load, so that reading the file cannot come last and cover an override.
    for (const auto& [key, value] : settings.m_PropertyOverrides)
        Properties().Set(key, value);
}

// --- device and system --------------------------------------------------------------

int32_t Platform::GetUserInterfaceIdiom()
{
    const PlatformSettings& settings = PlatformSettings::Get();
    return PlatformRules::IdiomFor(settings.m_Idiom, settings.m_ScreenWidth, settings.m_ScreenHeight);
}

int32_t Platform::GetContentScale(int screenID) const
{
    // Only screen 0 exists; an unusable scale reads as 1.
    int32_t scale = PlatformSettings::Get().m_ContentScale;
    return screenID == 0 && scale > 0 ? scale : 1;
}

int32_t Platform::GetOrientation() const
{
    // Read once, so that the flag and the 3 or 1 derived from it agree even if another thread
    // calls SetLandscape in between.
    bool landscape = IsLandscape();
    return PlatformRules::InterfaceOrientationFor(PlatformImpl::Get().GetMainView(0) != nullptr,
                                                  PlatformSettings::Get().m_DeviceOrientation, landscape,
                                                  landscape ? 3 : 1);
}

bool Platform::IsMultitaskingSupported()
{
    return PlatformSettings::Get().m_MultitaskingSupported;
}

int32_t Platform::GetMusicPlayerState() const
{
    return PlatformRules::MusicPlayerStateFor(PlatformSettings::Get().LoadMusicPlaybackState());
}

bool Platform::GetScreenDimEnabled()
{
    return s_ScreenDimEnabled.load();
}

// With enabled true the timer is set to disabled and then to not disabled; with false it goes the
// other way round. Swapping the two writes would leave the screen doing the opposite of the stored
// flag.
void Platform::SetScreenDimEnabled(bool enabled)
{
    s_ScreenDimEnabled.store(enabled);
    // The second write is the one that stays.
    ApplyIdleTimer(enabled);
    ApplyIdleTimer(!enabled);
}

bool Platform::IsLandscape()
{
    return s_Landscape.load();
}

void Platform::SetLandscape(bool landscape)
{
    s_Landscape.store(landscape);
}

String Platform::GetDeviceName() const
{
    const CString& name = PlatformSettings::Get().m_DeviceName;
    if (!name.empty())
        return StringFromCString(name);
    // Zero-filled, and gethostname is offered one byte less than the size, so a name cut short at
    // 255 characters still ends in a terminator.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return String();
    return StringFromCString(host);
}

// This is the release of the running kernel, not the version of the distribution; empty when uname
// fails.
String Platform::GetDeviceVersion() const
{
    struct utsname names;
    if (uname(&names) != 0)
        return String();
    return StringFromCString(names.release);
}

std::vector<String> Platform::GetPreferredLanguages() const
{
    // An unset variable arrives as a null pointer, so FromEnvironment has to be given all four in
    // this order and tell null from text itself.
    return PreferredLanguages::FromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                               std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

String Platform::StringToLowerCase(const String& text)
{
    return UnicodeCase::ToLower(text);
}

String Platform::StringToUpperCase(const String& text)
{
    return UnicodeCase::ToUpper(text);
}

// A missing key and a key with an empty value both read as an empty string; callers cannot tell
// them apart.
String Platform::GetApplicationPropertyString(const String& key) const
{
    const CString* value = Properties().Find(StringToCString(key));
    return value ? StringFromCString(*value) : String();
}

// --- folders ----------------------------------------------------------------------------

CString Platform::GetResourcePath() const
{
    return PlatformFolders::Get().m_Resources;
}

CString Platform::GetDocumentPath() const
{
    return GetDocumentPathStatic();
}

CString Platform::GetDocumentPathStatic()
{
    return PlatformFolders::Get().m_Documents;
}

CString Platform::GetCachePath() const
{
    return PlatformFolders::Get().m_Caches;
}

CString Platform::GetTempPath() const
{
    return PlatformFolders::Get().m_Temp;
}

// The result counts mebibytes. An override of 0 or more is returned as it is, capped at
// UINT32_MAX, so 0 can play a full disk; a negative one means that the real file system is asked.
uint32_t Platform::GetDeviceFreeSpace() const
{
    const int64_t override = PlatformSettings::Get().LoadFreeSpaceOverride();
    if (override >= 0)
        return uint32_t(std::min<int64_t>(override, UINT32_MAX));
    struct statvfs status;
    // Measures the file system that holds the documents folder. A failed query gives 0, which
    // reads the same as no space left.
    if (statvfs(GetDocumentPath().c_str(), &status) != 0)
        return 0;
    // f_bavail counts the blocks an ordinary user may still take, in units of f_frsize. The cast
    // makes the product 64 bits wide: 262144 blocks of 4096 bytes are 1073741824 bytes, or 1024
    // MiB.
    return PlatformRules::MebibytesFromBytes(static_cast<uint64_t>(status.f_bavail) * status.f_frsize);
}

CString Platform::GetHardwareMachine()
{
    return ModelIdentifier();
}

// Returns the six bytes of the first suitable interface in the order getifaddrs lists them, or an
// empty vector when the list cannot be had or nothing fits.
std::vector<uint8_t> Platform::GetLinkLayerAddress()
{
    std::vector<uint8_t> address;
    struct ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return address;
    for (struct ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // ifa_addr can be null for an interface without an address, so that test must come before
        // the family is read. AF_PACKET is also what makes the cast to sockaddr_ll below valid.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        // Copies the bytes out, because link points into the list that freeifaddrs releases.
        address.assign(link->sll_addr, link->sll_addr + 6);
        break;
    }
    freeifaddrs(interfaces);
    return address;
}

// Writes the new content to a temporary file, flushes it and renames it over the target. A reader
// finds either the old file or the complete new one, and on failure the old file stays as it was.
// A size of 0 leaves an empty file.
bool Platform::ReplaceOwnerOnlyFile(const CString& path, const void* bytes, size_t size)
{
    const size_t slash = path.rfind('/');
    // The temporary file sits beside the target because rename cannot cross file systems.
    // "/a/b.key" gives "/a/.owner-only-XXXXXX" and plain "b.key" gives "./.owner-only-XXXXXX".
    CString temporary = (slash == CString::npos ? CString(".") : path.substr(0, slash)) + "/.owner-only-XXXXXX";
    // mkostemp makes the file with mode 0600 whatever the umask.
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    const auto* next = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    bool written = true;
    while (left > 0 && written) {
        // May take fewer bytes than offered, so the loop moves on by count until nothing is left.
        // An interrupted call is repeated with the same bytes; another error, or a count of 0,
        // ends the loop as a failure.
        const ssize_t count = write(file, next, left);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written) {
            next += count;
            left -= size_t(count);
        }
    }
    written = written && fsync(file) == 0;
    // close stands first in the condition so that the descriptor is released even when writing or
    // fsync has failed.
    written = close(file) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool Platform::ExcludeFileFromBackup(const CString& path)
{
    // Linux backs nothing up on the game's behalf; the attribute keeps the
    // mark for whatever backup the machine runs, as the one-byte flag 1.
    const uint8_t flag = 1;
    // Flags of 0 let the call create the attribute or replace it, so marking a file twice also
    // succeeds. The result is false when the file is missing or its file system takes no user
    // attributes.
    return setxattr(path.c_str(), "user.do-not-backup", &flag, 1, 0) == 0;
}

std::optional<std::array<uint8_t, Platform::kSealingKeySize>> Platform::GetSealingKey()
{
    // Behind "/var", beside the saves but outside "/savegames": the key must
    // never travel with a save that is copied or uploaded.
    return SealingKeyFile::LoadOrCreate(GetDocumentPathStatic() + "/var/sealing.key");
}

std::shared_ptr<IFileSystem> Platform::GetFileSystem()
{
    static PosixFileSystem s_FileSystem;
    // The deleter does nothing because the object is static; the default one would call delete on
    // memory that never came from new.
    return std::shared_ptr<IFileSystem>(&s_FileSystem, [](IFileSystem*) {});
}

// --- URLs and notifications -------------------------------------------------------------

bool Platform::CanOpenURL(const String& url) const
{
    return URLOpener::IsOpenable(StringToCString(url));
}

void Platform::OpenURL(const String& url)
{
    const PlatformSettings& settings = PlatformSettings::Get();
    CString text = StringToCString(url);
    // Checked before the headless branch, so a run without a desktop refuses the same URLs as a
    // normal one.
    if (!URLOpener::IsOpenable(text)) {
        log::info.GetStream() << "Platform::OpenURL refused a URL that is not http, https or file\n";
        return;
    }
    if (settings.m_Headless) {
        log::info.GetStream() << "Platform::OpenURL " << text << "\n";
        return;
    }
    if (!URLOpener::Open(settings.m_URLOpener, text))
        log::info.GetStream() << "Platform::OpenURL could not start " << settings.m_URLOpener << "\n";
}

// False without a platform object or when the property is missing or empty. Otherwise the mask is
// passed on even if it is 0, and the return value says whether it named at least one type.
bool Platform::RequestDeviceToken()
{
    Platform* platform = GetPlatform();
    if (!platform)
        return false;
    String types = platform->GetApplicationPropertyString(L"UIRemoteNotificationType");
    if (types.empty())
        return false;
    uint32_t mask = PlatformRules::RemoteNotificationTypeMask(types);
    PlatformImpl::Get().RegisterForRemoteNotifications(mask);
    return mask != 0;
}

// --- error handling ------------------------------------------------------------------------

void Platform::DebuggerBreak()
{
    // SIGTRAP ends a process that nobody is tracing, hence this test. It comes before the exchange
    // so that untraced calls do not use up the single break; a debugger attached later still gets
    // it.
    if (ReadTracerPid() == 0)
        return;
    // exchange returns the former value, so when several threads arrive together just one goes on
    // to raise the signal.
    if (s_DebuggerBreakDone.exchange(true))
        return;
    std::raise(SIGTRAP);
}

void Platform::RegisterErrorHandler() {}

void Platform::UnregisterErrorHandler() {}

// --- time ----------------------------------------------------------------------------------

int64_t Platform::GetTime()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Wall clock milliseconds, widened before multiplying: 5 s and 250999 us give 5250. The value
    // can jump when the system clock is set.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

// Microseconds of the same wall clock as GetTime, not a processor counter: 5 s and 250999 us give
// 5250999.
int64_t Platform::GetCPUTicks()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

// Milliseconds of the monotonic clock, which setting the system time does not move: 2 s and
// 345678901 ns give 2345. Only differences mean something; do not mix them with GetTime.
uint64_t Platform::GetMachAbsoluteTime()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

} // namespace qf
