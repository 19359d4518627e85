// Records a start-work alarm of the player's Zeb in the save below a root, as
// the game makes one, so that a later run can be launched from the alarm's
// notification (tools/exit-repeat's alarm launch).
//
// Usage: zebtown_alarm_record ROOT ALARM_ID
// Prints the Zeb's map location; exit status 0, 1 when the root holds no save
// with a player's Zeb or the save could not be written, 2 on bad use.
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "savegame/generic/SafeSaveFile.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

// The start-work alarm an hour from now; the Zeb's location, empty on failure.
std::string RecordStartWorkAlarm(const std::string& root, const char* alarmId)
{
    using namespace qf::app;
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    auto posix = std::make_shared<qf::PosixFileSystem>();
    std::error_code ignored;
    std::filesystem::create_directories(root + "/alarm-tmp", ignored);
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((root + "/documents/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((root + "/alarm-tmp").c_str()), "/tmp");
    std::string location;
    if (!SaveGame::ReopenSafeSaveFile())
        return location;
    SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
    if (saves.empty())
        return location;
    SaveGame& game = *saves.front();
    const std::shared_ptr<const ZebRecord> zeb = std::as_const(game).GetZebRecord(game.GetPlayerZeb());
    if (!zeb)
        return location;
    location = zeb->GetMapLocation().c_str();
    const VN::StdC::DateTime date(VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC).GetSeconds() + 3600);
    game.AddAlarm(alarmId, Symbol("ALARM_STARTWORK"), Symbol("TOWN"), zeb->GetID(), date, L"Time for work");
    std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
    if (!writer || !game.GetDatabase().Save(*writer))
        location.clear();
    if (writer) {
        writer->Close();
        if (writer->HadError())
            location.clear();
    }
    vfs->Clear();
    return location;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zebtown_alarm_record ROOT ALARM_ID\n");
        return 2;
    }
    const std::string location = RecordStartWorkAlarm(argv[1], argv[2]);
    if (location.empty()) {
        std::fprintf(stderr, "zebtown_alarm_record: no save with a player's Zeb could be changed below %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", location.c_str());
    return 0;
}
