// The HUD of the game booted by a program test: when the lot plays with
// nothing holding a tap back, and where a HUD widget stands on the screen, for
// the tests that tap it as a player would. Each is the game thread's to call.
#pragma once

#include "app/AppEngine.h"
#include "app/AppTimeLayer.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "worldview/ui/HUDLayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zt {

// The game scene; the game thread's to call.
inline qf::app::SceneGame* ProgramHUDScene()
{
    qf::app::Application* application = qf::app::Application::Get();
    qf::app::AppEngine* engine = application ? application->GetAppEngine() : nullptr;
    return engine ? engine->GetGameScene() : nullptr;
}

// Playing on the lot with nothing holding a tap back: the fade into the game
// over, the back-end's time known and its waiting screen gone, and the HUD's
// areas settled where they show. The game thread's to ask.
inline bool ProgramHUDPlaying()
{
    qf::app::SceneGame* scene = ProgramHUDScene();
    qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
    qf::app::Application* application = qf::app::Application::Get();
    if (!scene || !gameLayer || !application)
        return false;
    const bool waitingScreen = application->GetAppTimeLayer() && application->GetAppTimeLayer()->IsVisible();
    // The fade keeps every tap until it has settled uncovered.
    const std::shared_ptr<qf::app::FadeLayer>& fade = application->GetFadeLayer();
    if (fade && (!fade->IsSettled() || fade->IsFadedOut()))
        return false;
    if (scene->GetState() != qf::app::SceneGame::kStatePlaying || !scene->IsHouseMode() || !scene->GetZebWorld() ||
        scene->GetPendingState() != 0 || gameLayer->IsChangingGameMode() ||
        qf::app::Time::Get().IsWaitingForServer() || waitingScreen || application->GetLoadingLayer())
        return false;
    const qf::app::HUDLayer* hud = gameLayer->GetHUDLayer();
    if (!hud || !hud->AreTransitionsReady())
        return false;
    for (uint32_t bit = 1; bit <= qf::app::HUDLayer::kAllNodes; bit <<= 1) {
        const qf::app::WidgetTransitionController* node = hud->GetNodeTransition(bit);
        if (node && node->IsTransitioning())
            return false;
    }
    return true;
}

// No goal of the tutorial comes over the HUD while it is tapped (a tap
// would close its notice instead of reaching what lies beneath). The game
// thread's to call.
inline void ProgramHUDHoldGoals()
{
    if (qf::app::Application* application = qf::app::Application::Get())
        HoldTheTutorialGoals(*application);
}

// A HUD widget found by its path of node names below the HUD's root.
struct ProgramHUDWidget {
    bool m_Found = false;
    bool m_Enabled = false;
    int m_X = 0;
    int m_Y = 0;
};

inline ProgramHUDWidget ProgramHUDFind(const std::vector<const char*>& path)
{
    ProgramHUDWidget widget;
    qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
    qf::app::HUDLayer* hud = gameLayer ? gameLayer->GetHUDLayer() : nullptr;
    std::shared_ptr<qf::app::LayoutWidget> node = hud ? hud->GetHUDRoot() : nullptr;
    for (const char* name : path) {
        if (!node)
            return widget;
        node = node->GetCastNodeNoCreate<qf::app::LayoutWidget>(qf::CString(name));
    }
    if (!node)
        return widget;
    // The layer's layout space is the screen's.
    const qf::BaseRectangle<int> box = node->GetBounds();
    widget.m_Found = true;
    widget.m_Enabled = node->IsEnabled();
    widget.m_X = box.x + box.width / 2;
    widget.m_Y = box.y + box.height / 2;
    return widget;
}

} // namespace zt
