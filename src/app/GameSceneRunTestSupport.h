// The game application started in the test's process on the published
// content, with the dev services as its back-end, and run frame by frame
// until its game scene plays. The platform reads its settings once: each
// test runs it in a child process of its own.
#pragma once

#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "people/live/ZebObject.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "savegame/SaveGame.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zt {

inline void GameSceneRunFrame(qf::app::Application& application)
{
    application.OnUpdate();
    if (const std::shared_ptr<qf::app::FadeLayer>& fade = application.GetFadeLayer())
        fade->OnDraw(nullptr);
}

// Runs frames until `condition` holds; false after a minute.
template <class Condition>
bool GameSceneRunFramesUntil(qf::app::Application& application, Condition condition)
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

// Points the platform at the resources (the folder holding published/, by
// default the build's) and the back-end at `services`, and leaves a running
// game in the documents, so that the game starts on the lot rather than in
// a new game's intro; before the application is made, which reads the
// settings.
inline void GameSceneRunUseServices(const DevServicesProcess& services, std::string resources = std::string())
{
    if (resources.empty())
        resources = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string();
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_ResourcePath = resources.c_str();
    settings.m_PropertyOverrides.push_back({ "RuckusServerURL", services.GetBaseURL().c_str() });
    qf::Platform* platform = qf::Platform::GetPlatform();
    EXPECT_TRUE(platform && WriteSeededSave(resources + "/published", platform->GetDocumentPath().c_str(), "GameRunning"))
        << "no running game was written";
}

// Starts the application and runs it until the game scene plays with the
// back-end's time; null when it never does.
inline qf::app::SceneGame* GameSceneRunBootToPlaying(qf::app::Application& application)
{
    application.OnCreate();
    const auto playing = [&application] {
        const qf::app::AppEngine* engine = application.GetAppEngine();
        const qf::app::SceneGame* scene = engine ? engine->GetGameScene() : nullptr;
        return scene && scene->GetState() == qf::app::SceneGame::kStatePlaying
               && !qf::app::Time::m_Time.IsWaitingForServer();
    };
    if (!GameSceneRunFramesUntil(application, playing))
        return nullptr;
    return application.GetAppEngine()->GetGameScene();
}

// Runs frames until the scene's clock shows `minute` of the day, and brings
// the world's tint to it at once; false when the clock never gets there.
inline bool GameSceneRunSetMinute(qf::app::Application& application, qf::app::SceneGame& scene, int minute)
{
    const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
    if (!save)
        return false;
    save->SetOriginTime(qf::app::Time::m_Time.NowLocal() - int64_t(minute) * 60);
    if (!GameSceneRunFramesUntil(application, [&] { return scene.GetGameTime() == minute; }))
        return false;
    scene.GetZebWorld()->CalcDayNightTint();
    scene.GetZebWorld()->ApplyDayNightTint();
    return true;
}

// Takes every person off the lot: they live on the wall clock, so where they
// walk differs from run to run, which a kept frame cannot allow. The scene
// still knows them (the player's person among them).
inline void GameSceneRunTakeThePeopleOffTheLot(qf::app::SceneGame& scene)
{
    std::vector<qf::Ref<qf::app::ZebObject>> people;
    for (const auto& [id, zeb] : scene.GetZebRegistry().GetZebs())
        if (zeb)
            people.push_back(zeb);
    for (const qf::Ref<qf::app::ZebObject>& zeb : people) {
        zeb->ClearActionQueue();
        scene.RemoveObject(zeb.get());
    }
}

} // namespace zt
