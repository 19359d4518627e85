// Preference files over the platform's file system, written whole, and the
// newer-wins switch store.
#include "zorb/core/Preferences.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ValueArchive.h"

#include "qf/IFileSystem.h"
#include "qf/IOutputStream.h"
#include "qf/Platform.h"
#include "qf/ReplaceFile.h"

#include <array>
#include <filesystem>
#include <mutex>

namespace zorb {

namespace {

// An empty folder means start-up has not named it yet, and a null m_Files means the platform's own
// file system is used.
struct Folders {
    std::string m_Documents;
    std::string m_Caches;
    std::shared_ptr<qf::IFileSystem> m_Files;
};

Folders& TheFolders() {
    static Folders folders;
    return folders;
}

// Keys are the SDK's own names; anything that could leave the folder is
// refused rather than trusted.
bool IsPlainKey(std::string_view key) {
    // Besides the path separators and the dot names, a NUL is refused because the path is later
    // passed on through c_str(), which would cut "a\0b" down to "a" and reach another key's file.
    return !key.empty() && key != "." && key != ".." && key.find('/') == std::string_view::npos &&
           key.find('\0') == std::string_view::npos;
}

// Until start-up names the folders there is nowhere to keep a file: never
// the file system's root.
bool IsUsable(std::string_view key, bool inCaches) {
    // With an empty folder PathOf would give "/" plus the key, a file in the root.
    return IsPlainKey(key) && !GetPreferenceFolder(inCaches).empty();
}

// Returns its own shared reference, so a file system replaced in the middle of a load or save
// stays alive until that call is done.
std::shared_ptr<qf::IFileSystem> Files() {
    const std::shared_ptr<qf::IFileSystem>& files = TheFolders().m_Files;
    return files ? files : qf::Platform::GetFileSystem();
}

// Checks nothing itself: call it only after IsUsable has accepted the key and folder.
std::string PathOf(std::string_view key, bool inCaches) {
    return GetPreferenceFolder(inCaches) + "/" + std::string(key);
}

// A null m_FileKey marks a switch that is not persisted. LoadSwitch and SaveSwitch pass the key on
// as it is, so they must not be called for such a switch.
struct SwitchInfo {
    const char* m_ServerName;
    const char* m_FileKey;
    bool m_Default;
};

// Indexed by the numeric value of DefensiveSwitch, so the rows must stay in the order of that
// enum.
constexpr SwitchInfo kSwitches[kDefensiveSwitchCount] = {
    {"sendMacAddress", "UseMacAddress", true},
    {"sendUDID", "UseUdid", true},
    {"veloraLogoDisabled", nullptr, false},
    {"veloraUIDisabled", nullptr, false},
    {"veloraAutoLoginDisabled", nullptr, false},
    {"veloraLoginDisabled", nullptr, false},
};

// m_Lock guards m_Entries. An entry stays empty until the first update of its switch, and until
// then GetSwitch gives the default.
struct SwitchStore {
    std::mutex m_Lock;
    std::array<std::optional<ZORBCacheEntry>, kDefensiveSwitchCount> m_Entries;
};

SwitchStore& Switches() {
    static SwitchStore store;
    return store;
}

// A missing or empty file leaves the switch as it is. What is read goes through UpdateIfNewer, so
// a file loaded after the server's answer cannot replace a decision with the same or a later date.
void LoadSwitch(DefensiveSwitch which) {
    std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kSwitches[int(which)].m_FileKey, true);
    if (!bytes || bytes->empty())
        return;
    Value archived;
    if (!UnarchiveValue(bytes->data(), bytes->size(), archived) || !archived.IsDictionary()) {
        // Without a date this false gets in only while the switch has no dated entry, and the next
        // update, dated or not, replaces it.
        UpdateIfNewer(which, false, std::nullopt);
        return;
    }
    const ZORBCacheEntry entry = ZORBCacheEntry::initWithCoder(archived);
    std::optional<bool> value;
    if (entry.mData)
        value = entry.mData->AsBool(entry.mData->AsNumber() != 0);
    const std::optional<double> date = entry.mUpdateTimeStamp;
    UpdateIfNewer(which, value, date);
}

// Works on a copy of the entry, so the store's lock is not held while the file is written. A
// switch that was never updated writes nothing: its default does not become a stored decision. An
// empty archive is not written either, which leaves an older file in place.
void SaveSwitch(DefensiveSwitch which) {
    std::optional<ZORBCacheEntry> entry = GetSwitchEntry(which);
    if (!entry)
        return;
    std::vector<uint8_t> bytes = ArchiveValue(entry->encodeWithCoder(true));
    if (!bytes.empty())
        SavePreferences(bytes, kSwitches[int(which)].m_FileKey, true, false);
}

} // namespace

void SetPreferenceFolders(std::string documents, std::string caches) {
    TheFolders().m_Documents = std::move(documents);
    TheFolders().m_Caches = std::move(caches);
}

void SetPreferenceFileSystem(std::shared_ptr<qf::IFileSystem> files) {
    TheFolders().m_Files = std::move(files);
}

const std::string& GetPreferenceFolder(bool inCaches) {
    return inCaches ? TheFolders().m_Caches : TheFolders().m_Documents;
}

// The log line comes before the checks, so it also appears for a refused key or a missing file.
std::optional<std::vector<uint8_t>> LoadPreferences(std::string_view key, bool inCaches) {
    PRINT_LOG("Data Loaded -- Key: " + std::string(key));
    if (!IsUsable(key, inCaches))
        return std::nullopt;
    std::shared_ptr<qf::IFileSystem> files = Files();
    std::unique_ptr<qf::IInputStream> input = files->OpenInputStream(qf::CString(PathOf(key, inCaches).c_str()));
    if (!input)
        return std::nullopt;
    // An existing file without content gives an empty vector, not nullopt. LoadSwitch treats the
    // two alike, but other callers can tell them apart.
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    int read;
    while ((read = input->Read(buffer, int(sizeof buffer))) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    return bytes;
}

bool SavePreferences(const std::vector<uint8_t>& bytes, std::string_view key, bool inCaches, bool keepBackup,
                     bool ownerOnly) {
    if (!IsUsable(key, inCaches)) {
        PRINT_LOG("Data Saving Error -- Key: " + std::string(key));
        return false;
    }
    // A folder that cannot be created is not reported here: the return value depends on the write
    // below.
    std::error_code ignored;
    std::filesystem::create_directories(GetPreferenceFolder(inCaches), ignored);
    const std::string path = PathOf(key, inCaches);
    std::shared_ptr<qf::IFileSystem> files = Files();
    const bool saved = qf::ReplaceFile(
        *files, qf::CString(path.c_str()),
        [&](qf::IOutputStream& output) {
            // A short write counts as a failure. Empty content succeeds without calling Write, as
            // data() of an empty vector may be null.
            return bytes.empty() || output.Write(bytes.data(), int(bytes.size())) == int(bytes.size());
        },
        ownerOnly);
    if (!saved) {
        PRINT_LOG("Data Saving Error -- Key: " + std::string(key));
        return false;
    }
    PRINT_LOG("Data Saved -- Key: " + std::string(key));
    // The mark is set after each save because it belongs to the file now at this path, which the
    // save has just replaced. If marking fails, this is only logged and the save still returns
    // true.
    if (!inCaches && !keepBackup) {
        if (SetDoNotBackupAttributeToDocumentFile(path))
            PRINT_LOG("DoNotBackup Attribute Set -- Key: " + std::string(key));
        else
            PRINT_LOG("DoNotBackup Attribute error -- Key: " + std::string(key));
    }
    return true;
}

void ClearPreferences(std::string_view key, bool inCaches) {
    if (!IsUsable(key, inCaches))
        return;
    std::shared_ptr<qf::IFileSystem> files = Files();
    const qf::CString path(PathOf(key, inCaches).c_str());
    if (files->FileExists(path))
        files->DeleteFile(path);
}

bool SetDoNotBackupAttributeToDocumentFile(const std::string& path) {
    return qf::Platform::ExcludeFileFromBackup(qf::CString(path.c_str()));
}

// The comparison and the store happen under one lock, so two updates cannot both pass against the
// same old date.
void UpdateIfNewer(DefensiveSwitch which, std::optional<bool> value, std::optional<double> date) {
    SwitchStore& store = Switches();
    std::lock_guard<std::mutex> hold(store.m_Lock);
    std::optional<ZORBCacheEntry>& entry = store.m_Entries[size_t(which)];
    if (!entry)
        entry.emplace();
    // With a stored date of 100, an update dated 100 or without a date is dropped and one dated
    // 101 is taken. An entry without a date accepts any update.
    if (entry->mUpdateTimeStamp && (!date || *date <= *entry->mUpdateTimeStamp))
        return;
    // An update without a value clears the old one but still records its date, so GetSwitch goes
    // back to the default.
    entry->mData = value ? std::optional<Value>(Value::MakeBool(*value)) : std::nullopt;
    entry->mUpdateTimeStamp = date;
}

// Must not take the store's lock itself: GetSwitchEntry takes it, and std::mutex cannot be locked
// twice by one thread.
bool GetSwitch(DefensiveSwitch which) {
    std::optional<ZORBCacheEntry> entry = GetSwitchEntry(which);
    return entry && entry->mData ? entry->mData->AsBool() : kSwitches[int(which)].m_Default;
}

std::optional<ZORBCacheEntry> GetSwitchEntry(DefensiveSwitch which) {
    SwitchStore& store = Switches();
    std::lock_guard<std::mutex> hold(store.m_Lock);
    return store.m_Entries[size_t(which)];
}

void ResetDefensiveSwitches() {
    SwitchStore& store = Switches();
    std::lock_guard<std::mutex> hold(store.m_Lock);
    store.m_Entries = {};
}

const char* GetServerSwitchName(DefensiveSwitch which) {
    return kSwitches[int(which)].m_ServerName;
}

void UpdateIfNewer_GetUseMacAddress(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::UseMacAddress, value, date); }
void UpdateIfNewer_GetUseUdid(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::UseUdid, value, date); }
void UpdateIfNewer_VeloraLogoDisabled(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::VeloraLogoDisabled, value, date); }
void UpdateIfNewer_VeloraUIDisabled(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::VeloraUIDisabled, value, date); }
void UpdateIfNewer_VeloraAutoLoginDisabled(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::VeloraAutoLoginDisabled, value, date); }
void UpdateIfNewer_VeloraLoginDisabled(bool value, std::optional<double> date) { UpdateIfNewer(DefensiveSwitch::VeloraLoginDisabled, value, date); }
bool UseMacAddress() { return GetSwitch(DefensiveSwitch::UseMacAddress); }
bool UseUdid() { return GetSwitch(DefensiveSwitch::UseUdid); }
bool IsVeloraLogoDisabled() { return GetSwitch(DefensiveSwitch::VeloraLogoDisabled); }
bool IsVeloraUIDisabled() { return GetSwitch(DefensiveSwitch::VeloraUIDisabled); }
bool IsVeloraAutoLoginDisabled() { return GetSwitch(DefensiveSwitch::VeloraAutoLoginDisabled); }
bool IsVeloraLoginDisabled() { return GetSwitch(DefensiveSwitch::VeloraLoginDisabled); }

void LoadUseMacAddress() { LoadSwitch(DefensiveSwitch::UseMacAddress); }
void LoadUseUdid() { LoadSwitch(DefensiveSwitch::UseUdid); }
void SaveUseMacAddress() { SaveSwitch(DefensiveSwitch::UseMacAddress); }
void SaveUseUdid() { SaveSwitch(DefensiveSwitch::UseUdid); }

} // namespace zorb
