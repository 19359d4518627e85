// A game whose save was left while its first Zeb was being made starts on
// the character-creation screen, the Zeb standing in its room, and the lot
// does not come up under it. The save is made in code: the published new
// game marked as left in character creation, written as the game writes it.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramNewGameSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/SaveGame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Bounds against a hang only; every wait ends on the state it waits for.
// The splash and the loading screen's minimum alone take six seconds.
constexpr std::chrono::seconds kProgramCreationLimit { 120 };

const char kProgramCreationTakesTaps[] = "MAZLayer: the main panel takes taps";

// The save of a game left on the character-creation screen, under
// `dir`/root, where the program keeps its save: the published new game with
// its existence set, written as the game writes it. It is made in a process
// of its own, forked here, since it mounts the file system the game mounts
// later; a process of the test framework's would run the test again from its
// start, with a folder of its own that goes when it ends.
bool MakeCharacterCreationSave(const std::string& dir)
{
    const std::string savegames = dir + "/root/documents/savegames";
    std::filesystem::create_directories(savegames);
    std::filesystem::create_directories(dir + "/root/tmp");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto posix = std::make_shared<qf::PosixFileSystem>();
        vfs->Mount(posix, qf::CString(ZT_CONTENT_DIR "/published"), "/published");
        vfs->Mount(posix, qf::CString(savegames.c_str()), "/savegames");
        vfs->Mount(posix, qf::CString((dir + "/root/tmp").c_str()), "/tmp");
        bool made = qf::app::SaveGame::ReopenSafeSaveFile();
        if (made) {
            qf::app::SaveGame save;
            save.SetExistence(qf::app::SaveGame::kMAZCreate);
            made = save.IsLoaded() && save.GetExistence() == qf::app::SaveGame::kMAZCreate && save.Save();
        }
        // Without the exit handlers, which would take the test's folders.
        _exit(made ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A channel's distance between two pixels, the largest of the three.
int ProgramCreationDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : { 24, 16, 8 })
        most = std::max(most, std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)));
    return most;
}

} // namespace

TEST(ProgramCharacterCreation, ASaveLeftInCreationStartsOnTheScreenWithTheZebInItsRoom)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-creation");
        ASSERT_TRUE(MakeCharacterCreationSave(dir)) << "the save was not written";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string screen = dir + "/screen.png";
        // The script takes the screen's picture once its panel takes taps,
        // then ends the run.
        std::ofstream(dir + "/creation.txt") << "wait log " << kProgramCreationTakesTaps << "\n"
                                             << "screenshot " << screen << "\n";
        const std::string property = "RuckusServerURL=" + services.GetBaseURL();
        std::vector<std::string> args = { "zebtown", "--headless", "--timeout", "600", "--root", dir + "/root",
                                          "--resources", ZT_CONTENT_DIR, "--property", property, "--input-script",
                                          dir + "/creation.txt" };
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramHostOptions(args, options, failure)) << failure;

        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        // The script ends the run once its screenshot is written.
        zt::RunHostUntil(host, kProgramCreationLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_NE(text.find("Screenshot written to " + screen), std::string::npos)
            << "the character-creation screen never took taps\n" << text;
        EXPECT_EQ(text.find("HUD: shown"), std::string::npos) << "the HUD showed under the screen\n" << text;

        // The room's wall on both sides of the Zeb, who stands in the middle
        // of the room in front of it and differs from it.
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(screen.c_str(), frame)) << text;
        ASSERT_GT(frame.m_Width, 0);
        const uint32_t left = frame.GetPixel(frame.m_Width * 30 / 100, frame.m_Height * 40 / 100);
        const uint32_t right = frame.GetPixel(frame.m_Width * 70 / 100, frame.m_Height * 40 / 100);
        const uint32_t zeb = frame.GetPixel(frame.m_Width / 2, frame.m_Height * 66 / 100);
        EXPECT_LE(ProgramCreationDistance(left, right), 8) << std::hex << left << " " << right;
        EXPECT_GE(ProgramCreationDistance(left, zeb), 60) << std::hex << left << " " << zeb;
    });
}
