// Feeds arbitrary bytes to the ad placement data as a downloaded copy of
// "burstly_ads": loaded, then every question the game asks of it, for the
// game's own ad ids and at a few player levels, including the views it
// makes (on the fuzzing thread, which is the main thread).
//
// Input: the data file.
#include "FuzzFolder.h"
#include "burstly/IBurstlyView.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "store/BurstlyAdData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

volatile int g_AdDataSink;

class AdDataFolders {
public:
    AdDataFolders() : m_Folder("addata"), m_Root(m_Folder.GetRoot())
    {
        std::filesystem::create_directories(m_Root + "/published/data");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString((m_Root + "/published").c_str()),
                                 "/published");
        qf::Platform::GetPlatform();
    }
    const std::string& GetRoot() const { return m_Root; }

private:
    zt::FuzzFolder m_Folder;
    const std::string m_Root;
};

AdDataFolders& AdDataFiles()
{
    static AdDataFolders* s_Folders = new AdDataFolders();
    return *s_Folders;
}

int s_AdDataLevel = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AdDataFolders& folders = AdDataFiles();
    // A new name each time would only fill the folder; the file is
    // replaced by renaming, as the updater does, since a loaded copy stays
    // mapped.
    const std::string path = folders.GetRoot() + "/published/data/burstly_ads.sb";
    if (!zt::FuzzFolder::WriteFile(path + ".tmp", data, size))
        return 0;
    std::error_code error;
    std::filesystem::rename(path + ".tmp", path, error);
    if (error)
        return 0;
    qf::app::BurstlyAdData ads { qf::CString() };
    ads.Load(qf::CString("/published/data/burstly_ads.sb"));
    qf::app::BurstlyAdData::SetLevelReader([](int& level) {
        level = s_AdDataLevel;
        return s_AdDataLevel >= 0;
    });
    const char* const ids[] = { "default", "resume", "pause", "Offerwall", "VNSquared", "" };
    for (int level : { -1, 0, 5, 1000 }) {
        s_AdDataLevel = level;
        for (const char* id : ids) {
            const qf::app::Symbol symbol(id);
            if (const qf::app::BurstlyAdData::AdData* ad = ads.Find(symbol)) {
                qf::app::BurstlyAdData::AdZone zone;
                g_AdDataSink = g_AdDataSink + int(ads.GetAdZone(*ad, zone)) + int(ad->m_Zones.size());
            }
        }
        std::string zone;
        g_AdDataSink = g_AdDataSink + int(ads.GetOfferwallZoneID(zone)) + int(ads.GetVNSquaredZoneID(zone)) +
                       int(zone.size());
    }
    for (const char* id : ids) {
        if (std::shared_ptr<qf::burstly::IBurstlyView> banner = ads.CreateBanner(qf::app::Symbol(id)))
            banner->HideAndDestroy();
        ads.CreateInterstitial(qf::app::Symbol(id))->HideAndDestroy();
    }
    qf::Platform::PumpMainThreadQueue();
    qf::app::BurstlyAdData::SetLevelReader(nullptr);
    return 0;
}
