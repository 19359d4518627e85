// The SDK's small persistent items, one file per key in its Documents or
// Caches folder, and the defensive switches through which the server turns
// parts of the SDK off, each value kept with the date it was decided so a
// newer decision always wins.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/core/ZORBCacheEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {
class IFileSystem;
}

namespace zorb {

// The folders the files go to; start-up points them into the process's
// documents and caches roots.
void SetPreferenceFolders(std::string documents, std::string caches);
const std::string& GetPreferenceFolder(bool inCaches);
// The file system the files go through: the platform's, unless a test puts
// a recording one in; null puts the platform's back.
void SetPreferenceFileSystem(std::shared_ptr<qf::IFileSystem> files);

// The file's bytes; nothing when it does not exist or the key is not a
// plain file name. Logs "Data Loaded -- Key: <key>".
std::optional<std::vector<uint8_t>> LoadPreferences(std::string_view key, bool inCaches);
// Writes the file whole (an older one stays until the new one is complete).
// A file in Documents saved without `keepBackup` is marked to be left out of
// backups. With `ownerOnly` the file, and the copy it is written to first,
// are this user's alone from their creation on. False when the key is not a
// plain file name or the write failed.
bool SavePreferences(const std::vector<uint8_t>& bytes, std::string_view key, bool inCaches, bool keepBackup,
                     bool ownerOnly = false);
void ClearPreferences(std::string_view key, bool inCaches);
bool SetDoNotBackupAttributeToDocumentFile(const std::string& path);

// The six switches in one process-wide store.
enum class DefensiveSwitch { UseMacAddress, UseUdid, VeloraLogoDisabled, VeloraUIDisabled, VeloraAutoLoginDisabled, VeloraLoginDisabled };
inline constexpr int kDefensiveSwitchCount = 6;

// Stores `value` and `date` unless the switch already has a date that
// `date` does not pass (an equal date keeps the first value).
void UpdateIfNewer(DefensiveSwitch which, std::optional<bool> value, std::optional<double> date);
// The stored value, or the default: true for the two send switches, false
// for the four disabling ones.
bool GetSwitch(DefensiveSwitch which);
// The switch's entry (its value a truth value, the date it was decided),
// nothing before its first update.
std::optional<ZORBCacheEntry> GetSwitchEntry(DefensiveSwitch which);
// Forgets every switch (a new start of the SDK).
void ResetDefensiveSwitches();
// The server's name of each switch in the defensive-switches answer.
const char* GetServerSwitchName(DefensiveSwitch which);

void UpdateIfNewer_GetUseMacAddress(bool value, std::optional<double> date);
void UpdateIfNewer_GetUseUdid(bool value, std::optional<double> date);
void UpdateIfNewer_VeloraLogoDisabled(bool value, std::optional<double> date);
void UpdateIfNewer_VeloraUIDisabled(bool value, std::optional<double> date);
void UpdateIfNewer_VeloraAutoLoginDisabled(bool value, std::optional<double> date);
void UpdateIfNewer_VeloraLoginDisabled(bool value, std::optional<double> date);
bool UseMacAddress();
bool UseUdid();
bool IsVeloraLogoDisabled();
bool IsVeloraUIDisabled();
bool IsVeloraAutoLoginDisabled();
bool IsVeloraLoginDisabled();

// The two persisted switches: read from and written to their Caches files
// ("UseMacAddress", "UseUdid"). A file that does not read feeds false
// without a date, as a refusal the server has not contradicted yet.
void LoadUseMacAddress();
void LoadUseUdid();
void SaveUseMacAddress();
void SaveUseUdid();

} // namespace zorb
