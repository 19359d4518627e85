// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: on the town map a tap on the
// supermarket opens its shop screen, read back from the screenshot the
// host's scripted input takes once it stands; an item put into the cart and
// bought raises the town value, and the home button takes the screen away.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramTownMapSite.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "goals/live/GoalKeeper.h"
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
#include "savegame/SaveGame.h"
#include "store/ui/ShopBrowseLayer.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/ShopCartWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIList.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kShopBootLimit {240};
constexpr std::chrono::seconds kShopLimit {60};

constexpr const char* kShopStandingLine = "ProgramShop: the shop screen stands";
constexpr const char* kShopLeftLine = "ProgramShop: the shop screen has left";

// The game thread's: the shop screen on top of the game layer's menus.
std::shared_ptr<qf::app::ShopBrowseLayer> OpenShop()
{
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    return game ? std::dynamic_pointer_cast<qf::app::ShopBrowseLayer>(game->GetActiveMenuLayer()) : nullptr;
}

// The shop's dark blue shelves fill its upper half and its cart's darker
// blue its bottom, over the town map dimmed at the screen's edges.
void ProbeShopFrame(const qf::m3g::FramePixels& frame)
{
    const auto near = [](uint32_t rgba, int r, int g, int b) {
        return std::abs(int(rgba >> 24) - r) < 14 && std::abs(int((rgba >> 16) & 0xFFu) - g) < 14 &&
               std::abs(int((rgba >> 8) & 0xFFu) - b) < 14;
    };
    int shelf = 0;
    int cart = 0;
    for (int x = frame.m_Width / 8; x < frame.m_Width * 7 / 8; x += 4) {
        shelf += near(frame.GetPixel(x, frame.m_Height / 8 + 8), 44, 60, 90) ? 1 : 0;
        cart += near(frame.GetPixel(x, frame.m_Height - 24), 30, 44, 70) ? 1 : 0;
    }
    EXPECT_GT(shelf, 10) << "no shelf along the top: " << std::hex << frame.GetPixel(frame.m_Width / 2, frame.m_Height / 8 + 8);
    EXPECT_GT(cart, 10) << "no cart along the bottom: " << std::hex << frame.GetPixel(frame.m_Width / 2, frame.m_Height - 24);
}

TEST(ProgramShop, ATapOnTheSupermarketOpensItsShopWhoseCartBuysAndRaisesTheTownValue)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-shop");
        const std::string shot = dir + "/shop.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedQuietRunningGameWithTownOpen(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        std::ofstream(dir + "/script.txt") << "wait log " << kShopStandingLine << "\n"
                                           << "screenshot " << shot << "\n"
                                           << "wait log " << kShopLeftLine << "\n";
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
        if (!zt::RunHostUntil(host, kShopBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // To the town map, then taps on the supermarket until its shop opens
        // (a box that came meanwhile takes a tap).
        auto site = std::make_shared<zt::TownMapSite>();
        bool onMap = false;
        bool tapped = false;
        int taps = 0;
        const auto end = zt::ProgramClock::now() + kShopLimit * 3;
        auto opened = std::make_shared<bool>(false);
        while (taps < 5 && !tapped && zt::ProgramClock::now() < end) {
            // The shop opens at the game's next update, which on a slow machine
            // comes after the tap's own handling has ended: a shop already open
            // means the last tap opened it.
            if (taps > 0) {
                zt::RunOnGameThread(host, kShopLimit, [opened] { *opened = OpenShop() != nullptr; });
                if (*opened) {
                    tapped = true;
                    break;
                }
            }
            const bool asked = zt::RunOnGameThread(
                host, kShopLimit, [site] { zt::FindTownMapSite("OBJECT_MM_SUPERMARKET", *site); });
            onMap = onMap || site->m_OnMap;
            if (!asked || !site->m_Found) {
                host.RunOnce();
                continue;
            }
            ++taps;
            tapped = zt::ProgramTapUntilLogged(host, log, site->m_X, site->m_Y,
                                               "ShopBrowseLayer: opening OBJECT_MM_SUPERMARKET");
        }

        // Until the screen stands shown with its clip over; then the line
        // the script waits for before its screenshot.
        auto standing = std::make_shared<bool>(false);
        auto items = std::make_shared<size_t>(0);
        const auto standEnd = zt::ProgramClock::now() + kShopLimit;
        while (tapped && !*standing && zt::ProgramClock::now() < standEnd) {
            zt::RunOnGameThread(host, kShopLimit, [standing, items] {
                const std::shared_ptr<qf::app::ShopBrowseLayer> shop = OpenShop();
                *standing = shop && !shop->GetTransition().IsTransitioning() &&
                            shop->GetTransition().GetSourceState() == qf::app::Symbol(qf::app::SHOWN);
                if (shop && !shop->GetScrollWidgetData().empty())
                    *items = shop->GetScrollWidgetData().back().m_List->GetItemCount();
                if (*standing)
                    qf::log::info.GetStream() << kShopStandingLine << "\n";
            });
            if (!*standing)
                host.RunOnce();
        }

        // Once the screenshot is written: the first unlocked furniture item
        // into the cart and the cart bought, as the item's and the
        // confirmation's buttons do; the purchase closes the shop.
        bool written = false;
        auto bought = std::make_shared<bool>(false);
        auto townValueGain = std::make_shared<int>(0);
        auto left = std::make_shared<bool>(false);
        if (*standing) {
            written = zt::RunHostUntil(host, kShopLimit, [&shot] { return std::ifstream(shot).good(); });
            zt::RunOnGameThread(host, kShopLimit, [bought, townValueGain] {
                const std::shared_ptr<qf::app::ShopBrowseLayer> shop = OpenShop();
                const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
                if (!shop || !shop->GetCart() || !save || shop->GetScrollWidgetData().empty())
                    return;
                save->GetProgress().SetMoney(100000);
                const int townValue = save->GetTownmapValue();
                for (const auto& child : shop->GetScrollWidgetData().back().m_List->GetChildren()) {
                    auto* item = dynamic_cast<qf::app::ShopBrowseListItem*>(child.get());
                    if (item && item->IsEnabled()) {
                        item->OnClick();
                        break;
                    }
                }
                if (!shop->GetCart()->HasUnpurchasedItems())
                    return;
                shop->GetCart()->OnPurchase();
                *bought = !shop->GetCart()->HasUnpurchasedItems() && shop->IsClosing();
                *townValueGain = save->GetTownmapValue() - townValue;
            });
            const auto leaveEnd = zt::ProgramClock::now() + kShopLimit;
            while (!*left && zt::ProgramClock::now() < leaveEnd) {
                zt::RunOnGameThread(host, kShopLimit, [left] {
                    *left = OpenShop() == nullptr;
                    if (*left)
                        qf::log::info.GetStream() << kShopLeftLine << "\n";
                });
                if (!*left)
                    host.RunOnce();
            }
        }
        // The script ends the run once the shop has left.
        zt::RunHostUntil(host, kShopLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(onMap) << "the town map never played\n" << text;
        ASSERT_TRUE(tapped) << "no tap on the supermarket opened its shop\n" << text;
        ASSERT_TRUE(*standing) << "the shop screen never stood\n" << text;
        EXPECT_GT(*items, 0u) << "the furniture tab lists nothing";
        EXPECT_TRUE(*bought) << "the cart did not buy\n" << text;
        EXPECT_GT(*townValueGain, 0);
        EXPECT_TRUE(*left) << "the shop stayed after the purchase\n" << text;
        ASSERT_TRUE(written) << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ProbeShopFrame(frame);
    });
}

} // namespace
