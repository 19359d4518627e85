// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: on the town map a tap on the
// car yard opens its screen, the sponsor's car turning before the yard's
// camera, read back from the screenshot the host's scripted input takes once
// it stands; the car bought for the player's household becomes the house's
// car at its price, and the home button takes the screen away.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramTownMapSite.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "notifications/ui/GameLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/CaryardLayer.h"
#include "symbols/SymbolConstants.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kYardBootLimit {240};
constexpr std::chrono::seconds kYardLimit {60};

constexpr const char* kYardStandingLine = "ProgramCaryard: the car yard stands";
constexpr const char* kYardLeftLine = "ProgramCaryard: the car yard has left";

// The game thread's: the car yard on top of the game layer's menus.
std::shared_ptr<qf::app::CaryardLayer> OpenYard()
{
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    return game ? std::dynamic_pointer_cast<qf::app::CaryardLayer>(game->GetActiveMenuLayer()) : nullptr;
}

bool Near(uint32_t rgba, int r, int g, int b)
{
    return std::abs(int(rgba >> 24) - r) < 14 && std::abs(int((rgba >> 16) & 0xFFu) - g) < 14 &&
           std::abs(int((rgba >> 8) & 0xFFu) - b) < 14;
}

// The yard's slate backdrop fills the screen's sides behind the model, the
// dark panel with the price lies along its bottom, and the car stands in the
// middle, drawn over the backdrop.
void ProbeYardFrame(const qf::m3g::FramePixels& frame)
{
    int backdrop = 0;
    int panel = 0;
    for (int y = frame.m_Height / 4; y < frame.m_Height * 3 / 4; y += 4)
        backdrop += Near(frame.GetPixel(frame.m_Width / 6, y), 0x6C, 0x7C, 0x90) ? 1 : 0;
    for (int x = frame.m_Width / 8; x < frame.m_Width * 7 / 8; x += 4)
        panel += Near(frame.GetPixel(x, frame.m_Height - 20), 0x1E, 0x27, 0x36) ? 1 : 0;
    int car = 0;
    for (int y = frame.m_Height * 3 / 8; y < frame.m_Height * 5 / 8; y += 4) {
        for (int x = frame.m_Width * 3 / 8; x < frame.m_Width * 5 / 8; x += 4)
            car += Near(frame.GetPixel(x, y), 0x6C, 0x7C, 0x90) ? 0 : 1;
    }
    EXPECT_GT(backdrop, 10) << "no backdrop beside the model: " << std::hex
                            << frame.GetPixel(frame.m_Width / 6, frame.m_Height / 2);
    EXPECT_GT(panel, 10) << "no panel along the bottom: " << std::hex
                         << frame.GetPixel(frame.m_Width / 2, frame.m_Height - 20);
    EXPECT_GT(car, 40) << "no car in the middle: " << std::hex << frame.GetPixel(frame.m_Width / 2, frame.m_Height / 2);
}

TEST(ProgramCaryard, ATapOnTheCarYardShowsTheSponsorsCarWhichTheHouseholdBuys)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-caryard");
        const std::string shot = dir + "/caryard.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedQuietRunningGameWithTownOpen(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        std::ofstream(dir + "/script.txt") << "wait log " << kYardStandingLine << "\n"
                                           << "screenshot " << shot << "\n"
                                           << "wait log " << kYardLeftLine << "\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/script.txt", services.GetBaseURL(), options, failure))
            << failure;
        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        if (!zt::RunHostUntil(host, kYardBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // To the town map, then taps on the car yard until it opens (a box
        // that came meanwhile takes a tap). The yard opens at the game's
        // next update, which may come after the tap's own handling: a yard
        // already open means the last tap opened it.
        auto site = std::make_shared<zt::TownMapSite>();
        bool onMap = false;
        bool tapped = false;
        int taps = 0;
        const auto end = zt::ProgramClock::now() + kYardLimit * 3;
        auto opened = std::make_shared<bool>(false);
        while (taps < 5 && !tapped && zt::ProgramClock::now() < end) {
            if (taps > 0) {
                zt::RunOnGameThread(host, kYardLimit, [opened] { *opened = OpenYard() != nullptr; });
                if (*opened) {
                    tapped = true;
                    break;
                }
            }
            const bool asked = zt::RunOnGameThread(
                host, kYardLimit, [site] { zt::FindTownMapSite("OBJECT_MM_CARYARD", *site); });
            onMap = onMap || site->m_OnMap;
            if (!asked || !site->m_Found) {
                host.RunOnce();
                continue;
            }
            ++taps;
            tapped = zt::ProgramTapUntilLogged(host, log, site->m_X, site->m_Y, "ModelShopLayer: opening Car Yard");
        }

        // Until the yard is browsing with its clip over; then the line the
        // script waits for before its screenshot.
        auto standing = std::make_shared<bool>(false);
        auto selected = std::make_shared<qf::app::Symbol>();
        const auto standEnd = zt::ProgramClock::now() + kYardLimit;
        while (tapped && !*standing && zt::ProgramClock::now() < standEnd) {
            zt::RunOnGameThread(host, kYardLimit, [standing, selected] {
                const std::shared_ptr<qf::app::CaryardLayer> yard = OpenYard();
                *standing = yard && yard->GetState() == qf::app::ModelShopLayer::Browsing &&
                            !yard->GetTransition().IsTransitioning();
                if (yard)
                    *selected = yard->GetSelectedType();
                if (*standing)
                    qf::log::info.GetStream() << kYardStandingLine << "\n";
            });
            if (!*standing)
                host.RunOnce();
        }

        // Once the screenshot is written: the purchase pressed, the player
        // picked from the Zeb list and the swap confirmed, as the buttons
        // do; then home.
        bool written = false;
        auto choosing = std::make_shared<bool>(false);
        auto houseCar = std::make_shared<qf::app::Symbol>();
        auto spent = std::make_shared<int>(0);
        auto left = std::make_shared<bool>(false);
        if (*standing) {
            written = zt::RunHostUntil(host, kYardLimit, [&shot] { return std::ifstream(shot).good(); });
            zt::RunOnGameThread(host, kYardLimit, [choosing, houseCar, spent] {
                const std::shared_ptr<qf::app::CaryardLayer> yard = OpenYard();
                const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
                if (!yard || !save)
                    return;
                save->GetProgress().SetMoney(100000);
                yard->OnPressPurchase();
                *choosing = yard->GetState() == qf::app::ModelShopLayer::ChoosingZeb;
                const qf::app::Symbol player = save->GetPlayerZeb();
                yard->OnZebSelection(player);
                yard->OnConfirmPurchase(player);
                *spent = 100000 - save->GetMoney();
                const std::shared_ptr<qf::app::ZebRecord> zeb = save->GetZebRecord(player);
                const auto home = zeb ? save->GetHouseRecord(zeb->GetHome()) : nullptr;
                if (home)
                    *houseCar = home->GetHouseCar();
                yard->OnPressHome();
            });
            const auto leaveEnd = zt::ProgramClock::now() + kYardLimit;
            while (!*left && zt::ProgramClock::now() < leaveEnd) {
                zt::RunOnGameThread(host, kYardLimit, [left] {
                    *left = OpenYard() == nullptr;
                    if (*left)
                        qf::log::info.GetStream() << kYardLeftLine << "\n";
                });
                if (!*left)
                    host.RunOnce();
            }
        }
        // The script ends the run once the yard has left.
        zt::RunHostUntil(host, kYardLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(onMap) << "the town map never played\n" << text;
        ASSERT_TRUE(tapped) << "no tap on the car yard opened it\n" << text;
        ASSERT_TRUE(*standing) << "the car yard never stood\n" << text;
        // The sponsor's car comes first.
        EXPECT_EQ(*selected, qf::app::Symbol(qf::app::OBJECT_CAR_PRIUS));
        EXPECT_TRUE(*choosing) << "the purchase did not ask for a Zeb\n" << text;
        EXPECT_EQ(*houseCar, qf::app::Symbol(qf::app::OBJECT_CAR_PRIUS)) << text;
        EXPECT_EQ(*spent, 1200);
        EXPECT_TRUE(*left) << "the car yard stayed after home\n" << text;
        ASSERT_TRUE(written) << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ProbeYardFrame(frame);
    });
}

} // namespace
