// The application's loads: the resource groups each kind of LoadGame asks
// for, the downloaded save's confirmation marker, a load refused while the
// previous loading task still runs, the tables the definitions make, and an
// application destroyed in the middle of a load. Each test makes the
// platform object in a process of its own, as the platform reads its
// settings once.
#include "app/Application.h"

#include "savegame/CareerFactory.h"
#include "toolkit/HUDTutorial.h"
#include "data/DigReward.h"
#include "data/MealFactory.h"
#include "data/SeedFactory.h"
#include "data/SponsorshipData.h"
#include "data/TownValueRewardData.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "store/ui/UIShopFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/GoalFactory.h"
#include "goals/live/Competitions.h"
#include "goals/live/UnlockData.h"
#include "goals/live/WhatsNew.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/PostureData.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"
#include "app/SceneGame.h"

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
#include <limits>
#include <memory>
#include <vector>

namespace {

// Has to run before qf::Platform::GetPlatform(): a path set after that call would come too late
// for the platform to pick up.
void UseLoadingContent()
{
    // The setting takes the folder that holds the published directory, not the directory itself:
    // /x/published gives /x. A trailing slash in the macro would spoil this, as parent_path() of
    // /x/published/ is /x/published.
    qf::PlatformSettings::Get().m_ResourcePath =
        std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
}

// Looks through the virtual file system, so the answer means something only once SetupVFSMounts()
// has run. The filled-in info is thrown away; only the found or not found answer counts.
bool ConfirmMarkerExists()
{
    qf::IFileSystem::FileInfo info;
    return qf::VFS::GetVFS()->GetFileInfo(qf::app::SaveGame::GetDownloadedSaveGameConfirmPath(), info);
}

// A task the test finishes by hand; its thread only notes that it ran.
class HeldLoadingTask : public qf::Task {
public:
    // Returns at once and leaves the progress alone, so the task still counts as unfinished until
    // the test calls SetProgress(1.0f). The flag is atomic because the loading thread writes it
    // while the test polls it.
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
    // The rows cover the four combinations of the two flags. The last one shows that a reset wins
    // over a downloaded save: with both set the mask is kResetLoad and no marker is expected, even
    // though the row before it made one.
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
            // The screen holds its task as the base type, so the cast is needed to read the mask;
            // a null result means LoadGame made some other kind of task.
            const auto* task = dynamic_cast<const qf::app::GameLoadingTask*>(screen->GetTask().get());
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->GetMask(), c.m_Mask);
            EXPECT_EQ(ConfirmMarkerExists(), c.m_Marker);
            ASSERT_NE(application.GetGameLayer(), nullptr);
            EXPECT_EQ(screen->GetNextLayer(), application.GetGameLayer());
            // LoadGame only prepares the screen. Its task starts with the first update, which
            // never comes here, so there is no loading thread to join at the end of a case.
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
        // Stands in for the screen LoadGame would make, so that the test decides when the task is
        // finished.
        application.SetLoadingLayer(running);
        // Not started yet: a new load replaces it.
        application.LoadGame(false, false);
        EXPECT_NE(application.GetLoadingLayer(), running);

        // The load above replaced this screen, so it is put back before the update that starts its
        // task.
        application.SetLoadingLayer(running);
        running->OnUpdate(qf::Timestep(16));
        // Once the flag is set, Run() has nothing left to do, yet the progress is still short of
        // 1. The refusal below therefore shows that a load waits for the task's progress, not
        // merely for its Run() to be over.
        while (!task->m_Ran.load())
            qf::IThread::Sleep(0.001f);
        EXPECT_TRUE(application.IsLoadingTaskStarted());
        application.LoadGame(true, false);
        EXPECT_EQ(application.GetLoadingLayer(), running);

        // Full progress is what ends the task for LoadGame: the same call that was refused a
        // moment ago now puts a new screen in place, whose own task has not started.
        task->SetProgress(1.0f);
        application.LoadGame(true, false);
        ASSERT_NE(application.GetLoadingLayer(), running);
        EXPECT_FALSE(application.IsLoadingTaskStarted());
        // The application has no loading host to end, so the thread the
        // test started is joined here.
        qf::app::LoadingTaskManager::WaitForTasks();
    });
}

TEST(ApplicationLoading, TheTwoPartsBuildTheDefinitionsAndHandTheFilledModelFactoryToTheTicks)
{
    zt::RunInChildProcess([] {
        UseLoadingContent();
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.SetupVFSMounts();
        // Null until Init() has filled the factory, so the ticks are never handed one that is
        // still without its databases.
        EXPECT_EQ(application.GetTickedMAZModelFactory(), nullptr);
        application.Init();
        EXPECT_EQ(application.GetTickedMAZModelFactory(), application.GetMAZModelFactory());
        EXPECT_TRUE(application.GetMAZModelFactory()->HasDatabases());
        EXPECT_NE(qf::app::ObjectFactory::GetInstance(), nullptr);
        // The career factory belongs to the second part. Finding it null here and set after
        // InitSingletonData() pins down which part makes it.
        EXPECT_EQ(qf::app::CareerFactory::m_Instance, nullptr);
        EXPECT_NE(qf::app::PhaseTimingData::m_Instance, nullptr);
        // The largest int stands for no reward ahead: the object exists after the first part, but
        // its table has no entries yet.
        EXPECT_EQ(qf::app::TownValueRewardData::GetInstance()->GetNextReward(0).m_At, std::numeric_limits<int>::max());
        application.InitSingletonData();
        EXPECT_NE(qf::app::CareerFactory::m_Instance, nullptr);
        EXPECT_NE(qf::app::GoalFactory::m_Instance, nullptr);
        ASSERT_NE(qf::app::MealFactory::m_Instance, nullptr);
        ASSERT_NE(qf::app::SeedFactory::m_Instance, nullptr);
        EXPECT_NE(qf::app::SponsorshipData::m_Instance, nullptr);
        ASSERT_NE(qf::app::UIShopFactory::GetInstance(), nullptr);
        EXPECT_EQ(qf::app::UIShopFactory::GetInstance()->GetPath(), "/published/data/shop_ui.sb");
        EXPECT_NE(qf::app::HUDTutorial::GetInstance(), nullptr);
        ASSERT_NE(qf::app::DigReward::m_Instance, nullptr);
        EXPECT_NE(qf::app::LevelUpMtxOffers::GetInstance(), nullptr);
        EXPECT_EQ(qf::app::PostureData::GetInstance()->GetPath(), "/published/data/postures.sb");
        EXPECT_TRUE(qf::app::PostureData::GetInstance()->HasDatabase());
        ASSERT_NE(qf::app::WhatsNew::GetInstance(), nullptr);
        EXPECT_EQ(qf::app::WhatsNew::GetInstance()->GetPath(), "/published/data/whats_new.sb");
        EXPECT_NE(qf::app::Competitions::GetInstance(), nullptr);
        ASSERT_NE(qf::app::UnlockData::GetInstance(), nullptr);
        EXPECT_EQ(qf::app::UnlockData::GetInstance()->GetDatabaseName(), "unlock_data");
        // The published tables were read, not only made.
        EXPECT_GT(qf::app::DigReward::m_Instance->GetEntryCount(), 0u);
        // The same question as after Init(). A threshold below the largest int shows that the
        // second part filled the table.
        EXPECT_LT(qf::app::TownValueRewardData::GetInstance()->GetNextReward(0).m_At, std::numeric_limits<int>::max());
    });
}

// Makes the calling thread the main one and sets the splash state.
void SetLoadingSplash(bool canHide, bool visible)
{
    qf::Platform::SetMainThread();
    // Hiding stays allowed while the visibility is set and the main thread's queue is pumped; the
    // caller's canHide goes in last. SetLoadingSplash(false, false) thus asks for a hidden splash
    // first and bars hiding from then on.
    qf::Platform::SetSplashScreenCanHide(true);
    qf::Platform::SetSplashScreenVisible(visible);
    qf::Platform::PumpMainThreadQueue();
    qf::Platform::SetSplashScreenCanHide(canHide);
}

// Run-loop ticks of the loading screen, and of the layer host's scene check
// when asked, until `reached` holds; false when it never did.
template <class Condition>
bool TickLoadingUntil(qf::app::Application& application, bool changeScenes, Condition reached)
{
    // The bound keeps a stuck load from hanging the test: 5000 ticks of 16 ms give the screen 80
    // seconds of its own time, in little more than 5 seconds of sleeping.
    for (int tick = 0; tick < 5000; ++tick) {
        if (reached())
            return true;
        application.GetLoadingLayer()->OnUpdate(qf::Timestep(16));
        // Left out, a scene change the loading thread asks for stays pending, which is how a test
        // holds the load at that point.
        if (changeScenes)
            application.GetAppEngine()->CheckChangeScene();
        qf::IThread::Sleep(0.001f);
    }
    // The loop checks before each tick, so this last check takes in what the final tick brought
    // about.
    return reached();
}

TEST(ApplicationLoading, DestroyingTheApplicationMidLoadEndsItsLoadingThreadWhereverItIs)
{
    // Where the loading thread should be when the application is destroyed. AtOnce waits for
    // nothing, so the thread may be at any early step.
    enum class Stop { AtOnce, WaitingForTheScene, WaitingForTheSplash };
    struct Case {
        const char* m_Name;
        Stop m_Stop;
    };
    const std::vector<Case> cases = {
        { "building the definitions or waiting for the run loop", Stop::AtOnce },
        { "waiting for the game scene", Stop::WaitingForTheScene },
        { "waiting for the splash", Stop::WaitingForTheSplash },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        zt::RunInChildProcess([&c] {
            UseLoadingContent();
            qf::Platform::GetPlatform();
            // Only the splash case bars hiding, which holds the load back after its game scene has
            // started.
            SetLoadingSplash(c.m_Stop != Stop::WaitingForTheSplash, false);
            // Weak, so that the test does not itself keep alive the task it expects to be gone.
            std::weak_ptr<qf::Task> task;
            {
                // The block is the test: the application is destroyed at its closing brace, and
                // the checks after it look at what is left.
                qf::app::Application application;
                application.OnCreate();
                application.LoadGame(false, false);
                ASSERT_NE(application.GetLoadingLayer(), nullptr);
                ASSERT_NE(application.GetAppEngine(), nullptr);
                task = application.GetLoadingLayer()->GetTask();
                // The first update starts the loading thread.
                application.GetLoadingLayer()->OnUpdate(qf::Timestep(16));
                ASSERT_TRUE(qf::app::LoadingTaskManager::IsTaskRunning());
                // Borrowed from the application, so this pointer and the conditions that capture
                // it are good only inside the block.
                qf::app::AppEngine* engine = application.GetAppEngine();
                if (c.m_Stop == Stop::WaitingForTheScene) {
                    // The scene change is asked for and never performed.
                    ASSERT_TRUE(TickLoadingUntil(application, false, [engine] { return engine->HasPendingSceneChange(); }));
                } else if (c.m_Stop == Stop::WaitingForTheSplash) {
                    // Scene changes are performed here, so the load gets past its scene request
                    // and goes on to wait for the splash.
                    ASSERT_TRUE(TickLoadingUntil(application, true, [engine] {
                        return engine->GetGameScene() != nullptr && engine->GetGameScene()->IsStarted();
                    }));
                }
                // Had the load ended by itself, destroying the application would prove nothing.
                EXPECT_TRUE(qf::app::LoadingTaskManager::IsTaskRunning());
            }
            // Gone with the application: its thread, its host and the task.
            EXPECT_FALSE(qf::app::LoadingTaskManager::IsTaskRunning());
            EXPECT_EQ(qf::app::LoadingTaskManager::GetHost(), nullptr);
            EXPECT_TRUE(task.expired());
        });
    }
}

} // namespace
