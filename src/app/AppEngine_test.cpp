// Tests of the stand-in layer host: its registration under the layer host's
// accessor, the order of a save and when saving is allowed.
#include "app/AppEngine.h"

#include "RecordingSceneGame.h"
#include "network/OnlineManagerUtils.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::app::AppEngine;
using qf::app::RecordingSceneGame;
using qf::app::TestSaveGame;

// Notes how many scene saves preceded each of its own.
class AppEngineTestSave final : public TestSaveGame {
public:
    bool Save() override
    {
        m_SceneSavesBefore = m_Scene ? m_Scene->GetSaveCount() : -1;
        return TestSaveGame::Save();
    }

    const RecordingSceneGame* m_Scene = nullptr;
    int m_SceneSavesBefore = -1;
};

TEST(AppEngine, IsTheLayerHostWhileItLives)
{
    EXPECT_EQ(AppEngine::GetCanvas(), nullptr);
    {
        AppEngine engine;
        EXPECT_EQ(AppEngine::GetCanvas(), &engine);
    }
    EXPECT_EQ(AppEngine::GetCanvas(), nullptr);
}

TEST(AppEngine, DoSaveLetsTheSceneWriteThenSavesThenRunsTheCallbacks)
{
    AppEngine engine;
    EXPECT_FALSE(engine.DoSave()) << "no save game";
    auto save = std::make_shared<AppEngineTestSave>();
    engine.SetSaveGame(save);
    EXPECT_TRUE(engine.DoSave()) << "no scene: the save game still writes";
    EXPECT_EQ(save->m_SaveCount, 1);
    RecordingSceneGame scene;
    save->m_Scene = &scene;
    engine.SetSceneGame(&scene);
    int callbacks = 0;
    engine.AddSaveCallback([&] {
        EXPECT_EQ(save->m_SaveCount, 2 + callbacks);
        EXPECT_EQ(scene.GetSaveCount(), 1 + callbacks);
        ++callbacks;
    });
    EXPECT_TRUE(engine.DoSave());
    EXPECT_EQ(scene.GetSaveCount(), 1);
    EXPECT_EQ(save->m_SceneSavesBefore, 1) << "the scene writes before the save game";
    EXPECT_EQ(callbacks, 1);
    save->m_SaveResult = false;
    EXPECT_FALSE(engine.DoSave());
    EXPECT_EQ(scene.GetSaveCount(), 2);
    EXPECT_EQ(callbacks, 1) << "no callback after a save that completed nothing";
}

TEST(AppEngine, CannotSaveWhileATransferRuns)
{
    AppEngine engine;
    EXPECT_TRUE(engine.CanSaveNow());
    qf::app::OnlineManagerUtils::SetTransferRunning(true);
    EXPECT_FALSE(engine.CanSaveNow());
    qf::app::OnlineManagerUtils::SetTransferRunning(false);
    EXPECT_TRUE(engine.CanSaveNow());
    EXPECT_FALSE(qf::app::OnlineManagerUtils::DebugSocialGiftsReady());
}

} // namespace
