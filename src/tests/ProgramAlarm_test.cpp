// The program launched from a local notification: a first run makes and
// saves the game, the test records a start-work alarm of the player's Zeb in
// that save, and the next run, launched from the alarm's notification, starts
// where the Zeb is; a notification that no saved alarm has starts as usual.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "savegame/SaveGame.h"
#include "TestSupport.h"
#include "savegame/ZebRecord.h"
#include "savegame/generic/SafeSaveFile.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kProgramAlarmId = "424242";

size_t ProgramAlarmCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Records the start-work alarm of the player's Zeb in the save under `root`
// and answers the Zeb's map location; empty on failure.
std::string ProgramAlarmRecord(const std::string& root)
{
    using namespace qf::app;
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    auto posix = std::make_shared<qf::PosixFileSystem>();
    std::filesystem::create_directories(root + "/alarm-tmp");
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((root + "/documents/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((root + "/alarm-tmp").c_str()), "/tmp");
    std::string location;
    if (SaveGame::ReopenSafeSaveFile()) {
        SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
        if (!saves.empty()) {
            SaveGame& game = *saves.front();
            const std::shared_ptr<const ZebRecord> zeb = std::as_const(game).GetZebRecord(game.GetPlayerZeb());
            if (zeb) {
                location = zeb->GetMapLocation().c_str();
                // As the game makes it: the alarm leads to the town; the Zeb's
                // place is read when the game opens.
                const VN::StdC::DateTime date(VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC).GetSeconds() + 3600);
                game.AddAlarm(kProgramAlarmId, qf::app::Symbol("ALARM_STARTWORK"), qf::app::Symbol("TOWN"), zeb->GetID(),
                              date, L"Time for work");
                std::unique_ptr<generic::SafeSaveFile::OutputStream> writer =
                    SaveGame::GetSafeSaveFile().StartWrite();
                if (!writer || !game.GetDatabase().Save(*writer))
                    location.clear();
                if (writer) {
                    writer->Close();
                    if (writer->HadError())
                        location.clear();
                }
            }
        }
    }
    vfs->Clear();
    return location;
}

} // namespace

TEST(ProgramRun, LaunchedFromAStartWorkAlarmTheGameOpensWhereTheZebIs)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("alarm-run");
    // The game the first Zeb's accept left, which opens on the lot.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    // Each run ends once what it is checked for has come: the first once it
    // has saved, the others once the lot plays.
    const std::string run = std::string(ZT_ENGINE_PATH) + " --headless --root " + dir +
                            "/root --property RuckusServerURL=" + services.GetBaseURL() +
                            " --property ZORBDirectorDev=" + services.GetBaseURL();
    ASSERT_EQ(zt::RunCommand(run + " --until saved > " + dir + "/first.txt 2>&1"), 0)
        << zt::ReadFile(dir + "/first.txt");

    const std::string location = ProgramAlarmRecord(dir + "/root");
    ASSERT_FALSE(location.empty()) << "the first run left no save with a player's Zeb";

    ASSERT_EQ(zt::RunCommand(run + " --until playing --launch-local-notification " + kProgramAlarmId + " > " + dir +
                             "/alarm.txt 2>&1"),
              0)
        << zt::ReadFile(dir + "/alarm.txt");
    const std::string fromAlarm = zt::ReadFile(dir + "/alarm.txt");
    EXPECT_EQ(ProgramAlarmCount(fromAlarm, "AppEngine: opened from an alarm: state 97 at " + location + "\n"), 1u)
        << fromAlarm;
    EXPECT_EQ(ProgramAlarmCount(fromAlarm, "AppEngine: opened from an alarm"), 1u) << fromAlarm;
    EXPECT_NE(fromAlarm.find("SceneGame: state 6 in world mode 0"), std::string::npos) << fromAlarm;

    ASSERT_EQ(zt::RunCommand(run + " --until playing --launch-local-notification 77 > " + dir + "/unknown.txt 2>&1"), 0)
        << zt::ReadFile(dir + "/unknown.txt");
    const std::string unknown = zt::ReadFile(dir + "/unknown.txt");
    EXPECT_EQ(unknown.find("AppEngine: opened from an alarm"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("AppEngine: save game of slot 1 ready"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("SceneGame: state 6 in world mode 0"), std::string::npos) << unknown;
}
