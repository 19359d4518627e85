// Feeds arbitrary bytes to the game's data readers as a database image: the
// tuning values read from it as the root of a loaded database, as the newer
// downloaded copy of a data set (the version rule compares it with a valid
// shipped copy), as a content update of the tuning values and of an
// UpdatableDatabase, and as the source that the tuning override is saved from.
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryInputStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "symbols/DataUpdater.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char kGameDataFuzzSet[] = "fuzzed";

volatile int g_GameDataSink;

// "/published", "/updates" and "/savegames" below a folder of the process's
// own, removed at exit; the shipped copy of the fuzzed data set is valid.
class GameDataFolders {
public:
    GameDataFolders()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zt-gamedata-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        for (const char* folder : { "/published/data", "/updates", "/savegames" })
            std::filesystem::create_directories(m_Root + folder);
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(files, qf::CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(files, qf::CString((m_Root + "/updates").c_str()), "/updates");
        vfs->Mount(files, qf::CString((m_Root + "/savegames").c_str()), "/savegames");

        qf::serialization::Database shipped;
        qf::serialization::Object root = shipped.CreateObject();
        root.Set("stream_version", 1);
        root.Set("version", 1);
        if (!shipped.Save(qf::app::DataUpdater::GetOriginalPath(kGameDataFuzzSet)))
            std::abort();
    }
    ~GameDataFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    bool WriteDownloaded(const uint8_t* data, size_t size) const
    {
        const std::string path = m_Root + "/updates/" + kGameDataFuzzSet + ".sb";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        // An empty input may come as a null pointer, which fwrite must not be given.
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }
    void RemoveOverride() const
    {
        std::error_code ignored;
        std::filesystem::remove(m_Root + "/savegames/tweaks.sb", ignored);
    }

private:
    std::string m_Root;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const GameDataFolders folders;
    using namespace qf::app;

    {
        qf::MemoryInputStream stream(data, uint32_t(size));
        qf::serialization::Database database(stream);
        Tweaks::LoadFromRoot(database.GetRoot());
        DataUpdater::Versions versions;
        versions.ReadFrom(database.GetRoot());
        g_GameDataSink = versions.m_StreamVersion ^ versions.m_Version ^ Tweaks::GAME_TIME_RATIO;
    }

    folders.RemoveOverride();
    if (!folders.WriteDownloaded(data, size))
        return 0;
    const qf::CString downloaded = DataUpdater::GetUpdatePath(kGameDataFuzzSet);
    {
        UpdatableDatabase dataSet(kGameDataFuzzSet);
        dataSet.m_KeepPreviousDatabases = true;
        int changes = 0;
        dataSet.SetChangedHandler([&changes](const UpdatableDatabase& changed) {
            changes += changed.IsValid() ? 1 : 0;
            changed.GetRoot().Get<int>("version");
        });
        dataSet.ApplyDatabaseUpdate(downloaded);
        const qf::serialization::Enum awards = dataSet.GetEnum("AwardType");
        g_GameDataSink = changes + awards.GetValue("AWARD_NONE") +
                         DataUpdater::GetLatestVersionsFor(kGameDataFuzzSet).m_Version;
    }

    Tweaks::GetUpdatable()->ApplyDatabaseUpdate(downloaded);
    // The override is written from the fuzzed source and read back at start-up.
    if (Tweaks::Save(downloaded))
        Tweaks::Load();
    return 0;
}
