// The game application run in this process on the published content with a
// back-end of its own: the game scene plays on the player's lot, its clock
// follows the device's local time, and a deactivation saves the game.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "savegame/SaveGame.h"
#include "TestProcess.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "qf/LocalNotification.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using qf::app::Application;
using qf::app::SceneGame;

void GameSceneRunFrame(Application& application)
{
    application.OnUpdate();
    if (const std::shared_ptr<qf::app::FadeLayer>& fade = application.GetFadeLayer())
        fade->OnDraw(nullptr);
}

// Runs frames until `condition` holds; false after a minute.
template <class Condition>
bool GameSceneRunFramesUntil(Application& application, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        GameSceneRunFrame(application);
        std::this_thread::yield();
    }
    return true;
}

// The number of complete generations of the save file.
size_t GameSceneRunSavedGenerations()
{
    const std::filesystem::path markers = std::filesystem::path(qf::Platform::GetPlatform()->GetDocumentPath().c_str())
                                          / "savegames" / "savegame.ssf" / "success";
    std::error_code ignored;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(markers, ignored); it != std::filesystem::directory_iterator();
         it.increment(ignored))
        ++count;
    return count;
}

TEST(GameSceneRun, PlaysOnThePlayersLotFollowsTheLocalClockAndSavesOnDeactivation)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_ResourcePath =
            std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
        settings.m_PropertyOverrides.push_back({ "RuckusServerURL", services.GetBaseURL().c_str() });
        qf::Platform::GetPlatform();
        Application application;
        application.OnCreate();

        const auto playing = [&] {
            const qf::app::AppEngine* engine = application.GetAppEngine();
            const SceneGame* scene = engine ? engine->GetGameScene() : nullptr;
            return scene && scene->GetState() == SceneGame::kStatePlaying && !qf::app::Time::m_Time.IsWaitingForServer();
        };
        ASSERT_TRUE(GameSceneRunFramesUntil(application, playing));
        SceneGame& scene = *application.GetAppEngine()->GetGameScene();
        EXPECT_EQ(scene.GetLocation(), qf::app::Symbol(qf::app::HOUSE_PLAYER_HOME));
        EXPECT_EQ(scene.GetWorldMode(), SceneGame::kWorldHouse);
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [] {
            const qf::app::GameLayer* layer = qf::app::GameLayer::GetInstance();
            // The lot's mode, reached through the fade.
            return layer && (layer->GetGameMode() & ~qf::app::GameLayer::kGameModeFade) == SceneGame::kGameModeLot;
        }));
        const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        const qf::app::Symbol player = save->GetPlayerZeb();
        EXPECT_NE(player, qf::app::Symbol());
        EXPECT_NE(scene.GetZebRegistry().Get(player), nullptr) << player.c_str();

        // Two days, three hours and seven minutes since the week's start: the
        // clock's next second says so, in minutes (one more when a minute
        // turns meanwhile).
        const int64_t elapsed = (2 * 24 * 60 + 3 * 60 + 7) * 60;
        save->SetOriginTime(qf::app::Time::m_Time.NowLocal() - elapsed);
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [&] { return save->GetGameTimeAbsolute() >= elapsed / 60; }))
            << save->GetGameTimeAbsolute();
        EXPECT_LE(save->GetGameTimeAbsolute(), elapsed / 60 + 1);

        const size_t before = GameSceneRunSavedGenerations();
        application.OnDeactivate();
        EXPECT_GT(GameSceneRunSavedGenerations(), before);
        // The player left: the inactivity reminders wait with the platform
        // until the player is back.
        const auto reminders = [] {
            size_t count = 0;
            for (const qf::CString& name : qf::LocalNotification::GetScheduledNotifications())
                count += std::string(name.c_str()).rfind("ZEBSMISSYOU", 0) == 0 ? 1 : 0;
            return count;
        };
        EXPECT_EQ(reminders(), 3u);
        application.OnActivate();
        EXPECT_EQ(reminders(), 0u);
    });
}

} // namespace
