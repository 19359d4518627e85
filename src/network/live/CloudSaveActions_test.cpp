// The cloud save's actions end to end: logins, the storage URL cache and the
// storage requests against the dev services on a loopback port.
#include "network/live/CloudSaveActions.h"

#include "DevServicesRouter.h"
#include "HttpService.h"
#include "ScriptedFacebookSession.h"
#include "ScriptedGameKit.h"
#include "TestSupport.h"
#include "game/IGameApplication.h"
#include "gamecenter/GameCenterDetail.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/s3/PutSavegameRequest.h"
#include "qf/MainThreadQueue.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/generic/SafeSaveFile.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace qf::app {
namespace {

// The application whose HTTP session the online actions send with.
class CloudSaveSessionApplication final : public IGameApplication {
public:
    // The application is registered by address for exactly its own lifetime. Copying is deleted
    // below because a copy would deregister itself without ever having registered.
    CloudSaveSessionApplication() { RegisterApplication(this); }
    ~CloudSaveSessionApplication() { DeregisterApplication(this); }
    CloudSaveSessionApplication(const CloudSaveSessionApplication&) = delete;
    CloudSaveSessionApplication& operator=(const CloudSaveSessionApplication&) = delete;
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    // Hands out whatever the fixture has set: null before SetUp fills it and again after TearDown
    // clears it.
    std::shared_ptr<ruckus::RuckusSession> GetHttpSession() override { return m_Session; }
    std::shared_ptr<ruckus::RuckusSession> m_Session;
};

// Runs the real actions against a local HTTP service. The manager sends through the application's
// session, the router answers on the loopback port, and the completions run on the test's own
// thread whenever WaitWhileRunning flushes them. The engine does not save by itself, so a test
// decides when an upload may go on.
class CloudSaveActionsTest : public test::SaveGameTest {
public:
    // The order matters: the engine needs the save, the token is stored through the manager's
    // logins, and the base URL can be built only after the service has a port.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Manager = std::make_unique<LiveOnlineManager>();
        qf::MainThreadQueue::Get().SetMainThread();
        m_Facebook = std::make_unique<facebook::scripted::ScriptedFacebookSession>();
        // The same token stands in the members file written below, which is how the services can
        // match this login to a member.
        m_Facebook->SaveToken(Logins().GetLoginSession(Symbol("facebook")).GetOrCreateObject("extra"), "tok-1");
        gamecenter::detail::ResetForTests();
        gamecenter::SetGameKit(nullptr);
        gamecenter::Init(false);

        const std::string answers = zt::MakeTempDir("answers");
        std::filesystem::create_directories(answers + "/nimbox");
        std::ofstream(answers + "/nimbox/members.txt") << "1 tok-1 1001 - 500 5 3 -\n";
        m_Router = std::make_unique<zt::DevServicesRouter>(answers);
        std::string error;
        // Port 0 lets the system pick a free port, so parallel test runs do not collide; BaseURL
        // reads the chosen one.
        ASSERT_TRUE(m_Service.Start(
            0, [this](const zt::HttpRequest& request) { return m_Router->Route(request); }, error))
            << error;
        m_Session = std::make_shared<ruckus::RuckusSession>(ruckus::RuckusSettings {});
        m_Session->SetNimboxBaseURL(BaseURL());
        m_Application.m_Session = m_Session;
        // Login is on by default in these tests; those about disabled login turn it off
        // themselves.
        Logins().Enable(true);
    }
    // Takes things down from the users to the used: both holders of the session let go before the
    // service stops, the manager goes before the save, and the engine drops its share of the save
    // before the fixture does.
    void TearDown() override
    {
        m_Application.m_Session.reset();
        m_Session.reset();
        m_Service.Stop();
        m_Facebook.reset();
        gamecenter::detail::ResetForTests();
        m_Manager.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    LoginManager& Logins() { return m_Manager->GetLoginManager(); }
    SaveGameCloud& Cloud() { return m_Save->GetCloud(); }
    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(m_Service.GetPort()); }
    std::string StorageURL() const { return BaseURL() + "/storage/member-1.sav"; }

    // Runs the requests' completions, as the run-loop tick would, until the
    // action has left the running state.
    void WaitWhileRunning(OnlineAction& action)
    {
        // At most 6000 passes of 10 ms, about a minute. After that the action is returned still
        // running, so a stuck request fails the caller's checks instead of hanging the test.
        for (int pass = 0; action.GetState() == OnlineAction_State_Running && pass < 6000; ++pass) {
            // Both queues are needed: game centre results and HTTP completions arrive separately,
            // and either may start the action's next step.
            gamecenter::GetResultQueue()->Flush();
            m_Session->FlushEvents();
            // Asked again so that an action finished by the flush does not cost another sleep.
            if (action.GetState() == OnlineAction_State_Running)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The action is returned finished or halted but not yet closed. The caller then invokes its
    // callback or cancels it before starting the next one.
    Ref<OnlineAction> RunCheck()
    {
        Ref<OnlineAction> action = m_Manager->CheckSave({}, OnlineAction_Interactive);
        WaitWhileRunning(*action);
        return action;
    }
    // Another device's copy in the storage, put there directly.
    void StoreCloudCopy(const std::string& bytes, const s3::SavegameFileInfo& info)
    {
        s3::SavegameFileInfo put = info;
        put.m_URL = StorageURL();
        MemoryBuffer buffer(bytes.data(), bytes.size());
        auto stream = std::make_unique<MemoryBufferStream>(buffer);
        // Sent without a callback and outside any online action, so neither the running save nor
        // the manager's last description learns of this copy.
        Ref<s3::PutSavegameRequest> request =
            s3::UploadSavegame(*m_Session, put, std::move(stream), nullptr);
        // The wait has a limit because the request may finish between IsDone and the read of the
        // monitor; the loop then simply looks again. It also ends before `buffer` leaves its
        // scope.
        while (!request->IsDone())
            request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 100);
        m_Session->FlushEvents();
        ASSERT_EQ(request->GetResponseCode(), 200);
    }

    // The upload waits for the game's save; the test's engine saves when
    // told.
    Ref<OnlineAction> StartUpload()
    {
        // The action is still waiting for the game here. Until the test calls DoSave it stays in
        // the running state, so a save must come before WaitWhileRunning.
        Ref<OnlineAction> action = m_Manager->UploadSave({}, OnlineAction_Interactive);
        EXPECT_EQ(action->GetState(), OnlineAction_State_Running);
        EXPECT_TRUE(m_Manager->CanSaveNow()) << "the upload's own save may run";
        return action;
    }
    // A change the game has not saved yet, then the save.
    void ChangeAndSave(int32_t money)
    {
        m_Save->GetRoot().Set<int32_t>("upload_test_money", money);
        ASSERT_TRUE(m_Engine.DoSave());
    }
    // Returns an empty string if there is no generation to read. The stream lives only for this
    // call, so it does not keep the save file locked for the saves that follow.
    static std::string NewestGenerationMD5()
    {
        std::unique_ptr<generic::SafeSaveFile::InputStream> stream = SaveGame::GetSafeSaveFile().StartRead();
        if (!stream)
            return {};
        const CString md5 = stream->GetMD5();
        return std::string(md5.c_str(), md5.size());
    }

    // Uses the streams' own GetMD5, so the text has the same form as the one the download compares
    // with.
    static std::string MD5Of(const std::string& bytes)
    {
        MemoryBuffer buffer(bytes.data(), bytes.size());
        MemoryBufferStream stream(buffer);
        const CString md5 = stream.GetMD5();
        return std::string(md5.c_str(), md5.size());
    }
    // The bytes of the running save's newest generation.
    static std::string NewestGenerationBytes()
    {
        std::unique_ptr<generic::SafeSaveFile::InputStream> stream = SaveGame::GetSafeSaveFile().StartRead();
        // Without a stream the string is empty, which callers test for before they use the bytes.
        std::string bytes(stream ? size_t(stream->GetSize()) : 0u, '\0');
        if (stream && !bytes.empty())
            stream->Read(bytes.data(), int(bytes.size()));
        return bytes;
    }
    // The temporary stream is closed at once, so the check leaves no file open.
    static bool Exists(const char* path) { return VFS::GetVFS()->OpenInputStream(path) != nullptr; }
    Ref<OnlineAction> RunDownload(bool onlyIfChanged)
    {
        Ref<OnlineAction> action = m_Manager->DownloadSave(onlyIfChanged, {}, OnlineAction_Interactive);
        WaitWhileRunning(*action);
        return action;
    }

    std::unique_ptr<facebook::scripted::ScriptedFacebookSession> m_Facebook;
    CloudSaveSessionApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<LiveOnlineManager> m_Manager;
    std::unique_ptr<zt::DevServicesRouter> m_Router;
    // Declared after the router its handler calls, and so destroyed before it.
    zt::HttpService m_Service;
    std::shared_ptr<ruckus::RuckusSession> m_Session;
};

// Three checks in a row show when the URL cache is filled, when it is used and when it is
// refreshed.
TEST_F(CloudSaveActionsTest, TheCheckReadsTheCloudCopysDescriptionThroughTheUrlCache)
{
    // No copy yet: the URLs are fetched and cached, and the 404 is an answer.
    Ref<OnlineAction> first = RunCheck();
    // A missing copy makes the check succeed with m_Exists false; it is not an error.
    ASSERT_EQ(first->GetResult(), OnlineAction_Result_Succeeded) << first->GetError();
    EXPECT_TRUE(m_Manager->GetSavegameUrlsHelper().WasRefreshed());
    EXPECT_EQ(Cloud().GetSavegameHeadersUrl(), StorageURL());
    EXPECT_EQ(Cloud().GetSavegameDownloadUrl(), StorageURL());
    EXPECT_FALSE(m_Manager->GetLastCloudFileInfo().m_Exists);
    // Closes the finished action so that the next check can become the current one.
    m_Manager->InvokeActionCallback(first.get());

    // Another device uploads; with both URLs cached the next check goes to
    // the storage at once.
    s3::SavegameFileInfo uploaded("q83vEjRWeJA=", 1700000000);
    uploaded.m_DeviceName = L"Zeb's tablet";
    uploaded.m_SaveVersionNumber = 12;
    StoreCloudCopy("cloud bytes", uploaded);
    Ref<OnlineAction> second = RunCheck();
    ASSERT_EQ(second->GetResult(), OnlineAction_Result_Succeeded) << second->GetError();
    EXPECT_FALSE(m_Manager->GetSavegameUrlsHelper().WasRefreshed()) << "no URL request with both cached";
    const s3::SavegameFileInfo& seen = m_Manager->GetLastCloudFileInfo();
    EXPECT_TRUE(seen.m_Exists);
    EXPECT_EQ(seen.m_MD5, uploaded.m_MD5);
    EXPECT_EQ(seen.m_UploadTime, uploaded.m_UploadTime);
    EXPECT_EQ(seen.m_DeviceName, uploaded.m_DeviceName);
    EXPECT_EQ(seen.m_SaveVersionNumber, 12);
    m_Manager->InvokeActionCallback(second.get());

    // A forced fetch refreshes the cache even though both are there.
    Cloud().SetSavegameHeadersUrl(BaseURL() + "/storage/stale.sav");
    // The stale URL alone would not be noticed, since the cache looks complete. The flag forces
    // one fetch and is used up by it, as the checks below show.
    m_Manager->GetSavegameUrlsHelper().ForceUpdateOnNextRun();
    Ref<OnlineAction> third = RunCheck();
    ASSERT_EQ(third->GetResult(), OnlineAction_Result_Succeeded) << third->GetError();
    EXPECT_TRUE(m_Manager->GetSavegameUrlsHelper().WasRefreshed());
    EXPECT_FALSE(m_Manager->GetSavegameUrlsHelper().IsForceUpdateSet());
    EXPECT_EQ(Cloud().GetSavegameHeadersUrl(), StorageURL());
    EXPECT_TRUE(m_Manager->GetLastCloudFileInfo().m_Exists);
}

// Refused URLs are not replaced by the failing check itself: both are cached, so it asks for no
// new ones. Only the special retry fetches them, after which the same action succeeds.
TEST_F(CloudSaveActionsTest, ARetryWithNewUrlsAfterAForbiddenAnswerFetchesThemAgain)
{
    // Expired cached URLs: the storage refuses them.
    Cloud().SetSavegameHeadersUrl(BaseURL() + "/storage/expired.sav");
    Cloud().SetSavegameDownloadUrl(BaseURL() + "/storage/expired.sav");
    m_Router->SetBackendAnswer(zt::BackendAnswer::Status403);
    Ref<OnlineAction> action = RunCheck();
    ASSERT_EQ(action->GetError(), OnlineAction_Error_AmazonForbidden);
    EXPECT_FALSE(m_Manager->GetSavegameUrlsHelper().WasRefreshed());
    m_Router->SetBackendAnswer(zt::BackendAnswer::Ok);
    // Reuses the halted action rather than making a new one, so its result must change from the
    // forbidden error to success.
    m_Manager->RetryWithNewSavegameUrls(action.get());
    WaitWhileRunning(*action);
    ASSERT_EQ(action->GetResult(), OnlineAction_Result_Succeeded) << action->GetError();
    EXPECT_TRUE(m_Manager->GetSavegameUrlsHelper().WasRefreshed());
    EXPECT_EQ(Cloud().GetSavegameHeadersUrl(), StorageURL());
}

// Each case fails at a different stage, yet all must leave the last description and the login
// setting as they were.
TEST_F(CloudSaveActionsTest, AFailedCheckHaltsAndKeepsTheLastCloudFileInfo)
{
    struct Case {
        const char* name;
        bool loginEnabled;
        const char* variant;
        bool cached;
        OnlineAction_Error error;
    };
    const Case cases[] = {
        // The check never switches online login on.
        {"login off", false, "ok", true, OnlineAction_Error_Disabled},
        {"storage refuses", true, "status-403", true, OnlineAction_Error_AmazonForbidden},
        {"service down", true, "close", false, OnlineAction_Error_NimboxConnectionFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logins().Enable(c.loginEnabled);
        Cloud().ClearSavegameUrls();
        // Cached URLs send the check straight to the storage, so the 403 comes from there. The
        // case without them has to contact the URL service first, and its failure is reported as
        // that service's.
        if (c.cached) {
            Cloud().SetSavegameHeadersUrl(StorageURL());
            Cloud().SetSavegameDownloadUrl(StorageURL());
        }
        // A recognisable description, MD5 "known-md5" and time 42, so any overwrite by the failed
        // check would show.
        s3::SavegameFileInfo known("known-md5", 42);
        m_Manager->GetLastCloudFileInfo() = known;
        zt::BackendAnswer variant;
        ASSERT_TRUE(zt::ParseBackendAnswer(c.variant, variant));
        m_Router->SetBackendAnswer(variant);
        Ref<OnlineAction> action = RunCheck();
        EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
        EXPECT_EQ(action->GetError(), c.error);
        EXPECT_EQ(m_Manager->GetLastCloudFileInfo().m_MD5, "known-md5");
        EXPECT_EQ(m_Manager->GetLastCloudFileInfo().m_UploadTime, 42);
        EXPECT_EQ(Logins().IsEnabled(), c.loginEnabled);
        // Ends the halted action so that the next case starts with none current.
        m_Manager->CancelAndInvokeCallback(action.get());
        m_Router->SetBackendAnswer(zt::BackendAnswer::Ok);
    }
}

// Checks the name cut and the saved generation in one pass: 50 characters arrive unchanged, and 51
// arrive as 53.
TEST_F(CloudSaveActionsTest, TheUploadSavesFirstThenPutsTheNewestGenerationAndRecordsIt)
{
    struct Case {
        size_t characters;
        size_t sent;
    };
    // "é" is two bytes: the cut counts characters.
    const Case cases[] = {{50, 50}, {51, 53}};
    // The device name is a process-wide setting; it is put back at the end of the test.
    const CString kept = PlatformSettings::Get().m_DeviceName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        // 50 of these characters are 100 bytes, so a cut by bytes would already shorten the first
        // case.
        std::string name;
        for (size_t i = 0; i < c.characters; ++i)
            name += "\xc3\xa9";
        PlatformSettings::Get().m_DeviceName = CString(name.c_str());
        // Leaves an older generation with the value 1. The save made during the upload then
        // differs from it, and the MD5 comparison shows which of the two was sent.
        ChangeAndSave(1);
        const int saveRequests = m_Engine.GetSaveRequests();
        Ref<OnlineAction> upload = StartUpload();
        EXPECT_EQ(m_Engine.GetSaveRequests(), saveRequests + 1);
        // Changed after the last save: the upload carries this state.
        ChangeAndSave(int32_t(c.characters));
        WaitWhileRunning(*upload);
        ASSERT_EQ(upload->GetResult(), OnlineAction_Result_Succeeded) << upload->GetError();
        EXPECT_FALSE(m_Manager->CanSaveNow()) << "the finished upload is still current";
        // One request came from the start of the upload and one from its end. The second is only
        // counted, not carried out.
        EXPECT_EQ(m_Engine.GetSaveRequests(), saveRequests + 2) << "the record of the upload is saved";
        m_Manager->InvokeActionCallback(upload.get());

        Ref<OnlineAction> check = RunCheck();
        ASSERT_EQ(check->GetResult(), OnlineAction_Result_Succeeded) << check->GetError();
        const s3::SavegameFileInfo& cloud = m_Manager->GetLastCloudFileInfo();
        // Holds because no save has run since the upload, so the newest generation on disk is
        // still the one that was sent.
        EXPECT_EQ(cloud.m_MD5, NewestGenerationMD5());
        EXPECT_FALSE(Cloud().CheckLastUploadedInfo(cloud)) << "cloud_md5 and cloud_uploadeddatetime recorded";
        EXPECT_EQ(std::string(m_Save->GetRoot().Get("cloud_md5", "")), cloud.m_MD5);
        EXPECT_EQ(cloud.m_DeviceName.size(), c.sent);
        // For a name of exactly 50 characters, substr(50) is valid and gives an empty string; for
        // 53 it gives the three dots.
        EXPECT_EQ(cloud.m_DeviceName.substr(50), c.sent == 53 ? L"..." : L"");
        EXPECT_EQ(cloud.m_DeviceName[0], L'\u00e9');
        EXPECT_EQ(cloud.m_SaveVersionNumber, m_Save->GetSavegameVersion());
        m_Manager->InvokeActionCallback(check.get());
    }
    PlatformSettings::Get().m_DeviceName = kept;
}

// The retry has to describe the file as it is now: the first attempt's MD5 would no longer fit the
// bytes sent.
TEST_F(CloudSaveActionsTest, ARetryAfterAFailedPutDoesNotSaveAgainAndHashesTheNewestGeneration)
{
    ChangeAndSave(1);
    m_Router->SetBackendAnswer(zt::BackendAnswer::Status403);
    Ref<OnlineAction> upload = StartUpload();
    // Carries out the save the upload waits for; only then does it reach the login and the refused
    // PUT.
    ASSERT_TRUE(m_Engine.DoSave());
    WaitWhileRunning(*upload);
    ASSERT_EQ(upload->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(upload->GetError(), OnlineAction_Error_AmazonForbidden);
    EXPECT_FALSE(static_cast<UploadSaveAction&>(*upload).HoldsPreparedStream()) << "the stream went to the PUT";
    const std::string first = NewestGenerationMD5();
    ASSERT_FALSE(first.empty());
    // The description outlives the failed PUT although the stream does not, so the hash of the
    // first attempt can still be read.
    EXPECT_EQ(static_cast<UploadSaveAction&>(*upload).GetFileInfo().m_MD5, first);
    EXPECT_EQ(std::string(m_Save->GetRoot().Get("cloud_md5", "")), "") << "nothing recorded before a 200";

    // The game saved in between (its stream went to the failed PUT).
    ChangeAndSave(2);
    const std::string second = NewestGenerationMD5();
    // Without a real difference between the two generations the final checks would prove nothing.
    ASSERT_NE(second, first);
    const int saveRequests = m_Engine.GetSaveRequests();
    m_Router->SetBackendAnswer(zt::BackendAnswer::Ok);
    m_Manager->Retry(upload.get());
    // Checked before waiting, because a successful upload adds a save request of its own at the
    // end.
    EXPECT_EQ(m_Engine.GetSaveRequests(), saveRequests) << "a retry does not save again";
    WaitWhileRunning(*upload);
    ASSERT_EQ(upload->GetResult(), OnlineAction_Result_Succeeded) << upload->GetError();
    EXPECT_EQ(static_cast<UploadSaveAction&>(*upload).GetFileInfo().m_MD5, second);
    EXPECT_EQ(std::string(m_Save->GetRoot().Get("cloud_md5", "")), second);
}

// Follows one copy through the download and tells by its values where each part of the result
// comes from: the game state from the cloud, the login data from this device.
TEST_F(CloudSaveActionsTest, TheDownloadTurnsTheCloudCopyIntoALocalSaveWithThisDevicesLoginData)
{
    // No copy: a success that writes no downloaded save.
    Ref<OnlineAction> none = RunDownload(false);
    ASSERT_EQ(none->GetResult(), OnlineAction_Result_Succeeded) << none->GetError();
    EXPECT_FALSE(m_Manager->GetLastCloudFileInfo().m_Exists);
    EXPECT_FALSE(Exists(SaveGame::GetDownloadedSaveGamePath()));
    m_Manager->InvokeActionCallback(none.get());

    // Another device's copy: this save's state with other login data.
    m_Save->GetRoot().Set<int32_t>("upload_test_money", 77);
    m_Save->GetRoot().GetOrCreateObject("facebook_data").Set<int32_t>("uid", 5);
    ASSERT_TRUE(m_Engine.DoSave());
    const std::string bytes = NewestGenerationBytes();
    ASSERT_FALSE(bytes.empty());
    // The MD5 is that of the real bytes, as the download would otherwise be refused as corrupt.
    s3::SavegameFileInfo uploaded(MD5Of(bytes), 1700000123);
    uploaded.m_SaveVersionNumber = m_Save->GetSavegameVersion();
    StoreCloudCopy(bytes, uploaded);
    m_Save->GetRoot().Set<int32_t>("upload_test_money", 1);
    m_Save->GetCloud().GetLoginData().Set<int32_t>("this_device", 9);
    Ref<OnlineAction> download = RunDownload(false);
    ASSERT_EQ(download->GetResult(), OnlineAction_Result_Succeeded) << download->GetError();
    EXPECT_FALSE(Exists(SaveGame::GetRawDownloadedSaveGamePath()));
    // Opened from disk again, so the checks see what was written and not the database the action
    // had in memory.
    serialization::Database converted(CString(SaveGame::GetDownloadedSaveGamePath()));
    ASSERT_TRUE(converted.IsValid());
    serialization::Object root = converted.GetRoot();
    // 77 shows that the state is the cloud's; the running save held 1 when the download ran.
    EXPECT_EQ(root.Get<int32_t>("upload_test_money", 0), 77);
    EXPECT_EQ(std::string(root.Get("cloud_md5", "")), uploaded.m_MD5);
    EXPECT_EQ(root.Get<int32_t>("cloud_uploadeddatetime", 0), 1700000123);
    // Read with a default of true, so a false result proves that the field was really stored.
    EXPECT_FALSE(root.Get("show_cloudsave_update_dialog", true));
    // The other device's Facebook data is gone, while the login value 9 checked next came from the
    // running save.
    EXPECT_FALSE(root.HasField("facebook_data"));
    EXPECT_EQ(root.GetOrCreateObject("login_data").Get<int32_t>("this_device", 0), 9);
    EXPECT_EQ(m_Save->GetRoot().Get<int32_t>("upload_test_money", 0), 1) << "the running save is untouched";
    EXPECT_EQ(m_Manager->GetLastCloudFileInfo().m_URL, SaveGame::GetDownloadedSaveGamePath());
    m_Manager->InvokeActionCallback(download.get());

    // Only if changed: the same copy is not fetched again.
    {
        // Four bytes stand in for the downloaded save. Any new download would remove or replace
        // them, so an unchanged size proves that none took place. The block closes the stream
        // before the action runs.
        auto marker = VFS::GetVFS()->OpenOutputStream(SaveGame::GetDownloadedSaveGamePath());
        ASSERT_TRUE(marker);
        marker->Write("kept", 4);
    }
    // The last description now holds the local path as its URL, but only existence, MD5 and upload
    // time are compared, so the copy counts as unchanged.
    Ref<OnlineAction> unchanged = RunDownload(true);
    ASSERT_EQ(unchanged->GetResult(), OnlineAction_Result_Succeeded) << unchanged->GetError();
    EXPECT_EQ(VFS::GetVFS()->OpenInputStream(SaveGame::GetDownloadedSaveGamePath())->GetSize(), 4);
    m_Manager->InvokeActionCallback(unchanged.get());
}

// The two cases send the same bytes and differ only in the MD5 stated, which separates the two
// barriers: a wrong one stops at the hash, a right one gets as far as opening the database.
TEST_F(CloudSaveActionsTest, ACorruptOrDamagedDownloadHaltsAndWritesNoDownloadedSave)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool rightMD5;
        OnlineAction_Error error;
    };
    const Case cases[] = {
        {"MD5 mismatch", "some save bytes", false, OnlineAction_Error_FileTransferCorrupt},
        {"not a database", "some save bytes", true, OnlineAction_Error_DatabaseInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCloudCopy(c.bytes, s3::SavegameFileInfo(c.rightMD5 ? MD5Of(c.bytes) : MD5Of("other"), 5));
        s3::SavegameFileInfo known("known-md5", 42);
        m_Manager->GetLastCloudFileInfo() = known;
        Ref<OnlineAction> action = RunDownload(false);
        EXPECT_EQ(action->GetState(), OnlineAction_State_Halted);
        EXPECT_EQ(action->GetError(), c.error);
        EXPECT_FALSE(Exists(SaveGame::GetDownloadedSaveGamePath()));
        // The failed download must not replace the description, or a later only-if-changed
        // download could take the bad copy for one already fetched.
        EXPECT_EQ(m_Manager->GetLastCloudFileInfo().m_MD5, "known-md5");
        m_Manager->CancelAndInvokeCallback(action.get());
    }
}

// Login is off at the start of each case and the download turns it on. Whether it stays on depends
// on how the action ends.
TEST_F(CloudSaveActionsTest, TheDownloadSwitchesLoginOnAndACancelSwitchesItOffAgain)
{
    struct Case {
        const char* name;
        bool storageRefuses;
        bool enabledAfter;
    };
    const Case cases[] = {{"cancelled", true, false}, {"succeeded", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logins().Enable(false);
        m_Router->SetBackendAnswer(c.storageRefuses ? zt::BackendAnswer::Status403 : zt::BackendAnswer::Ok);
        Ref<OnlineAction> action = RunDownload(false);
        // Still on after a halt, because a retry needs the login; only the cancel below turns it
        // off.
        EXPECT_TRUE(Logins().IsEnabled());
        // The refused case halts and is cancelled. The other finds no cloud copy, which counts as
        // success, and so closes through its callback with login left on.
        if (action->GetState() == OnlineAction_State_Halted)
            m_Manager->CancelAndInvokeCallback(action.get());
        else
            m_Manager->InvokeActionCallback(action.get());
        EXPECT_EQ(Logins().IsEnabled(), c.enabledAfter);
        EXPECT_EQ(action->GetResult(), c.storageRefuses ? OnlineAction_Result_Cancelled : OnlineAction_Result_Succeeded);
    }
}

} // namespace
} // namespace qf::app
