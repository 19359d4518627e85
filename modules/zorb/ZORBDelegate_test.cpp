// The bridge's core: its start and end, the listeners, the life cycle it
// follows for the SDK, and the path every SDK event takes to the game.
#include "zorb/LogTelemetry.h"
#include "zorb/Network.h"
#include "zorb/ZORBDelegate.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/wire/CoreUserInfoStore.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/ServerMessageAlert.h"

#include "qf/Future.h"
#include "qf/FutureQueue.h"
#include "qf/IPlatformDelegate.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "TestProcess.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// One log of what the bridge set off, in the order it happened.
struct BridgeLog {
    std::vector<std::string> m_Lines;
};

struct RecordingListener : qf::zorb::ZORBDelegate {
    RecordingListener(BridgeLog& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void OnZORBEvent(int32_t event, int32_t requestId, void*) override
    {
        m_Log.m_Lines.push_back(m_Name + " " + std::to_string(event) + "/" + std::to_string(requestId));
    }
    BridgeLog& m_Log;
    std::string m_Name;
};

// The wire and the store as the life cycle reaches them.
class LifeCycleWire : public zt::ScriptedZorbWire {
public:
    explicit LifeCycleWire(BridgeLog& log) : m_Log(log) {}
    void SendZORBIntoBackground() override { m_Log.m_Lines.push_back("background"); }
    void BringZORBIntoForeground() override { m_Log.m_Lines.push_back("foreground"); }
    void HandleOpenURL(const std::string& url) override { m_Log.m_Lines.push_back("url " + url); }
    void RegisterDeviceToken(const zorb::Value::Bytes& token) override
    {
        m_Log.m_Lines.push_back("token " + std::to_string(token.size()));
    }
    BridgeLog& m_Log;
};

class LifeCycleStore : public zorb::DefaultZorbStore {
public:
    explicit LifeCycleStore(BridgeLog& log) : m_Log(log) {}
    void MTXStore_Pause() override { m_Log.m_Lines.push_back("pause"); }
    void MTXStore_Resume() override { m_Log.m_Lines.push_back("resume"); }
    BridgeLog& m_Log;
};

// A started bridge on this process's main thread, its core on the recording
// wire and store.
class StartedBridge {
public:
    StartedBridge() : m_Wire(m_Log), m_Store(m_Log)
    {
        const std::string root = zt::MakeTempDir("zorb-bridge");
        EXPECT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        m_Platform = qf::Platform::GetPlatform();
        qf::MainThreadQueue::Get().SetMainThread();
        zorb::SetZorbWire(&m_Wire);
        zorb::SetZorbStore(&m_Store);
        qf::zorb::InstallTelemetrySink([this](const qf::zorb::TelemetryEvent& event) {
            m_Log.m_Lines.push_back("telemetry " + std::to_string(event.m_EventType) + " " +
                                    std::to_string(event.m_KeyType1) + " " + std::to_string(event.m_KeyType2) +
                                    (event.m_Value1.empty() && event.m_Value2.empty() ? " empty" : " values"));
        });
        qf::zorb::Init();
    }
    ~StartedBridge()
    {
        qf::zorb::Shutdown();
        qf::zorb::InstallTelemetrySink(nullptr);
        zorb::SetZorbStore(nullptr);
        zorb::SetZorbWire(nullptr);
    }
    BridgeLog m_Log;
    LifeCycleWire m_Wire;
    LifeCycleStore m_Store;
    qf::Platform* m_Platform = nullptr;
};

TEST(ZorbBridge, TheLifeCycleReachesTheCoreAndAnOpenedURLIsLoggedFirst)
{
    zt::RunInChildProcess([] {
        StartedBridge bridge;
        ASSERT_NE(bridge.m_Platform, nullptr);
        // The core's start ran at once on this, the main thread, and the
        // social side's start resumed it; then the launch check found no
        // version stored in this fresh folder: a first launch.
        EXPECT_EQ(bridge.m_Log.m_Lines, (std::vector<std::string> {"resume", "telemetry 10002 0 0 empty"}));
        EXPECT_TRUE(zorb::IsZORBStarted());
        bridge.m_Log.m_Lines.clear();

        qf::Platform& platform = *bridge.m_Platform;
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend);
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnResume);
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL, qf::String(L"vn1001://store"));
        // No token yet: nothing to register.
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnRegisterDeviceToken);
        auto token = std::make_shared<qf::ByteVector>();
        token->push_back(1);
        token->push_back(2);
        platform.SetDeviceToken(token);
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnOrientationChange);
        EXPECT_EQ(bridge.m_Log.m_Lines,
                  (std::vector<std::string> {"pause", "background", "foreground", "resume", "telemetry 10010 0 0 empty",
                                             "url vn1001://store", "token 2"}));
        EXPECT_EQ(zorb::GetFirstDisplayOrientation(), platform.GetOrientation());

        // After the end the platform reaches nothing of the bridge.
        qf::zorb::Shutdown();
        bridge.m_Log.m_Lines.clear();
        platform.OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend);
        EXPECT_TRUE(bridge.m_Log.m_Lines.empty());
    });
}

TEST(ZorbBridge, EveryEventReachesEachListenerInOrderBeforeAnyHandler)
{
    zt::RunInChildProcess([] {
        StartedBridge bridge;
        BridgeLog& log = bridge.m_Log;
        log.m_Lines.clear();
        RecordingListener a(log, "a");
        RecordingListener b(log, "b");
        qf::zorb::AddDelegate(&a);
        qf::zorb::AddDelegate(nullptr);
        qf::zorb::AddDelegate(&b);
        // Added twice: hears each event twice.
        qf::zorb::AddDelegate(&a);
        qf::zorb::GetEventDispatcher()->AddEventHandler(
            132, -1, [&log](int event, int, qf::FutureBase*, void*) { log.m_Lines.push_back("handler " + std::to_string(event)); },
            nullptr);
        // The core's own event path: the bridge's sink was installed by the
        // start.
        zorb::SBSendGameEvent(132, 7, zorb::Value());
        EXPECT_EQ(log.m_Lines, (std::vector<std::string> {"a 132/7", "b 132/7", "a 132/7", "handler 132"}));

        // A listener added after events flowed hears the next one; one
        // removed hears nothing more.
        log.m_Lines.clear();
        RecordingListener late(log, "late");
        qf::zorb::AddDelegate(&late);
        qf::zorb::RemoveDelegate(&a);
        qf::zorb::InjectEvent(61);
        EXPECT_EQ(log.m_Lines, (std::vector<std::string> {"b 61/-1", "late 61/-1"}));

        qf::zorb::Shutdown();
        EXPECT_FALSE(qf::zorb::IsInitialized());
        EXPECT_EQ(qf::zorb::GetEventDispatcher(), nullptr);
        log.m_Lines.clear();
        zorb::SBSendGameEvent(132, 7, zorb::Value());
        qf::zorb::InjectEvent(61);
        EXPECT_TRUE(log.m_Lines.empty());
    });
}

TEST(ZorbBridge, TheSharedErrorHandlerFailsTheFutureOnTheGameThreadQueue)
{
    zt::RunInChildProcess([] {
        StartedBridge bridge;
        qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
        int calls = 0;
        future->SetCallback([&calls](qf::EmptyFuture*) { ++calls; });
        qf::zorb::EventDispatcher* dispatcher = qf::zorb::GetEventDispatcher();
        dispatcher->AddEventHandler(26, 9, [](int, int, qf::FutureBase* f, void*) { f->SetFutureFinished(nullptr); },
                                    future.get());
        dispatcher->AddErrorEventHandler(27, 9, &qf::zorb::OnEvent_Error, future.get());
        zorb::SBSendGameEvent(57, 9, zorb::Value());
        EXPECT_EQ(future->GetState(), qf::FutureStateFailed);
        // The game hears of it when its queue is flushed.
        EXPECT_EQ(calls, 0);
        qf::zorb::GetGameThreadFutureQueue()->Flush();
        EXPECT_EQ(calls, 1);
    });
}

TEST(ZORBNetwork, ConnectedByDefaultSettableAndRetriesCounted)
{
    EXPECT_TRUE(qf::zorb::IsConnectedToNetwork());
    qf::zorb::SetConnectedToNetwork(false);
    EXPECT_FALSE(qf::zorb::IsConnectedToNetwork());
    qf::zorb::SetConnectedToNetwork(true);
    qf::zorb::ResetRetryConnectionCount();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 100; ++j)
                qf::zorb::RetryConnection();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(qf::zorb::GetRetryConnectionCount(), 400);
}

} // namespace

namespace {

// The game's start: Init on the main thread starts the SDK's core from the
// application's properties; resigning active pauses it.
TEST(ZORBDelegate, InitStartsTheCoreOnTheMainThreadAndResigningActivePausesIt)
{
    zt::RunInChildProcess([] {
        const std::string root = zt::MakeTempDir("zorb-init");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        qf::MainThreadQueue::Get().SetMainThread();

        qf::zorb::Init();
        EXPECT_TRUE(zorb::IsZORBStarted());
        // Its files go to folders of its own under the process's roots.
        EXPECT_EQ(zorb::GetPreferenceFolder(false), std::string(platform->GetDocumentPath().c_str()) + "/zorb");
        EXPECT_EQ(zorb::GetPreferenceFolder(true), std::string(platform->GetCachePath().c_str()) + "/zorb");
        EXPECT_TRUE(zorb::CoreController::Get().IsTimerValid());
        zorb::SetDirectionTimestamp(1.0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        EXPECT_FALSE(zorb::GetDirectionTimestamp());
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);

        qf::zorb::Shutdown();
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        // The next use of the SDK does not start a shut-down core's timer.
        zorb::CheckMTXController();
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        zorb::SetDirectionTimestamp(1.0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        EXPECT_TRUE(zorb::GetDirectionTimestamp());
    });
}

// A folder of the test's own for the bridge's properties and the SDK's
// files, this thread the main thread. The director is on a loopback port
// nothing listens on: the test never reaches a service of this machine.
bool PrepareBridgeFolder(const char* name)
{
    const std::string root = zt::MakeTempDir(name);
    if (!zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"
                                                 "ZORBDirectorDev=http://127.0.0.1:9\n"))
        return false;
    qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
    if (!qf::Platform::GetPlatform())
        return false;
    qf::MainThreadQueue::Get().SetMainThread();
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    return true;
}

TEST(ZORBDelegate, InitInstallsTheRequestEngineAndTheUserInfoOutlivesTheBridge)
{
    zt::RunInChildProcess([] {
        ASSERT_TRUE(PrepareBridgeFolder("zorb-engine"));
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        zorb::mtxUserInfo().m_VNUID = "U-1";
        ASSERT_TRUE(zorb::SaveProductsData());
        zorb::mtxUserInfo() = zorb::CoreUserInfo();

        qf::zorb::Init();
        EXPECT_EQ(&zorb::ZorbWire(), static_cast<zorb::IZorbWire*>(&zorb::RequestEngine::Get()));
        EXPECT_EQ(&zorb::ZorbStore(), static_cast<zorb::IZorbStore*>(&zorb::MTXStore::Get()));
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-1");

        zorb::mtxUserInfo().m_VNUID = "U-2";
        qf::zorb::Shutdown();
        queue.Pump();
        EXPECT_FALSE(zorb::IsZorbWireInstalled());
        EXPECT_FALSE(zorb::IsZorbStoreInstalled());
        EXPECT_EQ(zorb::RequestEngine::Get().RunningConnectionCount(), 0u);
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        zorb::LoadProductsData();
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-2");
    });
}

TEST(ZORBDelegate, InitInstallsTheServerMessageAlertSoAQueuedMessageShows)
{
    zt::RunInChildProcess([] {
        ASSERT_TRUE(PrepareBridgeFolder("zorb-alert"));
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();

        qf::zorb::Init();
        // Looked up before the alert is named here: naming it installs it.
        zorb::IZorbMessageAlert* installed = zorb::GetZorbMessageAlert();
        ASSERT_NE(installed, nullptr);
        zorb::ServerMessageAlert& alert = zorb::ServerMessageAlert::Get();
        EXPECT_EQ(installed, static_cast<zorb::IZorbMessageAlert*>(&alert));
        std::vector<std::string> shown;
        alert.SetPresenter([&shown](const std::string& text, const std::vector<std::string>&) {
            shown.push_back(text);
            return 0;
        });
        zorb::IAMessage message;
        message.mID = 7;
        message.mTitle = "Fair";
        message.mMessage = "Opens today";
        message.mBut1Title = "Close";
        zorb::AddMessage(zorb::mtxUserInfo(), message);
        installed->showMessages();
        queue.Pump();
        EXPECT_EQ(shown, std::vector<std::string>{"Fair\n\nOpens today"});

        alert.SetPresenter({});
        qf::zorb::Shutdown();
        queue.Pump();
        EXPECT_EQ(zorb::GetZorbMessageAlert(), nullptr);
    });
}

TEST(ZORBDelegate, AWireAndStoreInstalledBeforeInitStayInstalled)
{
    zt::RunInChildProcess([] {
        StartedBridge bridge;
        EXPECT_EQ(&zorb::ZorbWire(), static_cast<zorb::IZorbWire*>(&bridge.m_Wire));
        EXPECT_EQ(&zorb::ZorbStore(), static_cast<zorb::IZorbStore*>(&bridge.m_Store));
    });
}

TEST(ZORBDelegate, TelemetryStillInMemoryReachesTheStoreAtShutdown)
{
    zt::RunInChildProcess([] {
        const std::string root = zt::MakeTempDir("zorb-telemetry");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();

        qf::zorb::Init();
        qf::zorb::LogTelemetry(40001, 15, L"first", 0, L"");
        qf::zorb::LogTelemetry(40002, 15, L"second", 0, L"");
        const auto cached = [](const char* type) {
            for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
                if (entry.second.TextOf("eventType") == type)
                    return true;
            return false;
        };
        for (int turn = 0; turn < 10000 && !cached("40002"); ++turn)
            queue.Pump();
        // The launch event's forced post may have stored what came before;
        // the last event is still in memory only.
        ASSERT_TRUE(cached("40002"));

        qf::zorb::Shutdown();
        queue.Pump();

        EXPECT_EQ(zorb::CachedEventCount(), 0u);
        std::vector<std::string> types;
        for (const zorb::Value& record : zorb::TelemetryEventStore::Get().SelectEvents(100))
            types.push_back(record.TextOf("eventType"));
        for (const char* type : {"10002", "40001", "40002"})
            EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    });
}

} // namespace

namespace {

// The game may start and stop the SDK from its run-loop thread: the core
// itself is only ever touched on the main thread, which keeps pumping.
TEST(ZORBDelegate, InitAndShutdownFromOtherThreadsReachTheCoreOnTheMainThreadInOrder)
{
    zt::RunInChildProcess([] {
        const std::string root = zt::MakeTempDir("zorb-threads");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();

        std::atomic<int> finished{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&finished] {
                for (int i = 0; i < 20; ++i) {
                    qf::zorb::Init();
                    qf::zorb::Shutdown();
                }
                ++finished;
            });
        while (finished.load() < 3) {
            queue.Pump();
            platform->OnPlatformEvent(&qf::IPlatformDelegate::OnDeactivate);
        }
        for (std::thread& thread : threads)
            thread.join();
        queue.Pump();
        // The last word was a shutdown's.
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        // Started again from another thread: the main thread's next pump
        // starts the timer.
        std::thread([] { qf::zorb::Init(); }).join();
        queue.Pump();
        EXPECT_TRUE(zorb::IsZORBStarted());
        EXPECT_TRUE(zorb::CoreController::Get().IsTimerValid());
        qf::zorb::Shutdown();
        queue.Pump();
    });
}

} // namespace
