// The game booted headless over the published content with its own dev
// services and the local store: the currency store page of the pause menu
// opens, fetches the local store's catalogue and shows its Zebcoin tab in the
// screenshot the host's scripted input takes; a Zebcoin pack bought there
// through the platform store is granted, and the game is saved at once.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/SaveGame.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::chrono::seconds kStoreBootLimit {240};
constexpr std::chrono::seconds kStoreLimit {60};

constexpr const char* kStoreShownLine = "ProgramCurrencyStore: the store shows its default tab";
constexpr const char* kStoreBoughtLine = "ProgramCurrencyStore: the pack is granted";

// The game thread's: the pause menu's store page, once it shows.
std::shared_ptr<qf::app::MenuMTXCurrencyWidget> StorePage()
{
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    const std::shared_ptr<qf::app::PauseMenuLayer> pause = game ? game->GetPauseMenuLayer() : nullptr;
    return pause ? std::dynamic_pointer_cast<qf::app::MenuMTXCurrencyWidget>(pause->GetCurrentPage()) : nullptr;
}

TEST(ProgramCurrencyStore, TheStorePageShowsTheLocalStoreAndAPurchaseGrantsAndSaves)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-store");
        const std::string shot = dir + "/store.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedQuietRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        std::ofstream(dir + "/script.txt") << "wait log " << kStoreShownLine << "\n"
                                           << "screenshot " << shot << "\n"
                                           << "wait log " << kStoreBoughtLine << "\n";
        HostOptions options;
        std::string failure;
        // The platform SDK's director is the dev services too, as the run
        // with services has it, so that the store's catalogue request runs.
        ASSERT_TRUE(zt::ProgramHostOptions({"zebtown", "--headless", "--timeout", "600", "--root", dir + "/root",
                                            "--resources", ZT_CONTENT_DIR, "--property",
                                            "RuckusServerURL=" + services.GetBaseURL(), "--property",
                                            "ZORBDirectorDev=" + services.GetBaseURL(), "--input-script",
                                            dir + "/script.txt"},
                                           options, failure))
            << failure;
        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        if (!zt::RunHostUntil(host, kStoreBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // The HUD's way into the store: the pause menu's currency page.
        zt::RunOnGameThread(host, kStoreLimit, [] {
            if (qf::app::Application* application = qf::app::Application::Get())
                application->CreateMTXBuyLayer(qf::CString("Program test"));
        });
        // Until the page has its catalogue from the local store.
        auto shown = std::make_shared<bool>(false);
        const auto shownEnd = zt::ProgramClock::now() + kStoreLimit;
        while (!*shown && zt::ProgramClock::now() < shownEnd) {
            zt::RunOnGameThread(host, kStoreLimit, [shown] {
                const auto page = StorePage();
                // The device's default tab: Zebcoins, with the points on a tablet.
                *shown = page && page->GetState() >= 2 && !page->IsWaiting() &&
                         page->GetCurrentTab() == page->GetDefaultTab();
                if (*shown)
                    qf::log::info.GetStream() << kStoreShownLine << "\n";
            });
            if (!*shown)
                host.RunOnce();
        }
        const bool written = *shown && zt::RunHostUntil(host, kStoreLimit, [&shot] { return std::ifstream(shot).good(); });

        // A tap's purchase of the first Zebcoin pack, through the platform
        // store behind the loading box.
        auto before = std::make_shared<int>(-1);
        auto amount = std::make_shared<int>(0);
        const uint64_t savesBefore = qf::RunStates::GetCount(qf::RunStates::kSaveWritten);
        if (*shown) {
            zt::RunOnGameThread(host, kStoreLimit, [before, amount] {
                const auto page = StorePage();
                const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
                if (!page || !save)
                    return;
                const auto found = page->GetCategoryPacks().find(page->GetDefaultTab());
                if (found == page->GetCategoryPacks().end())
                    return;
                for (const qf::app::MTXPacks::ItemPack& pack : found->second) {
                    if (pack.m_BuyStyle != qf::app::MTXPacks::BUY_STYLE_ZEBCOINS)
                        continue;
                    *before = save->GetMoney();
                    *amount = pack.GetZebcoins();
                    page->TryBuyPack(pack);
                    return;
                }
            });
        }
        auto granted = std::make_shared<bool>(false);
        auto saved = std::make_shared<bool>(false);
        if (*before >= 0) {
            zt::RunHostUntil(host, kStoreLimit, [&host, before, amount, granted, saved, savesBefore] {
                zt::RunOnGameThread(host, kStoreLimit, [before, amount, granted, saved, savesBefore] {
                    const auto page = StorePage();
                    const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
                    // Granted, and saved at once by the purchase itself.
                    *granted = page && save && !page->HasPurchase() && save->GetMoney() == *before + *amount;
                    *saved = qf::RunStates::GetCount(qf::RunStates::kSaveWritten) > savesBefore;
                    if (*granted)
                        qf::log::info.GetStream() << kStoreBoughtLine << "\n";
                });
                return *granted;
            });
        }
        // The script ends the run once the pack is granted.
        zt::RunHostUntil(host, kStoreLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(*shown) << "the store page never showed its catalogue\n" << text;
        ASSERT_TRUE(written) << text;
        ASSERT_GE(*before, 0) << "no Zebcoin pack to buy\n" << text;
        EXPECT_GT(*amount, 0);
        EXPECT_TRUE(*granted) << "the pack was not granted\n" << text;
        EXPECT_TRUE(*saved) << "the game was not saved after the purchase\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        EXPECT_EQ(frame.m_Width, 1024);
    });
}

} // namespace
