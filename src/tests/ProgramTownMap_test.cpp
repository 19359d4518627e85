// The game booted as the program boots it, headless over the published
// content with its own dev services, in a child process of its own: the
// player of a save whose town map's first tutorial goals (the added Zeb, the
// first workplace) are done goes to the town map, and a finger tap pushed through the host's
// event queue on the empty school site opens its construction dialog, one on
// a built house that nobody lives in its house options, one on an empty
// house lot the house designs that fit it; the screenshot the
// host's scripted input takes once the dialog stands shows it, and a tap on
// its close button takes it off the screen again.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramTownMapSite.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/AddHouseDialog.h"
#include "contextmenus/ui/ConstructionDialog.h"
#include "contextmenus/ui/HouseOptionsDialog.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIList.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kTownMapBootLimit {240};
constexpr std::chrono::seconds kTownMapLimit {60};

std::string TownMapStandingLine(int type)
{
    return "ProgramTownMap: a notice of type " + std::to_string(type) + " stands";
}

constexpr const char* kTownMapLeftLine = "ProgramTownMap: the dialog has left";

const auto kNear = [](uint32_t rgba, int r, int g, int b) {
    return std::abs(int(rgba >> 24) - r) < 14 && std::abs(int((rgba >> 16) & 0xFFu) - g) < 14 &&
           std::abs(int((rgba >> 8) & 0xFFu) - b) < 14;
};

// The dialog's teal panel in its gold rim stands in the middle, the green
// build button along its bottom, over the town map dimmed to the screen's
// edges.
void ProbeConstructionFrame(const qf::m3g::FramePixels& frame)
{
    const auto& near = kNear;
    const int x = frame.m_Width / 2;
    const int y = frame.m_Height / 2;
    int panel = 0;
    for (const int dx : { -96, 0, 96 })
        panel += near(frame.GetPixel(x + dx, y + 40), 38, 96, 120) ? 1 : 0;
    EXPECT_GE(panel, 2) << std::hex << frame.GetPixel(x, y + 40);
    int rim = 0;
    for (int dx = -frame.m_Width / 2 + 1; dx < 0; ++dx)
        rim += near(frame.GetPixel(x + dx, y), 240, 200, 80) ? 1 : 0;
    EXPECT_GT(rim, 0) << "no gold rim left of the middle";
    int green = 0;
    for (int dy = 0; dy < frame.m_Height / 2; ++dy) {
        const uint32_t pixel = frame.GetPixel(x - 30, y + dy);
        green += int((pixel >> 16) & 0xFFu) > int(pixel >> 24) + 60 ? 1 : 0;
    }
    EXPECT_GT(green, 4) << "no green build button under the middle";
    // The dim reaches the screen's edge, past the dialog's own box.
    const uint32_t edge = frame.GetPixel(8, y);
    EXPECT_LT(int(edge >> 24), 0x90) << std::hex << edge;
}

// The house options' teal panel in its gold rim stands in the middle with
// the heading bar along its top and the cream cards of the options across
// it, over the town map dimmed to the screen's edges.
void ProbeHouseOptionsFrame(const qf::m3g::FramePixels& frame)
{
    const int x = frame.m_Width / 2;
    const int y = frame.m_Height / 2;
    int rim = 0;
    for (int dx = -frame.m_Width / 2 + 1; dx < 0; ++dx)
        rim += kNear(frame.GetPixel(x + dx, y), 240, 200, 80) ? 1 : 0;
    EXPECT_GT(rim, 0) << "no gold rim left of the middle";
    EXPECT_TRUE(kNear(frame.GetPixel(x, y - 138), 20, 52, 70)) << std::hex << frame.GetPixel(x, y - 138);
    int cream = 0;
    for (int dx = -180; dx < 180; dx += 4)
        cream += kNear(frame.GetPixel(x + dx, y + 80), 250, 246, 236) ? 1 : 0;
    EXPECT_GT(cream, 40) << "no cream option cards across the panel";
    const uint32_t edge = frame.GetPixel(8, y);
    EXPECT_LT(int(edge >> 24), 0x90) << std::hex << edge;
}

// The add-house dialog shares the house options' panel and heading bar; its
// cards are the house designs, each with its price in dark figures along
// the card's bottom.
void ProbeAddHouseFrame(const qf::m3g::FramePixels& frame)
{
    ProbeHouseOptionsFrame(frame);
    const int x = frame.m_Width / 2;
    const int y = frame.m_Height / 2;
    int ink = 0;
    for (int dx = -180; dx < 180; ++dx)
        for (int dy = 80; dy < 96; dy += 2) {
            const uint32_t pixel = frame.GetPixel(x + dx, y + dy);
            ink += int(pixel >> 24) + int((pixel >> 16) & 0xFFu) + int((pixel >> 8) & 0xFFu) < 3 * 0x90 ? 1 : 0;
        }
    EXPECT_GT(ink, 30) << "no prices along the cards' bottom";
}

// What a tap on a building of the town map should show: the save it starts
// from, the building, the dialog's notification type, what the test reads of
// the dialog once it stands (`m_Expected` is the answer), the screenshot's
// probe.
struct TownMapTap {
    bool (*m_Seed)(const std::string& published, const std::string& root);
    const char* m_Building;
    int m_Type;
    std::function<std::string(const qf::app::NotificationWidget&)> m_Describe;
    std::string m_Expected;
    std::function<void(const qf::m3g::FramePixels&)> m_Probe;
};

// Taps the building until its dialog stands, takes the screenshot, closes
// the dialog with its close button and probes the screenshot.
void TapTheTownMapBuilding(const TownMapTap& tap)
{
    zt::RunInChildProcess([&tap] {
        const std::string dir = zt::MakeTempDir("program-town-site");
        const std::string shot = dir + "/dialog.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(tap.m_Seed(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        const int type = tap.m_Type;
        std::ofstream(dir + "/script.txt") << "wait log " << TownMapStandingLine(type) << "\n"
                                           << "screenshot " << shot << "\n"
                                           << "wait log " << kTownMapLeftLine << "\n";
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
        if (!zt::RunHostUntil(host, kTownMapBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // To the town map, then taps on the building until the director
        // shows the dialog (a box that came meanwhile takes a tap).
        auto site = std::make_shared<zt::TownMapSite>();
        bool onMap = false;
        bool tapped = false;
        int taps = 0;
        const std::string showing = "NotificationDirector: showing a notice of type " + std::to_string(type) + " on";
        const auto end = zt::ProgramClock::now() + kTownMapLimit * 3;
        auto queued = std::make_shared<bool>(false);
        while (taps < 5 && !tapped && zt::ProgramClock::now() < end) {
            // The director shows a dialog a tap queued at its next update, which
            // on a slow machine comes after the tap's own handling has ended:
            // a dialog already queued or shown means the last tap opened it.
            if (taps > 0) {
                zt::RunOnGameThread(host, kTownMapLimit, [queued, type] {
                    qf::app::Application* application = qf::app::Application::Get();
                    const auto& director = application ? application->GetNotificationDirector() : nullptr;
                    *queued = director && director->GetNotificationOfType(qf::app::NotificationType(type));
                });
                if (*queued) {
                    tapped = true;
                    break;
                }
            }
            const bool asked = zt::RunOnGameThread(host, kTownMapLimit,
                                                   [site, &tap] { zt::FindTownMapSite(tap.m_Building, *site); });
            onMap = onMap || site->m_OnMap;
            if (!asked || !site->m_Found) {
                host.RunOnce();
                continue;
            }
            ++taps;
            tapped = zt::ProgramTapUntilLogged(host, log, site->m_X, site->m_Y, showing);
        }

        // Until the dialog stands with its opening clip over; then the line
        // the script waits for before its screenshot.
        auto standing = std::make_shared<bool>(false);
        auto layout = std::make_shared<std::string>();
        const auto standEnd = zt::ProgramClock::now() + kTownMapLimit;
        while (tapped && !*standing && zt::ProgramClock::now() < standEnd) {
            zt::RunOnGameThread(host, kTownMapLimit, [standing, layout, type, &tap] {
                qf::app::Application* application = qf::app::Application::Get();
                const auto& director = application ? application->GetNotificationDirector() : nullptr;
                if (!director)
                    return;
                const auto& shown = director->GetDisplayedNotification();
                *standing = shown && shown->GetNotificationType() == type &&
                            shown->GetTransitionState() == qf::app::NotificationWidget::TRANSITION_STATE_SHOWN;
                if (*standing)
                    *layout = tap.m_Describe(*shown);
                if (*standing)
                    qf::log::info.GetStream() << TownMapStandingLine(type) << "\n";
            });
            if (!*standing)
                host.RunOnce();
        }
        // Once the screenshot is written, a tap on the close button in the
        // dialog's top right corner (the dialog is centred, 480 by 320).
        bool written = false;
        auto left = std::make_shared<bool>(false);
        if (*standing) {
            written = zt::RunHostUntil(host, kTownMapLimit, [&shot] { return std::ifstream(shot).good(); });
            qf::m3g::FramePixels shown;
            if (written && qf::ReadFramePNG(shot.c_str(), shown) && shown.m_Width > 0 && shown.m_Height > 0) {
                const float x = float(shown.m_Width / 2 + 180) / float(shown.m_Width);
                const float y = float(shown.m_Height / 2 - 122) / float(shown.m_Height);
                SDL_Event down = zt::ProgramFinger(SDL_FINGERDOWN, x, y);
                SDL_Event up = zt::ProgramFinger(SDL_FINGERUP, x, y);
                SDL_PushEvent(&down);
                host.RunOnce();
                host.RunOnce();
                SDL_PushEvent(&up);
            }
            const auto leaveEnd = zt::ProgramClock::now() + kTownMapLimit;
            while (!*left && zt::ProgramClock::now() < leaveEnd) {
                zt::RunOnGameThread(host, kTownMapLimit, [left, type] {
                    qf::app::Application* application = qf::app::Application::Get();
                    const auto& director = application ? application->GetNotificationDirector() : nullptr;
                    *left = director && !director->GetNotificationOfType(qf::app::NotificationType(type));
                    if (*left)
                        qf::log::info.GetStream() << kTownMapLeftLine << "\n";
                });
                if (!*left)
                    host.RunOnce();
            }
        }
        // The script ends the run once the dialog has left.
        zt::RunHostUntil(host, kTownMapLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(onMap) << "the town map never played\n" << text;
        ASSERT_TRUE(tapped) << "no tap on " << tap.m_Building << " showed its dialog\n" << text;
        ASSERT_TRUE(*standing) << "the dialog never stood\n" << text;
        EXPECT_EQ(*layout, tap.m_Expected) << text;
        EXPECT_TRUE(*left) << "the close button left the dialog on the screen\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        tap.m_Probe(frame);
    });
}

} // namespace

TEST(ProgramTownMap, ATapOnTheEmptySchoolSiteOpensItsConstructionDialogInTheScreenshot)
{
    TapTheTownMapBuilding({ &zt::SeedQuietRunningGameWithTownOpen, "OBJECT_MM_SCHOOL", qf::app::NOTIFICATION_CONSTRUCTION,
                            [](const qf::app::NotificationWidget& shown) -> std::string {
                                const auto* dialog = dynamic_cast<const qf::app::ConstructionDialog*>(&shown);
                                if (!dialog)
                                    return "another dialog";
                                return dialog->GetLot() != nullptr ? "with its lot" : "without a lot";
                            },
                            "with its lot", &ProbeConstructionFrame });
}

// The house's five options: the player's couple may move in as a household.
TEST(ProgramTownMap, ATapOnABuiltEmptyHouseOpensItsHouseOptionsInTheScreenshot)
{
    TapTheTownMapBuilding({ &zt::SeedQuietRunningGameWithEmptyHouse, "OBJECT_MM_BRC_NPC_HOUSE_01",
                            qf::app::NOTIFICATION_HOUSE,
                            [](const qf::app::NotificationWidget& shown) -> std::string {
                                const auto* dialog = dynamic_cast<const qf::app::HouseOptionsDialog*>(&shown);
                                if (!dialog)
                                    return "another dialog";
                                return std::string(dialog->GetHouseId().c_str()) + " with " +
                                       std::to_string(dialog->GetList() ? dialog->GetList()->GetItemCount() : 0) +
                                       " options";
                            },
                            "HOUSE_BRC_NPC_HOUSE_01 with 5 options", &ProbeHouseOptionsFrame });
}

// The empty lot of the town's first house of another household: the designs
// of its size, the first house among them.
TEST(ProgramTownMap, ATapOnAnEmptyHouseLotOpensTheAddHouseDialogInTheScreenshot)
{
    TapTheTownMapBuilding({ &zt::SeedQuietRunningGameWithTownOpen, "OBJECT_MM_BRC_NPC_HOUSE_01",
                            qf::app::NOTIFICATION_HOUSE,
                            [](const qf::app::NotificationWidget& shown) -> std::string {
                                const auto* dialog = dynamic_cast<const qf::app::AddHouseDialog*>(&shown);
                                if (!dialog)
                                    return "another dialog";
                                const bool first = dialog->GetList() &&
                                                   dialog->GetList()->FindListItem(qf::app::Symbol("HOUSE_01"));
                                return std::string(first ? "with" : "without") + " the first house";
                            },
                            "with the first house", &ProbeAddHouseFrame });
}
