// The game application's layer stack over a start and a later load, and what
// its construction, activation, deactivation and end start or stop in the
// platform SDK, the social modules, the ad services and the clock. Each test
// makes the platform object in a process of its own, as the platform reads
// its settings once.
#include "app/Application.h"
#include "app/AppTimeLayer.h"
#include "app/LoadingScreenLayer.h"

#include "RecordingTelemetry.h"
#include "savegame/SaveGame.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "facebook/Facebook.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationLayer.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/layer/LayerStack.h"
#include "qf/sound/SoundManager.h"
#include "ruckus/RuckusSession.h"
#include "burstly/BurstlyQueues.h"
#include "qf/FutureQueue.h"
#include "burstly/BurstlyViews.h"
#include "burstly/LocalAdNetwork.h"
#include "store/Fiksu.h"
#include "burstly/IBurstlyCurrency.h"
#include "zorb/LogTelemetry.h"
#include "zorb/ZORBDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::app::Application;
using qf::app::FadeLayer;

void UseStackContent()
{
    qf::PlatformSettings::Get().m_ResourcePath =
        std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
}

// The names of the stack's ordinary layers from the bottom; the developer
// overlay is checked to be above them.
std::vector<std::string> StackNames(const Application& application)
{
    std::vector<std::string> names;
    const qf::LayerStack* stack = application.GetLayerStack();
    bool overlays = false;
    bool hud = false;
    for (const auto& layer : stack->GetLayers()) {
        overlays = overlays || layer == stack->GetFirstOverlay();
        if (!overlays)
            names.push_back(layer->GetName());
        else if (std::string(layer->GetName()) == "SpriteGraphicsLayer")
            hud = true;
    }
    if (!hud)
        names.push_back("(no developer overlay)");
    return names;
}

using Names = std::vector<std::string>;

// One frame: the tick, then the drawing, which settles a finished fade.
void Frame(Application& application)
{
    application.OnUpdate();
    if (const std::shared_ptr<FadeLayer>& fade = application.GetFadeLayer())
        fade->OnDraw(nullptr);
}

// Runs frames until `condition` holds; false after a minute.
template <class Condition>
bool FramesUntil(Application& application, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Frame(application);
        std::this_thread::yield();
    }
    return true;
}

TEST(ApplicationStack, StartShowsTheBackgroundThenTheLoadingScreenThenTheLayerHostBelowTheFade)
{
    zt::RunInChildProcess([] {
        UseStackContent();
        qf::Platform* platform = qf::Platform::GetPlatform();
        // The game the first Zeb's accept left, which opens on the lot.
        ASSERT_TRUE(zt::WriteSeededSave(ZT_PUBLISHED_CONTENT_DIR, platform->GetDocumentPath().c_str(), "GameRunning"));
        Application application;
        application.OnCreate();

        // Only the background and the developer overlay; the host and the
        // loading screen wait outside the stack.
        EXPECT_EQ(StackNames(application), (Names { "BackgroundLayer" }));
        ASSERT_NE(application.GetAppEngine(), nullptr);
        EXPECT_EQ(application.GetAppEngine()->GetStack(), nullptr);
        ASSERT_NE(application.GetLoadingLayer(), nullptr);
        EXPECT_EQ(application.GetLoadingLayer()->GetStack(), nullptr);
        // The clock asked for the back-end's time and trusts nothing until
        // it arrives.
        EXPECT_TRUE(qf::app::Time::m_Time.IsWaitingForServer());
        EXPECT_TRUE(qf::app::Time::m_Time.HasOutstandingRequest());
        EXPECT_EQ(application.GetTimeLayer(), application.GetAppTimeLayer().get());
        ASSERT_NE(application.GetFadeLayer(), nullptr);

        // The first loading screen comes without a fade.
        Frame(application);
        EXPECT_FALSE(application.GetFadeLayer()->IsFadedOut());
        EXPECT_EQ(StackNames(application),
                  (Names { "LoadingScreenLayer", "FadeLayer" }));

        ASSERT_TRUE(FramesUntil(application, [&] { return application.GetAppEngine()->GetStack() != nullptr; }));
        // The game layer sits below the fade, on its way to the lot: below it
        // the layers of the lot's mode (the context menus' over the HUD), the
        // game's notices under the application's, and the time layer.
        EXPECT_EQ(StackNames(application),
                  (Names { "AppEngine", "IconLayer", "AtmosphereLayer", "HUDLayer", "ContextMenuLayer", "HelpLayer",
                           "NotificationLayer", "NotificationLayer", "AppTimeLayer", "GameLayer", "FadeLayer" }));
        EXPECT_EQ(application.GetLoadingLayer(), nullptr);
        const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->GetSlot(), 1);
    });
}

TEST(ApplicationStack, ALaterLoadSwapsInItsScreenOnlyOnceTheFadeOutHasSettled)
{
    zt::RunInChildProcess([] {
        UseStackContent();
        qf::Platform::GetPlatform();
        Application application;
        application.OnCreate();
        ASSERT_TRUE(FramesUntil(application, [&] { return application.GetAppEngine()->GetStack() != nullptr; }));
        const std::shared_ptr<FadeLayer>& fade = application.GetFadeLayer();
        fade->FadeIn();
        ASSERT_TRUE(FramesUntil(application, [&] { return fade->GetFadeState() == FadeLayer::FadeState::Settled; }));

        application.LoadGame(false, false);
        const std::shared_ptr<qf::app::LoadingScreenLayer> screen = application.GetLoadingLayer();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(fade->IsFadedOut());
        qf::app::AppEngine* engine = application.GetAppEngine();
        engine->ChangeScene(qf::app::AppEngine::kSceneGame, 5, qf::app::Symbol(), false);
        // Animating, then finished but not yet drawn: the game and its scene
        // stay as they are.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fade->GetFadeState() != FadeLayer::FadeState::JustFinished) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            application.OnUpdate();
            ASSERT_EQ(screen->GetStack(), nullptr);
            ASSERT_TRUE(engine->HasPendingSceneChange());
        }
        EXPECT_NE(engine->GetStack(), nullptr);

        // Drawn: settled on black, the next tick changes the scene, then
        // swaps.
        fade->OnDraw(nullptr);
        application.OnUpdate();
        EXPECT_FALSE(engine->HasPendingSceneChange());
        EXPECT_EQ(StackNames(application), (Names { "LoadingScreenLayer", "FadeLayer" }));
    });
}

// The published content seen through a folder of links, beside an own
// "arguments.ini" when `arguments` is not null.
void UseContentWithArguments(const char* arguments)
{
    const std::filesystem::path published = ZT_PUBLISHED_CONTENT_DIR;
    const std::filesystem::path resources = zt::MakeTempDir("stack-arguments");
    std::filesystem::create_directories(resources / "published");
    for (const auto& entry : std::filesystem::directory_iterator(published)) {
        if (entry.path().filename() != "arguments.ini")
            std::filesystem::create_symlink(entry.path(), resources / "published" / entry.path().filename());
    }
    if (arguments) {
        ASSERT_TRUE(zt::WriteFile((resources / "published/arguments.ini").string(), arguments));
    }
    qf::PlatformSettings::Get().m_ResourcePath = resources.string().c_str();
}

TEST(ApplicationLifeCycle, TheDebugArgumentsMayNameTheHttpBackEndBase)
{
    struct Case {
        const char* m_Arguments;
        bool m_Overridden;
    };
    const Case cases[] = {
        { "# developer\nnimboxbaseurl=http://127.0.0.1:9/nimbox/\n", true },
        { "otherkey=1\n", false },
        { nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Arguments ? c.m_Arguments : "(no file)");
        zt::RunInChildProcess([&c] {
            UseContentWithArguments(c.m_Arguments);
            qf::Platform::GetPlatform();
            std::string base;
            {
                // The base the session has without the file.
                Application plain;
                base = plain.GetHttpSession()->GetNimboxBaseURL();
            }
            Application application;
            application.OnCreate();
            ASSERT_NE(application.GetAppEngine(), nullptr);
            EXPECT_EQ(application.GetHttpSession()->GetNimboxBaseURL(),
                      c.m_Overridden ? "http://127.0.0.1:9/nimbox" : base);
        });
    }
}

TEST(ApplicationLifeCycle, ConstructionStartsTheServicesWithTheSocialEnvironmentOfTheServers)
{
    struct Case {
        const char* m_Properties;
        int32_t m_Environment;
    };
    const Case cases[] = {
        // No environment named: the SDK's live servers.
        { "", qf::facebook::kEnvironmentLive },
        { "ServerEnvironment=stage\n", qf::facebook::kEnvironmentStaging },
        { "ServerEnvironment=dev\n", qf::facebook::kEnvironmentStaging },
        { "ServerEnvironment=live\n", qf::facebook::kEnvironmentLive },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Properties);
        zt::RunInChildProcess([&c] {
            const std::string list = zt::MakeTempDir("stack-properties") + "/properties.txt";
            ASSERT_TRUE(zt::WriteFile(list, c.m_Properties));
            qf::PlatformSettings::Get().m_PropertyListPath = list.c_str();
            qf::Platform::GetPlatform();
            {
                Application application;
                EXPECT_EQ(qf::fiksu::GetInitCount(), 1);
                EXPECT_TRUE(qf::zorb::IsInitialized());
                EXPECT_EQ(qf::facebook::GetEnvironment(), c.m_Environment);
                // The application hears the SDK's events while it lives.
                qf::zorb::InjectEvent(61);
            }
            // One that is gone is not called.
            qf::zorb::InjectEvent(61);
        });
    }
}

TEST(ApplicationLifeCycle, StartAndEndOpenAndCloseTheAdServices)
{
    zt::RunInChildProcess([] {
        UseStackContent();
        qf::Platform::GetPlatform();
        Application application;
        application.OnCreate();
        EXPECT_TRUE(qf::burstly::IBurstlyCurrency::IsInitialised());
        const std::shared_ptr<qf::burstly::IBurstlyView> views[] = {
            application.GetBurstlyInterstitial(qf::app::Symbol("resume")), application.GetDefaultBurstlyInterstitial() };
        for (const auto& view : views) {
            ASSERT_NE(view, nullptr);
            ASSERT_NE(static_cast<qf::burstly::BurstlyBaseView*>(view->GetViewHandle().m_View)->GetAdManager(), nullptr)
                << "made and prepared at the start";
        }

        application.OnDestroy();
        EXPECT_FALSE(qf::burstly::IBurstlyCurrency::IsInitialised());
        qf::Platform::PumpMainThreadQueue();
        for (const auto& view : views)
            EXPECT_EQ(static_cast<qf::burstly::BurstlyBaseView*>(view->GetViewHandle().m_View)->GetAdManager(), nullptr);
        EXPECT_FALSE(qf::zorb::IsInitialized());
        // A balance reported after the end reaches nothing.
        qf::burstly::LocalAdNetwork::Get().SetBalance(5);
        qf::burstly::LocalAdNetwork::Get().CheckForBalanceUpdate();
    });
}

TEST(ApplicationLifeCycle, ActivationChecksTheClockRefreshesTheBalanceAndReportsOnlyARealSocialStart)
{
    for (const bool fromSocial : { false, true }) {
        SCOPED_TRACE(fromSocial);
        zt::RunInChildProcess([fromSocial] {
            UseStackContent();
            qf::Platform::GetPlatform();
            Application application;
            application.SetupVFSMounts();
            qf::facebook::SetStartup(fromSocial, L"context", L"extra");
            qf::zorb::RecordingTelemetry telemetry;
            qf::app::Time::m_Time.SetLoadPending(false);
            // The start-up's sound, on the silent output.
            ASSERT_TRUE(qf::sound::SoundManager::GetSoundManager()->Initialize(0, 32));
            ASSERT_TRUE(qf::sound::SoundManager::GetSoundManager()->SetMute(true));
            // The wall clock moved 20 s further than the time that passed.
            qf::app::Time::m_Time.SetFixedNowUTC(1'700'000'000);
            qf::app::Time::m_Time.SetFixedMonotonicSeconds(500);
            qf::app::Time::m_Time.TakeSnapshot();
            qf::app::Time::m_Time.SetFixedNowUTC(1'700'000'020);
            ASSERT_FALSE(qf::app::Time::m_Time.IsWaitingForServer());

            application.OnActivate();
            qf::burstly::GetGameThreadQueue().Flush();
            EXPECT_EQ(qf::burstly::LocalAdNetwork::Get().GetBalanceCheckCount(), 1);
            EXPECT_TRUE(qf::app::Time::m_Time.IsWaitingForServer());
            EXPECT_TRUE(qf::app::Time::m_Time.IsLoadPending());
            EXPECT_FALSE(qf::sound::SoundManager::GetSoundManager()->IsMuted());
            std::vector<qf::zorb::TelemetryEvent> expected;
            if (fromSocial)
                expected.push_back({ 10011, 15, L"context", 15, L"extra" });
            EXPECT_EQ(telemetry.Get(), expected);
        });
    }
}

TEST(ApplicationLifeCycle, DeactivationBeforeAnyLoadMutesAndTakesTheTimeSnapshotButSavesNothing)
{
    zt::RunInChildProcess([] {
        UseStackContent();
        qf::Platform::GetPlatform();
        Application application;
        application.SetupVFSMounts();
        qf::app::Time::m_Time.SetLoadPending(false);
        qf::app::Time::m_Time.SetFixedNowUTC(1'700'000'000);
        ASSERT_TRUE(qf::app::Time::m_Time.HasSecondsElapsedSinceLastSnapshot(60));
        ASSERT_TRUE(qf::sound::SoundManager::GetSoundManager()->Initialize(0, 32));

        application.OnDeactivate();
        qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager();
        EXPECT_TRUE(sounds->IsMuted());
        EXPECT_TRUE(sounds->IsMusicPaused());
        EXPECT_FALSE(qf::app::Time::m_Time.HasSecondsElapsedSinceLastSnapshot(60));
        const std::filesystem::path saves =
            std::filesystem::path(qf::Platform::GetPlatform()->GetDocumentPath().c_str()) / "savegames";
        EXPECT_TRUE(!std::filesystem::exists(saves) || std::filesystem::is_empty(saves));
    });
}

} // namespace
