// Feeds arbitrary bytes to the cloud save's download conversion as a copy
// whose MD5 matches (the same answer carries both, so a matching MD5 proves
// nothing): the raw download is turned into the downloaded save beside a
// running save, whose values the cloud-save page then reads. Nothing crashes,
// and the running save's newest generation stays as it was.
#include "network/live/CloudSaveActions.h"
#include "network/s3/SavegameFileInfo.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCloud.h"
#include "savegame/generic/SafeSaveFile.h"

#include "FailingFileSystem.h"
#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using qf::app::SaveGame;
using qf::app::SaveGameCloud;

volatile int g_DownloadedSaveSink;

// "/savegames" (syncs skipped: no power is cut here), "/tmp" and the
// published content, and a running save written once as its newest
// generation.
class DownloadFolders {
public:
    DownloadFolders() : m_Folder("downloaded-save"), m_Root(m_Folder.GetRoot())
    {
        auto posix = std::make_shared<qf::PosixFileSystem>();
        m_Files = std::make_shared<zt::FailingFileSystem>(posix);
        m_Files->SkipSyncs(true);
        std::filesystem::create_directories(m_Root + "/savegames");
        std::filesystem::create_directories(m_Root + "/tmp");
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(m_Files, qf::CString((m_Root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, qf::CString((m_Root + "/tmp").c_str()), "/tmp");
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        if (!SaveGame::ReopenSafeSaveFile())
            std::abort();
        m_Running = std::make_shared<SaveGame>();
        // The device's own login and online data, carried into every copy.
        m_Running->GetCloud().GetLoginData().Set("enabled", true);
        m_Running->GetCloud().SetSavegameDownloadUrl("http://127.0.0.1:1/storage/member-1.sav");
        // A fuzzing tree builds no content: without the save's template the
        // running save may have no generation, which must stay so too.
        m_Running->Save();
        m_RunningMD5 = NewestGenerationMD5();
    }

    SaveGame& GetRunning() { return *m_Running; }

    static std::string NewestGenerationMD5()
    {
        std::unique_ptr<qf::app::generic::SafeSaveFile::InputStream> stream =
            SaveGame::GetSafeSaveFile().StartRead();
        if (!stream)
            return std::string();
        const qf::CString md5 = stream->GetMD5();
        return std::string(md5.c_str(), md5.size());
    }
    const std::string& GetRunningMD5() const { return m_RunningMD5; }

    void WriteRawDownload(const uint8_t* data, size_t size) const
    {
        SaveGame::CleanUpCloudsaveDownloadFiles();
        if (!zt::FuzzFolder::WriteFile(m_Root + "/tmp/rawsavedownload.sb", data, size))
            std::abort();
    }

private:
    zt::FuzzFolder m_Folder;
    std::string m_Root;
    std::shared_ptr<zt::FailingFileSystem> m_Files;
    std::shared_ptr<SaveGame> m_Running;
    std::string m_RunningMD5;
};

// The MD5 the download's answer would carry: the raw file's own.
std::string RawMD5()
{
    std::unique_ptr<qf::IInputStream> raw = qf::VFS::GetVFS()->OpenInputStream(SaveGame::GetRawDownloadedSaveGamePath());
    if (!raw)
        std::abort();
    const qf::CString md5 = raw->GetMD5();
    return std::string(md5.c_str(), md5.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DownloadFolders folders;
    folders.WriteRawDownload(data, size);

    qf::app::s3::SavegameFileInfo info;
    info.m_Exists = true;
    info.m_MD5 = RawMD5();
    info.m_DeviceName = L"Fuzzing device";
    info.m_UploadTime = 1700000000;
    info.m_SaveVersionNumber = 1;
    std::unique_ptr<qf::serialization::Database> converted;
    const char* failure = nullptr;
    const qf::app::OnlineAction_Error error =
        qf::app::DownloadSaveAction::ConvertRawDownload(folders.GetRunning(), info, converted, failure);
    if ((error == qf::app::OnlineAction_Error_None) != (converted != nullptr))
        std::abort();
    if (converted) {
        // The page's values, read from the converted copy as written.
        qf::serialization::Database written(qf::CString(SaveGame::GetDownloadedSaveGamePath()),
                                            qf::serialization::Database::kLoadCopy);
        for (qf::serialization::Database* database : {converted.get(), &written}) {
            if (!database->IsValid())
                continue;
            g_DownloadedSaveSink = SaveGameCloud::GetMoneyFromDb(*database) +
                                   SaveGameCloud::GetLifestylePointsFromDb(*database) +
                                   SaveGameCloud::GetCurrency3FromDb(*database) +
                                   SaveGameCloud::GetTownmapZebCountFromDb(*database) +
                                   SaveGameCloud::GetTownmapValueFromDb(*database) +
                                   SaveGameCloud::GetMetascoreLevelFromDb(*database) +
                                   SaveGameCloud::GetMetascoreXPFromDb(*database);
        }
    } else if (failure == nullptr) {
        std::abort();
    }
    // Whatever the copy held, the running save is as it was.
    if (DownloadFolders::NewestGenerationMD5() != folders.GetRunningMD5())
        std::abort();
    return 0;
}
