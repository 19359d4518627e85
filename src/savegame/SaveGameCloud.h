// The save's bookkeeping for the cloud copy: this device's login and online
// data carried into a downloaded save, the last upload, the download links
// and the update dialog, and the progress values read out of a downloaded
// save's own database.
#pragma once

#include <string>

namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

namespace s3 {
struct SavegameFileInfo;
} // namespace s3

class SaveGame;

class SaveGameCloud {
public:
    // Reads and writes the root of `save`'s database.
    explicit SaveGameCloud(SaveGame& save) : m_Save(save) {}
    SaveGameCloud(const SaveGameCloud&) = delete;
    SaveGameCloud& operator=(const SaveGameCloud&) = delete;

    // Carries this device's "login_data" and "online_data" into a downloaded
    // save and removes its "facebook_data".
    void CloneIntoDownloadedSave(serialization::Database& downloaded);

    // ---- The last upload ----

    void SetLastUploadedInfo(const s3::SavegameFileInfo& info);
    static void SetLastUploadedInfoInDb(serialization::Database& database, const s3::SavegameFileInfo& info);
    // True when the cloud save differs from the last upload recorded here.
    bool CheckLastUploadedInfo(const s3::SavegameFileInfo& info) const;

    // ---- Online data: made when absent ----

    serialization::Object GetOnlineData();
    serialization::Object GetLoginData();
    void SetSavegameDownloadUrl(const std::string& url);
    void SetSavegameHeadersUrl(const std::string& url);
    std::string GetSavegameDownloadUrl();
    std::string GetSavegameHeadersUrl();
    void ClearSavegameUrls();
    void ClearOnlineCache();
    bool ShouldShowCloudsaveUpdateDialog();
    void CloudsaveUpdateDialogDismissed();

    // ---- Values of another database (a downloaded save) ----

    static int GetTownmapZebCountFromDb(serialization::Database& database);
    static int GetTownmapValueFromDb(serialization::Database& database);
    // Unscrambled with the key of that database's own "synchronization".
    static int GetMetascoreLevelFromDb(serialization::Database& database);
    static int GetMetascoreXPFromDb(serialization::Database& database);
    static int GetMoneyFromDb(serialization::Database& database);
    static int GetLifestylePointsFromDb(serialization::Database& database);
    static int GetCurrency3FromDb(serialization::Database& database);

private:
    static int ReadProgressValueFromDb(serialization::Database& database, const char* objectName,
                                       const char* valueName);

    SaveGame& m_Save;
};

} // namespace qf::app
