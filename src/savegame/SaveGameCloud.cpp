// The save game's bookkeeping for the online services: the downloaded cloud
// copy carried over, the last upload, the online and login data, and
// progress values read out of another database.
#include "savegame/SaveGameCloud.h"

#include "savegame/SaveGame.h"

#include "savegame/ScrambleKey.h"
#include "network/s3/SavegameFileInfo.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

namespace {

// Keeps the cloud bookkeeping in two places of the save's database: the MD5 and time of the last
// upload lie directly in the root, while the download links and the dialog flag lie in
// "online_data". That split decides what a downloaded save inherits: CloneIntoDownloadedSave
// brings over the login and online objects but not the upload record, which
// SetLastUploadedInfoInDb writes separately. The FromDb readers are static and use just the
// database passed to them, so this save's own values play no part in their results.
constexpr const char kCloudOnlineData[] = "online_data";
constexpr const char kCloudLoginData[] = "login_data";
constexpr const char kCloudFacebookData[] = "facebook_data";
constexpr const char kCloudMD5[] = "cloud_md5";
constexpr const char kCloudUploadTime[] = "cloud_uploadeddatetime";
constexpr const char kCloudDownloadUrl[] = "savegame_download_url";
constexpr const char kCloudHeadersUrl[] = "savegame_headers_url";
constexpr const char kCloudUpdateDialog[] = "show_cloudsave_update_dialog";

// Shared by both setters, so this save and another database get the record under the same names
// and types that CheckLastUploadedInfo reads back.
void CloudWriteUploadInfo(serialization::Object root, const s3::SavegameFileInfo& info)
{
    root.Set(kCloudMD5, info.m_MD5.c_str());
    root.Set<int32_t>(kCloudUploadTime, info.m_UploadTime);
}

} // namespace

void SaveGameCloud::CloneIntoDownloadedSave(serialization::Database& downloaded)
{
    serialization::Object root = downloaded.GetRoot();
    // Checked before the getters below, because they would make missing objects in this save even
    // when nothing can be cloned.
    if (!root.IsValid())
        return;
    const serialization::Object login = GetLoginData();
    const serialization::Object online = GetOnlineData();
    downloaded.BeginClone(m_Save.GetDatabase());
    downloaded.CloneObjectStructs(login);
    downloaded.CloneObjectStructs(online);
    // Replaces whatever login and online data the downloaded save came with. The online object is
    // taken whole, so this device's links and a dismissed dialog come along.
    root.Set(kCloudLoginData, downloaded.CloneObject(login));
    root.Set(kCloudOnlineData, downloaded.CloneObject(online));
    root.Unset(kCloudFacebookData);
}

void SaveGameCloud::SetLastUploadedInfo(const s3::SavegameFileInfo& info)
{
    CloudWriteUploadInfo(m_Save.GetRoot(), info);
}

void SaveGameCloud::SetLastUploadedInfoInDb(serialization::Database& database, const s3::SavegameFileInfo& info)
{
    CloudWriteUploadInfo(database.GetRoot(), info);
}

// A difference in either value is enough: the same MD5 with a time one second later still counts
// as a different save.
bool SaveGameCloud::CheckLastUploadedInfo(const s3::SavegameFileInfo& info) const
{
    const serialization::Object root = m_Save.GetDatabase().GetRoot();
    const char* md5 = root.Get(kCloudMD5, "");
    if (info.m_MD5 != md5)
        return true;
    return root.Get<int32_t>(kCloudUploadTime, -1) != info.m_UploadTime;
}

// Not const because a read can write: an absent object is made in the root, and the link and
// dialog getters built on this do the same.
serialization::Object SaveGameCloud::GetOnlineData()
{
    return m_Save.GetRoot().GetOrCreateObject(kCloudOnlineData);
}

serialization::Object SaveGameCloud::GetLoginData()
{
    return m_Save.GetRoot().GetOrCreateObject(kCloudLoginData);
}

void SaveGameCloud::SetSavegameDownloadUrl(const std::string& url)
{
    GetOnlineData().Set(kCloudDownloadUrl, url.c_str());
}

void SaveGameCloud::SetSavegameHeadersUrl(const std::string& url)
{
    GetOnlineData().Set(kCloudHeadersUrl, url.c_str());
}

std::string SaveGameCloud::GetSavegameDownloadUrl()
{
    // The returned string holds its own copy of the text, so later writes to the database don't
    // affect it.
    return GetOnlineData().Get(kCloudDownloadUrl, "");
}

std::string SaveGameCloud::GetSavegameHeadersUrl()
{
    return GetOnlineData().Get(kCloudHeadersUrl, "");
}

// Stores empty text and leaves the fields in place. The getters fall back to the same empty text,
// so a cleared link and one never set look alike to callers.
void SaveGameCloud::ClearSavegameUrls()
{
    SetSavegameHeadersUrl("");
    SetSavegameDownloadUrl("");
}

// The dialog flag and the login data stay as they are.
void SaveGameCloud::ClearOnlineCache()
{
    ClearSavegameUrls();
}

bool SaveGameCloud::ShouldShowCloudsaveUpdateDialog()
{
    return GetOnlineData().Get<bool>(kCloudUpdateDialog, true);
}

// No method of this class sets the flag back to true, so the dismissal lasts as long as this
// "online_data" does.
void SaveGameCloud::CloudsaveUpdateDialogDismissed()
{
    GetOnlineData().Set(kCloudUpdateDialog, false);
}

// Stored unscrambled, as is the townmap value below, so neither needs the key.
int SaveGameCloud::GetTownmapZebCountFromDb(serialization::Database& database)
{
    return database.GetRoot().Get<int32_t>("townmap_zeb_count", 0);
}

int SaveGameCloud::GetTownmapValueFromDb(serialization::Database& database)
{
    return database.GetRoot().GetObject(SaveGame::kPlayerDataName).Get<int32_t>("townmapValue", 0);
}

// The key has to come from the same database as the value; this save's own key would unscramble
// another save's numbers wrongly. An absent key reads as 0.
int SaveGameCloud::ReadProgressValueFromDb(serialization::Database& database, const char* objectName,
                                           const char* valueName)
{
    const serialization::Object root = database.GetRoot();
    const uint32_t key = root.Get<unsigned int>("synchronization", 0);
    return ReadScrambledValue(root.GetObject(objectName), valueName, key);
}

int SaveGameCloud::GetMetascoreLevelFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, "metascore", "level");
}

int SaveGameCloud::GetMetascoreXPFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, "metascore", "xp");
}

// This and the next two values lie in "player_data", while the level and XP above lie in
// "metascore".
int SaveGameCloud::GetMoneyFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, SaveGame::kPlayerDataName, "money");
}

int SaveGameCloud::GetLifestylePointsFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, SaveGame::kPlayerDataName, "lifeStylePoints");
}

int SaveGameCloud::GetCurrency3FromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, SaveGame::kPlayerDataName, "currency3");
}

} // namespace qf::app
