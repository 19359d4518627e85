// A game whose save was left while its first Zeb was being made starts on
// the character-creation screen, the Zeb standing in its room, and the lot
// does not come up under it; the player's accept and its confirmation then
// load the lot. The save is made in code: the published new game marked as
// left in character creation, written as the game writes it. A fresh root is
// walked the whole way in as a player walks it: the town-map intro, a tap on
// the home's icon, the creation screen's accept and its yes, the lot.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramNewGameSupport.h"
#include "SeededSave.h"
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
#include "notifications/ui/GameLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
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
// `dir`/root, where the program keeps its save.
bool MakeCharacterCreationSave(const std::string& dir)
{
    return zt::WriteSeededSave(ZT_CONTENT_DIR "/published", dir + "/root/documents", "MAZCreate");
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

TEST(ProgramCharacterCreation, ASaveLeftInCreationStartsOnTheScreenWithTheZebInItsRoomAndItsAcceptLoadsTheLot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-creation");
        ASSERT_TRUE(MakeCharacterCreationSave(dir)) << "the save was not written";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string screen = dir + "/screen.png";
        // The script takes the screen's picture once its panel takes taps,
        // then ends the run once the lot plays.
        std::ofstream(dir + "/creation.txt") << "wait log " << kProgramCreationTakesTaps << "\n"
                                             << "screenshot " << screen << "\n"
                                             << "wait playing\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/creation.txt", services.GetBaseURL(), options, failure))
            << failure;

        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        // Nothing is tapped before the screen's picture is taken.
        const bool pictured =
            zt::RunHostUntil(host, kProgramCreationLimit, [&screen] { return std::filesystem::exists(screen); });
        // The player accepts the Zeb and says yes to the question.
        const bool accepted = pictured && zt::ProgramEndTheScreen(host, kProgramCreationLimit, "BTN_ACCEPT");
        // The script ends the run once the lot plays; a run that never gets
        // there is ended as the player quits, so that no thread of the game
        // outlives the test.
        zt::RunHostUntil(host, kProgramCreationLimit, [] { return false; });
        SDLHost::RequestQuit();
        while (host.RunOnce()) {
        }
        log.Restore();
        const std::string text = log.Read();

        ASSERT_NE(text.find("Screenshot written to " + screen), std::string::npos)
            << "the character-creation screen never took taps\n" << text;
        ASSERT_TRUE(accepted) << "the screen's accept and its confirmation were never taken\n" << text;
        const size_t acceptedAt = text.find("MAZLayer: ZEB_PLAYER_CREATED accepted; the game loads again");
        ASSERT_NE(acceptedAt, std::string::npos) << text;
        EXPECT_EQ(text.find("HUD: shown"), text.find("HUD: shown", acceptedAt))
            << "the HUD showed under the screen\n" << text;
        EXPECT_NE(text.find("HUD: shown", acceptedAt), std::string::npos) << "the lot never came\n" << text;
        EXPECT_NE(text.find("creation.txt done", acceptedAt), std::string::npos)
            << "the lot never played\n" << text;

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

namespace {

// The game thread's: the home's icon on the town map while the new game's
// intro runs.
zt::ProgramTapPoint ProgramIntroHomeIconPoint()
{
    const qf::app::SceneGame* scene = zt::ProgramScene();
    const qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    qf::app::TownMapIconLayer* icons = game ? game->GetTownMapIconLayer() : nullptr;
    if (!scene || scene->GetStateAfterLoading() != qf::app::SceneGame::kStateTownmapIntro || !icons)
        return zt::ProgramTapPoint();
    const std::shared_ptr<qf::app::TownMapIcon> home = icons->GetHomeIcon();
    return home ? zt::ProgramTapPointOf(home->GetCastNodeNoCreate<qf::app::UIButton>(qf::CString("BTN_ICON")))
                : zt::ProgramTapPoint();
}

// The game thread's: whether the intro has handed over to the first Zeb's
// creation.
bool ProgramIntroEnded()
{
    const qf::app::SceneGame* scene = zt::ProgramScene();
    return qf::app::MAZLayer::s_Singeton != nullptr ||
           (scene && scene->GetStateAfterLoading() != qf::app::SceneGame::kStateTownmapIntro);
}

} // namespace

TEST(ProgramCharacterCreation, AFreshGameWalksFromTheTownMapIntroThroughTheCreationScreensAcceptToTheLot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-fresh-game");
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string intro = dir + "/intro.png";
        const std::string creation = dir + "/creation.png";
        const std::string lot = dir + "/lot.png";
        // The script pictures each stop on the way and goes on with the new
        // town at the save selection over the intro; the test taps the rest.
        std::ofstream(dir + "/walk.txt") << "tap 512 18 on log SelectSaveLayer: the save selection takes taps\n"
                                         << "wait log SceneGame: the town-map intro waits for a tap\n"
                                         << "screenshot " << intro << "\n"
                                         << "wait log " << kProgramCreationTakesTaps << "\n"
                                         << "screenshot " << creation << "\n"
                                         << "wait log HUD: shown\n"
                                         << "wait playing\n"
                                         << "screenshot " << lot << "\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/walk.txt", services.GetBaseURL(), options, failure))
            << failure;

        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        const auto exists = [](const std::string& file) { return [file] { return std::filesystem::exists(file); }; };
        const bool paused = zt::RunHostUntil(host, kProgramCreationLimit, exists(intro));
        // The home's icon ends the intro; the first Zeb is made behind a
        // loading screen. The icon is there and takes the tap at once: a
        // shorter bound leaves the test's own limit the time to say so.
        const bool left = paused && zt::ProgramTapThrough(host, std::chrono::seconds(40), ProgramIntroHomeIconPoint,
                                                          ProgramIntroEnded);
        const bool created = left && zt::RunHostUntil(host, kProgramCreationLimit, exists(creation));
        const bool accepted = created && zt::ProgramEndTheScreen(host, kProgramCreationLimit, "BTN_ACCEPT");
        const bool played = accepted && zt::RunHostUntil(host, kProgramCreationLimit, exists(lot));
        // The reloaded game runs: the save's existence says so.
        auto running = std::make_shared<bool>(false);
        const bool asked = played && zt::RunOnGameThread(host, std::chrono::seconds(30), [running] {
            qf::app::AppEngine* engine = qf::app::AppEngine::GetCanvas();
            const auto save = engine ? std::dynamic_pointer_cast<qf::app::SaveGame>(engine->GetSaveGame()) : nullptr;
            *running = save && save->GetExistence() == qf::app::SaveGame::kGameRunning;
        });
        // The game ends as it ends when the player quits, before the test
        // leaves: no thread of it may outlive the process's own end.
        SDLHost::RequestQuit();
        while (host.RunOnce()) {
        }
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(paused) << "the town-map intro never waited for a tap\n" << text;
        ASSERT_TRUE(left) << "the home's icon never ended the intro\n" << text;
        ASSERT_TRUE(created) << "the creation screen never took taps\n" << text;
        ASSERT_TRUE(accepted) << "the screen's accept and its confirmation were never taken\n" << text;
        ASSERT_TRUE(played) << "the lot never played\n" << text;
        EXPECT_TRUE(asked && *running) << "the reloaded game does not run";
        // In this order, and the HUD only once the lot is there.
        const size_t ended = text.find("SceneGame: the town-map intro ends");
        const size_t acceptedAt = text.find("MAZLayer: ZEB_PLAYER_CREATED accepted; the game loads again");
        ASSERT_NE(ended, std::string::npos) << text;
        ASSERT_NE(acceptedAt, std::string::npos) << text;
        EXPECT_LT(text.find("SceneGame: state 151"), ended) << text;
        EXPECT_LT(ended, text.find(kProgramCreationTakesTaps)) << text;
        EXPECT_LT(text.find(kProgramCreationTakesTaps), acceptedAt) << text;
        EXPECT_GT(text.find("HUD: shown"), acceptedAt) << "the HUD showed before the lot\n" << text;
        EXPECT_NE(text.find("SceneGame: state 6 in world mode 0", acceptedAt), std::string::npos) << text;
    });
}
