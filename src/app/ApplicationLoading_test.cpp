// The application's loads: the resource groups each kind of LoadGame asks
// for, the downloaded save's confirmation marker, and a load refused while
// the previous loading task still runs. Each test makes the platform object
// in a process of its own, as the platform reads its settings once.
#include "app/Application.h"

#include "CareerFactory.h"
#include "ObjectFactory.h"
#include "SaveGame.h"
#include "goals/GoalFactory.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"

#include "TestProcess.h"
#include "qf/IFileSystem.h"
#include "qf/IThread.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Task.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

void UseLoadingContent()
{
    qf::PlatformSettings::Get().m_ResourcePath =
        std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
}

bool ConfirmMarkerExists()
{
    qf::IFileSystem::FileInfo info;
    return qf::VFS::GetVFS()->GetFileInfo(qf::app::SaveGame::GetDownloadedSaveGameConfirmPath(), info);
}

// A task the test finishes by hand; its thread only notes that it ran.
class HeldLoadingTask : public qf::Task {
public:
    void Run() override { m_Ran = true; }
    std::atomic<bool> m_Ran { false };
};

TEST(ApplicationLoading, EachKindOfLoadAsksForItsGroupsAndOnlyADownloadedSaveMarksItsConfirmation)
{
    struct Case {
        bool m_ResetData;
        bool m_UseDownloadedSave;
        uint32_t m_Mask;
        bool m_Marker;
    };
    const std::vector<Case> cases = {
        { false, false, qf::app::LoadingTaskManager::kOrdinaryLoad, false },
        { true, false, qf::app::LoadingTaskManager::kResetLoad, false },
        { false, true, qf::app::LoadingTaskManager::kDownloadedSaveLoad, true },
        { true, true, qf::app::LoadingTaskManager::kResetLoad, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reset " << c.m_ResetData << ", downloaded " << c.m_UseDownloadedSave);
        zt::RunInChildProcess([&c] {
            UseLoadingContent();
            qf::Platform::GetPlatform();
            qf::app::Application application;
            application.SetupVFSMounts();
            application.LoadGame(c.m_ResetData, c.m_UseDownloadedSave);
            const std::shared_ptr<qf::app::LoadingScreenLayer>& screen = application.GetLoadingLayer();
            ASSERT_NE(screen, nullptr);
            const auto* task = dynamic_cast<const qf::app::GameLoadingTask*>(screen->GetTask().get());
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->GetMask(), c.m_Mask);
            EXPECT_EQ(ConfirmMarkerExists(), c.m_Marker);
            ASSERT_NE(application.GetGameLayer(), nullptr);
            EXPECT_EQ(screen->GetNextLayer(), application.GetGameLayer());
            EXPECT_FALSE(screen->IsStarted());
        });
    }
}

TEST(ApplicationLoading, ALoadWhileTheStartedTaskRunsIsRefusedAndOneAfterItsEndGoesOn)
{
    zt::RunInChildProcess([] {
        UseLoadingContent();
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.SetupVFSMounts();
        auto task = std::make_shared<HeldLoadingTask>();
        auto running = std::make_shared<qf::app::LoadingScreenLayer>(task);
        application.SetLoadingLayer(running);
        // Not started yet: a new load replaces it.
        application.LoadGame(false, false);
        EXPECT_NE(application.GetLoadingLayer(), running);

        application.SetLoadingLayer(running);
        running->OnUpdate(qf::Timestep(16));
        while (!task->m_Ran.load())
            qf::IThread::Sleep(0.001f);
        EXPECT_TRUE(application.IsLoadingTaskStarted());
        application.LoadGame(true, false);
        EXPECT_EQ(application.GetLoadingLayer(), running);

        task->SetProgress(1.0f);
        application.LoadGame(true, false);
        ASSERT_NE(application.GetLoadingLayer(), running);
        EXPECT_FALSE(application.IsLoadingTaskStarted());
    });
}

TEST(ApplicationLoading, TheTwoPartsBuildTheDefinitionsAndHandTheFilledModelFactoryToTheTicks)
{
    zt::RunInChildProcess([] {
        UseLoadingContent();
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.SetupVFSMounts();
        EXPECT_EQ(application.GetTickedMAZModelFactory(), nullptr);
        application.Init();
        EXPECT_EQ(application.GetTickedMAZModelFactory(), application.GetMAZModelFactory());
        EXPECT_TRUE(application.GetMAZModelFactory()->HasDatabases());
        EXPECT_NE(qf::app::ObjectFactory::GetInstance(), nullptr);
        EXPECT_EQ(qf::app::CareerFactory::m_Instance, nullptr);
        application.InitSingletonData();
        EXPECT_NE(qf::app::CareerFactory::m_Instance, nullptr);
        EXPECT_NE(qf::app::GoalFactory::m_Instance, nullptr);
    });
}

} // namespace
