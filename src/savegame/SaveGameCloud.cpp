// The save game's bookkeeping for the online services: the downloaded cloud
// copy carried over, the last upload, the online and login data, the clock
// values kept in the save, and progress values read out of another database.
#include "savegame/SaveGame.h"

#include "savegame/ScrambleKey.h"
#include "game/Time.h"
#include "network/s3/SavegameFileInfo.h"

namespace qf::app {

namespace {

constexpr const char kCloudOnlineData[] = "online_data";
constexpr const char kCloudLoginData[] = "login_data";
constexpr const char kCloudFacebookData[] = "facebook_data";
constexpr const char kCloudMD5[] = "cloud_md5";
constexpr const char kCloudUploadTime[] = "cloud_uploadeddatetime";
constexpr const char kCloudDownloadUrl[] = "savegame_download_url";
constexpr const char kCloudHeadersUrl[] = "savegame_headers_url";
constexpr const char kCloudUpdateDialog[] = "show_cloudsave_update_dialog";
constexpr const char kCloudServerSkip[] = "server_skip";
constexpr const char kCloudServerSkipIncrement[] = "server_skip_increment";

void CloudWriteUploadInfo(serialization::Object root, const s3::SavegameFileInfo& info)
{
    root.Set(kCloudMD5, info.m_MD5.c_str());
    root.Set<int32_t>(kCloudUploadTime, info.m_UploadTime);
}

} // namespace

void SaveGame::CloneIntoDownloadedSave(serialization::Database& downloaded)
{
    serialization::Object root = downloaded.GetRoot();
    if (!root.IsValid())
        return;
    const serialization::Object login = GetLoginData();
    const serialization::Object online = GetOnlineData();
    downloaded.BeginClone(*m_Database);
    downloaded.CloneObjectStructs(login);
    downloaded.CloneObjectStructs(online);
    root.Set(kCloudLoginData, downloaded.CloneObject(login));
    root.Set(kCloudOnlineData, downloaded.CloneObject(online));
    root.Unset(kCloudFacebookData);
}

void SaveGame::SetLastUploadedInfo(const s3::SavegameFileInfo& info)
{
    CloudWriteUploadInfo(GetRoot(), info);
}

void SaveGame::SetLastUploadedInfoInDb(serialization::Database& database, const s3::SavegameFileInfo& info)
{
    CloudWriteUploadInfo(database.GetRoot(), info);
}

bool SaveGame::CheckLastUploadedInfo(const s3::SavegameFileInfo& info) const
{
    const serialization::Object root = m_Database->GetRoot();
    const char* md5 = root.Get(kCloudMD5, "");
    if (info.m_MD5 != md5)
        return true;
    return root.Get<int32_t>(kCloudUploadTime, -1) != info.m_UploadTime;
}

serialization::Object SaveGame::GetOnlineData()
{
    return GetRoot().GetOrCreateObject(kCloudOnlineData);
}

serialization::Object SaveGame::GetLoginData()
{
    return GetRoot().GetOrCreateObject(kCloudLoginData);
}

void SaveGame::SetSavegameDownloadUrl(const std::string& url)
{
    GetOnlineData().Set(kCloudDownloadUrl, url.c_str());
}

void SaveGame::SetSavegameHeadersUrl(const std::string& url)
{
    GetOnlineData().Set(kCloudHeadersUrl, url.c_str());
}

std::string SaveGame::GetSavegameDownloadUrl()
{
    return GetOnlineData().Get(kCloudDownloadUrl, "");
}

std::string SaveGame::GetSavegameHeadersUrl()
{
    return GetOnlineData().Get(kCloudHeadersUrl, "");
}

void SaveGame::ClearSavegameUrls()
{
    SetSavegameHeadersUrl("");
    SetSavegameDownloadUrl("");
}

void SaveGame::ClearOnlineCache()
{
    ClearSavegameUrls();
}

bool SaveGame::ShouldShowCloudsaveUpdateDialog()
{
    return GetOnlineData().Get<bool>(kCloudUpdateDialog, true);
}

void SaveGame::CloudsaveUpdateDialogDismissed()
{
    GetOnlineData().Set(kCloudUpdateDialog, false);
}

int SaveGame::GetServerTimeOffset() const
{
    return m_Database->GetRoot().Get<int32_t>(kCloudServerSkip, 0);
}

int SaveGame::GetServerTimeOffsetIncrement() const
{
    return m_Database->GetRoot().Get<int32_t>(kCloudServerSkipIncrement, 0);
}

void SaveGame::AdjustServerTimeOffsetIncrement(int delta)
{
    GetRoot().Set<int32_t>(kCloudServerSkipIncrement, GetServerTimeOffsetIncrement() + delta);
}

void SaveGame::ApplyServerTimeOffsetIncrement()
{
    GetRoot().Set<int32_t>(kCloudServerSkip, GetServerTimeOffset() + GetServerTimeOffsetIncrement());
    GetRoot().Set<int32_t>(kCloudServerSkipIncrement, 0);
}

void SaveGame::SetOriginTime(int64_t time)
{
    GetRoot().Set<int64_t>("origin_time", time);
}

int64_t SaveGame::GetOriginTime() const
{
    return m_Database->GetRoot().Get<int64_t>("origin_time", 0);
}

void SaveGame::SetupOriginTime()
{
    SetOriginTime(Time::m_Time.GetStartOfWeekLocal());
}

void SaveGame::SetLastSaveTime(int64_t time)
{
    GetRoot().Set<int64_t>("realtime", time);
}

int64_t SaveGame::GetLastSaveTime() const
{
    return m_Database->GetRoot().Get<int64_t>("realtime", 0);
}

int SaveGame::GetGameTimeAbsolute() const
{
    return FindPlayerData().Get<int32_t>("timeAbsolute", 0);
}

void SaveGame::SetGameTimeAbsolute(int time)
{
    GetPlayerData().Set<int32_t>("timeAbsolute", time);
}

int SaveGame::GetTownmapZebCountFromDb(serialization::Database& database)
{
    return database.GetRoot().Get<int32_t>("townmap_zeb_count", 0);
}

int SaveGame::GetTownmapValueFromDb(serialization::Database& database)
{
    return database.GetRoot().GetObject(kPlayerDataName).Get<int32_t>("townmapValue", 0);
}

int SaveGame::ReadProgressValueFromDb(serialization::Database& database, const char* objectName,
                                      const char* valueName)
{
    const serialization::Object root = database.GetRoot();
    const uint32_t key = root.Get<unsigned int>("synchronization", 0);
    return ReadScrambledValue(root.GetObject(objectName), valueName, key);
}

int SaveGame::GetMetascoreLevelFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, "metascore", "level");
}

int SaveGame::GetMetascoreXPFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, "metascore", "xp");
}

int SaveGame::GetMoneyFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, kPlayerDataName, "money");
}

int SaveGame::GetLifestylePointsFromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, kPlayerDataName, "lifeStylePoints");
}

int SaveGame::GetCurrency3FromDb(serialization::Database& database)
{
    return ReadProgressValueFromDb(database, kPlayerDataName, "currency3");
}

} // namespace qf::app
