// The game booted as the program boots it, headless over the published
// content with its own dev services, in a child process of its own (the run
// states of an earlier game would let this one's first tap through too
// soon): once the scene plays on the player's lot, a finger tap on the
// partner pushed through the host's event queue opens the circular menu,
// whose proposal entry, tapped in turn, opens the ring pick list with the
// starter rings; the screenshot the host's scripted input takes once the
// list stands open shows it, and the ring chosen there has the player
// propose to the partner.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "RecordingGoalKeeper.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "people/live/ZebObject.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kProgramRingBootLimit {240};
constexpr std::chrono::seconds kProgramRingLimit {60};
constexpr const char* kProgramRingPartner = "ZEB_PLAYER_PARTNER";
constexpr const char* kProgramRingPrepared = "ContextMenuFactory: pick list of OBJECT_ABSTRACT_RING prepared";
// The test's own lines, which the script waits for: once the list stands
// open, and once the proposal a ring was chosen for runs.
constexpr const char* kProgramRingStanding = "ProgramRingList: the ring list stands open";
constexpr const char* kProgramRingProposing = "ProgramRingList: the player proposes";

// What the game thread saw: where to tap next (a fraction of the view), and
// the open list's first entry in the view's points.
struct ProgramRingSeen {
    bool m_Found = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Open = false;
    bool m_HasFailsafe = false;
    int m_Width = 0;
    qf::BaseRectangle<int> m_Entry {};
};

// Until `work` on the game thread says it found what it looked for, pumping
// the host between tries.
template <class Work>
bool ProgramRingUntil(SDLHost& host, Work&& work)
{
    const auto end = zt::ProgramClock::now() + kProgramRingLimit;
    while (zt::ProgramClock::now() < end) {
        auto found = std::make_shared<bool>(false);
        if (zt::RunOnGameThread(host, kProgramRingLimit, [found, &work] { *found = work(); }) && *found)
            return true;
        host.RunOnce();
    }
    return false;
}

// The share of the box's pixels (view points scaled to the frame) that
// `face` accepts.
template <class Face>
float ProgramRingShare(const qf::m3g::FramePixels& frame, float scale, const qf::BaseRectangle<int>& box, Face&& face)
{
    int faces = 0;
    int all = 0;
    for (int y = int(float(box.y) * scale); y < int(float(box.y + box.height) * scale); ++y) {
        for (int x = int(float(box.x) * scale); x < int(float(box.x + box.width) * scale); ++x) {
            const uint32_t rgba = frame.GetPixel(x, y);
            faces += face(int(rgba >> 24), int((rgba >> 16) & 0xFFu), int((rgba >> 8) & 0xFFu)) ? 1 : 0;
            ++all;
        }
    }
    return all > 0 ? float(faces) / float(all) : 0.0f;
}

} // namespace

TEST(ProgramRingList, TheProposalInThePartnersMenuOpensTheRingListInTheScreenshot)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string dir = zt::MakeTempDir("program-rings");
        const std::string shot = dir + "/rings.png";
        // About the lot: the game starts there, past the new game's intro and first Zeb.
        ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no running game was written";
        std::ofstream(dir + "/rings.txt") << "wait log " << kProgramRingStanding << "\n"
                                          << "screenshot " << shot << "\n"
                                          << "wait log " << kProgramRingProposing << "\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/rings.txt", services.GetBaseURL(), options, failure))
            << failure;

        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        if (!zt::RunHostUntil(host, kProgramRingBootLimit,
                              [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // A player past the tutorial's first steps, whom the partner offers
        // everything; both freed (a busy one hands control over instead of
        // opening a menu), the partner is tapped where it stands on the
        // view. A try whose tap opened no menu is made again.
        auto seen = std::make_shared<ProgramRingSeen>();
        const std::string opening = std::string("SceneGame: context menu opened for ") + kProgramRingPartner;
        bool menu = false;
        for (int taps = 0; taps < 5 && !menu;) {
            if (!ProgramRingUntil(host, [seen] {
                    if (qf::app::Application* application = qf::app::Application::Get())
                        zt::HoldTheTutorialGoals(*application);
                    qf::app::SceneGame* scene = zt::ProgramScene();
                    if (!scene)
                        return false;
                    if (qf::app::GoalKeeper* goals = scene->GetSceneGoalKeeper()) {
                        for (const char* goal : {"GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE"})
                            qf::app::CompleteTutorialGoal(*goals, qf::app::Symbol(goal));
                    }
                    qf::app::ZebWorld* world = scene->GetZebWorld();
                    qf::app::ZebObject* player = scene->GetPlayerZebObject();
                    qf::app::ZebObject* partner = scene->GetZeb(qf::app::Symbol(kProgramRingPartner));
                    if (!world || !player || !partner || world->GetViewportWidth() <= 0)
                        return false;
                    for (qf::app::ZebObject* zeb : {player, partner}) {
                        zeb->KillAutonomousActions();
                        zeb->ClearActionQueue();
                    }
                    const Vectormath::Aos::Point3 screen =
                        world->CoordWorldToScreen(partner->GetPos() + Vectormath::Aos::Vector3(0.0f, 24.0f, 0.0f));
                    seen->m_X = screen.getX() / float(world->GetViewportWidth());
                    seen->m_Y = screen.getY() / float(world->GetViewportHeight());
                    return !player->IsBusy() && !partner->IsBusy() && seen->m_X > 0.0f && seen->m_X < 1.0f &&
                           seen->m_Y > 0.0f && seen->m_Y < 1.0f;
                }))
                break;
            ++taps;
            menu = zt::ProgramTapUntilLogged(host, log, seen->m_X, seen->m_Y, opening);
        }

        // Once the menu stands open, its proposal entry (the one that asks
        // for marriage's attention) is tapped.
        bool offered = false;
        bool prepared = false;
        for (int taps = 0; menu && taps < 3 && !prepared; ++taps) {
            offered = ProgramRingUntil(host, [seen] {
                qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
                const auto circular = layer ? layer->GetPreparedMenu() : nullptr;
                qf::app::SceneGame* scene = zt::ProgramScene();
                if (!circular || !scene || layer->GetCurrentData().m_State != qf::app::ContextMenuLayer::kStateOpen)
                    return false;
                for (int index = 0; index < circular->GetItemCount(); ++index) {
                    const qf::app::ContextMenuItem* item = circular->GetItem(index);
                    if (!item || item->GetSpecialAttentionState() != qf::app::Symbol("MARRIAGE_ATTENTION") ||
                        !item->GetButton())
                        continue;
                    const qf::BaseRectangle<int> box = item->GetButton()->GetBounds();
                    seen->m_X = (float(box.x) + float(box.width) * 0.5f) /
                                float(scene->GetZebWorld()->GetViewportWidth());
                    seen->m_Y = (float(box.y) + float(box.height) * 0.5f) /
                                float(scene->GetZebWorld()->GetViewportHeight());
                    return true;
                }
                return false;
            });
            if (!offered)
                break;
            prepared = zt::ProgramTapUntilLogged(host, log, seen->m_X, seen->m_Y, kProgramRingPrepared);
        }

        // The ring list stands open in the layer with the failsafe ring.
        const bool open = prepared && ProgramRingUntil(host, [seen] {
            qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
            const auto* list = layer ? dynamic_cast<const qf::app::PlantSeedContextMenu*>(
                                           layer->GetCurrentData().m_Menu.get())
                                     : nullptr;
            qf::app::SceneGame* scene = zt::ProgramScene();
            if (!list || !scene || layer->GetCurrentData().m_State != qf::app::ContextMenuLayer::kStateOpen)
                return false;
            seen->m_HasFailsafe = list->GetList()->HasItem(qf::app::Symbol("OBJECT_RING_FAILSAFE"));
            if (!list->GetList()->GetChildren().empty())
                seen->m_Entry = list->GetList()->GetChildren().front()->GetBounds();
            seen->m_Width = scene->GetZebWorld()->GetViewportWidth();
            qf::log::info.GetStream() << kProgramRingStanding << "\n";
            return true;
        });
        // Once the screenshot is written, the first ring is chosen as a
        // player chooses it, with a tap on its entry.
        const bool shotTaken =
            open && zt::RunHostUntil(host, kProgramRingLimit, [&shot] { return std::filesystem::exists(shot); });
        bool proposing = false;
        if (shotTaken) {
            auto where = std::make_shared<ProgramRingSeen>();
            ProgramRingUntil(host, [where] {
                qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
                const auto* list = layer ? dynamic_cast<const qf::app::PlantSeedContextMenu*>(
                                               layer->GetCurrentData().m_Menu.get())
                                         : nullptr;
                qf::app::SceneGame* scene = zt::ProgramScene();
                if (!list || !scene || list->GetList()->GetChildren().empty())
                    return false;
                const qf::BaseRectangle<int> box = list->GetList()->GetChildren().front()->GetBounds();
                where->m_X = (float(box.x) + float(box.width) * 0.5f) / float(scene->GetZebWorld()->GetViewportWidth());
                where->m_Y =
                    (float(box.y) + float(box.height) * 0.5f) / float(scene->GetZebWorld()->GetViewportHeight());
                return true;
            });
            // The list takes the tap (nothing reaches the scene) and has
            // the player propose to the partner with the ring.
            SDL_Event down = zt::ProgramFinger(SDL_FINGERDOWN, where->m_X, where->m_Y);
            SDL_Event up = zt::ProgramFinger(SDL_FINGERUP, where->m_X, where->m_Y);
            EXPECT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
            host.RunOnce();
            host.RunOnce();
            EXPECT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
            proposing = ProgramRingUntil(host, [] {
                qf::app::SceneGame* scene = zt::ProgramScene();
                qf::app::ZebObject* player = scene ? scene->GetPlayerZebObject() : nullptr;
                if (!player || player->GetCurrentActionIDForUI() != qf::app::Symbol("ACTION_PROPOSEMARRIAGE"))
                    return false;
                qf::log::info.GetStream() << kProgramRingProposing << "\n";
                return true;
            });
        }
        // The script ends the run once its last line has waited (a run
        // that never came so far is not waited for).
        if (proposing)
            zt::RunHostUntil(host, kProgramRingLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(menu) << "no tap on the partner opened its menu\n" << text;
        ASSERT_TRUE(offered) << "the partner's menu offered no proposal\n" << text;
        ASSERT_TRUE(prepared) << "the proposal's tap prepared no ring list\n" << text;
        ASSERT_TRUE(open) << "the ring list never stood open\n" << text;
        EXPECT_TRUE(seen->m_HasFailsafe) << text;
        EXPECT_TRUE(proposing) << "the chosen ring brought no proposal\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ASSERT_GT(seen->m_Width, 0);
        // The first ring's entry shows its cream face in the list's column.
        EXPECT_GT(ProgramRingShare(frame, float(frame.m_Width) / float(seen->m_Width), seen->m_Entry,
                                   [](int r, int g, int b) { return r > 220 && g > 215 && b > 200; }),
                  0.3f)
            << text;
    });
}
