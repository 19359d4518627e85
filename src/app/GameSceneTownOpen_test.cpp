// The game the town-map tests start from (the quiet running game with the
// town map's first tutorial goals done), run in this process: its HUD leads
// to the town map as a player's finger finds it, so that scripted runs and
// program tests reach the town's buildings through the HUD's town button.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/RadialMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using qf::app::Application;
using qf::app::SceneGame;
using zt::GameSceneRunFramesUntil;

// The HUD's town button, once the HUD has its radial menu.
std::shared_ptr<qf::app::UIButton> HUDTownButton()
{
    const qf::app::GameLayer* layer = qf::app::GameLayer::GetInstance();
    const qf::app::HUDLayer* hud = layer ? layer->GetHUDLayer() : nullptr;
    const qf::app::RadialMenu* menu = hud ? hud->GetRadialMenu() : nullptr;
    return menu ? menu->GetTownButton() : nullptr;
}

TEST(GameSceneTownOpen, TheHUDsTownButtonTakesThePlayerToTheTownMap)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string resources = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string();
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_ResourcePath = resources.c_str();
        settings.m_PropertyOverrides.push_back({ "RuckusServerURL", services.GetBaseURL().c_str() });
        ASSERT_TRUE(zt::WriteSeededSave(ZT_PUBLISHED_CONTENT_DIR, qf::Platform::GetPlatform()->GetDocumentPath().c_str(),
                                        "GameRunningTownOpen"))
            << "no game was written";
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [] {
            const qf::app::GameLayer* layer = qf::app::GameLayer::GetInstance();
            return layer && (layer->GetGameMode() & ~qf::app::GameLayer::GAME_MODE_FADE) == SceneGame::kGameModeLot;
        })) << "the lot never showed";

        // The HUD refreshes its buttons as it goes; the tutorial's rule
        // keeps the town button off until the bed is bought once the
        // household's second Zeb is added.
        const bool enabled = GameSceneRunFramesUntil(application, [] {
            const std::shared_ptr<qf::app::UIButton> town = HUDTownButton();
            return town && town->GetVisible() && town->IsEnabled();
        });
        ASSERT_TRUE(enabled) << "the HUD's town button stayed off";
        HUDTownButton()->OnClick();
        EXPECT_TRUE(GameSceneRunFramesUntil(application, [scene] { return scene->IsMapMode(); }))
            << "the town button did not open the town map";
    });
}

} // namespace
