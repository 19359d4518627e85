// The back-end client's downloads against the loopback test server: which
// answers succeed, which fail, that nothing is sent without a usable base
// address, that TLS is verified, and that no transfer can hang its owner.
#include "ruckus/RuckusSession.h"

#include "LoopbackHttpServer.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

// A test sets the proxy variables of the process.
ZT_EACH_TEST_ALONE(RuckusSession);

namespace {

using qf::Ref;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;
using qf::ruckus::URLResource;
using zt::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;

// Waits on the request's monitor until it settles or the deadline passes.
bool WaitUntilSettled(URLResource& request, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!request.IsSettled() && Clock::now() < deadline)
        request.GetMonitor().WaitForChange(request.GetMonitor().Get(), 100);
    return request.IsSettled();
}

std::string BodyOf(const URLResource& request)
{
    // The size is passed on, so a body with zero bytes in it is not cut short; the string is a
    // copy that does not depend on the buffer.
    qf::MemoryBuffer buffer = request.GetBuffer();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Headers and half of the body, then silence.
void SetStallingResponse(LoopbackHttpServer& server, const std::string& path)
{
    LoopbackHttpServer::Response stall;
    stall.m_Body = std::string(4096, 's');
    stall.m_Behaviour = LoopbackHttpServer::Behaviour::Stall;
    server.SetResponse(path, stall);
}

RuckusSettings SettingsFor(const LoopbackHttpServer& server)
{
    RuckusSettings settings;
    settings.m_GameAssetBase = server.GetBaseURL() + "/assets";
    return settings;
}

TEST(RuckusSettings, GameAssetBaseComesFromTheApplicationProperties)
{
    struct Case {
        const char* list;                                            // the property list's text
        std::vector<std::pair<qf::CString, qf::CString>> overrides;  // the command line's
        const char* expected;
    };
    // The second row gives the same property twice, in the list and as an override, and the
    // override has to win. The trailing slash survives here, since the address is trimmed later,
    // in GetGameAsset. A list without the property gives an empty base, even if it names the
    // back-end's server.
    const Case cases[] = {
        {"GameAssetBaseURL=https://assets.zebtown.test/a/\n", {}, "https://assets.zebtown.test/a/"},
        {"GameAssetBaseURL=https://assets.zebtown.test/a/\n",
         {{"GameAssetBaseURL", "http://127.0.0.1:8079/assets/"}},
         "http://127.0.0.1:8079/assets/"},
        {"RuckusServerURL=https://rux.zebtown.test\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The platform and its settings belong to the whole process; a child keeps one case's
        // platform out of the next.
        zt::RunInChildProcess([&c] {
            std::string plist = zt::MakeTempDir("ruckus-properties") + "/properties.txt";
            ASSERT_TRUE(zt::WriteFile(plist, c.list));
            qf::PlatformSettings& platformSettings = qf::PlatformSettings::Get();
            platformSettings.m_PropertyListPath = plist.c_str();
            platformSettings.m_PropertyOverrides = c.overrides;
            // Before the platform object exists nothing is read.
            EXPECT_EQ(RuckusSettings::FromApplicationProperties().m_GameAssetBase, "");
            // From this call on the properties can be read, so the same function now gives the
            // listed address.
            ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
            EXPECT_EQ(RuckusSettings::FromApplicationProperties().m_GameAssetBase, c.expected);
        });
    }
}

TEST(RuckusSession, WithoutAUsableBaseAddressEveryRequestFailsAtOnce)
{
    // None of these may reach the network: each is settled before GetGameAsset returns.
    const char* bases[] = {
        "",                          // the default: nothing configured
        "http://192.0.2.1/assets",   // plain http to a host that is not loopback
        "http://example.invalid/a",  // the same by name (never resolved)
        "ftp://127.0.0.1/assets",    // not http(s)
        "file:///tmp",               // not a server at all
        "no scheme at all",
    };
    for (const char* base : bases) {
        SCOPED_TRACE(base);
        RuckusSettings settings;
        settings.m_GameAssetBase = base;
        RuckusSession session(settings);
        // The empty base and the text that is no URL are refused in GetGameAsset, the other
        // addresses at the latest in GetURLResource. Both come before SubmitRequest, so no worker
        // is started and the checks below need no wait.
        Ref<URLResource> request = session.GetGameAsset("tolvane/data/manifest.sb");
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->IsSettled());
        EXPECT_EQ(request->GetRequestResult(), URLResource::ResultFailed);
        // The monitor has to show done as well, or a caller that waits on it would not learn of
        // the refusal.
        EXPECT_TRUE(request->GetMonitor().Poll(URLResource::ProgressDone, URLResource::ProgressDone));
        EXPECT_EQ(request->GetHttpStatus(), 0);
    }
    EXPECT_EQ(RuckusSettings().m_GameAssetBase, "");
}

TEST(RuckusSession, OnlyACompleteStatus200AnswerSucceedsAfterOneAttempt)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    LoopbackHttpServer::Response redirect;
    redirect.m_Status = 302;
    // The target is on the same server, so following the redirect would show in its request count.
    redirect.m_Headers = "Location: " + server.GetBaseURL() + "/assets/target\r\n";
    LoopbackHttpServer::Response dropped;
    dropped.m_Body = std::string(10000, 'd');
    dropped.m_Behaviour = LoopbackHttpServer::Behaviour::DropMidBody;
    server.SetResponse("/assets/target", 200, "redirected");

    struct Case {
        const char* m_Path;
        LoopbackHttpServer::Response m_Response;
        bool m_Succeeds;
        long m_Status;
    };
    // Success asks for exactly 200: 201 and 302 fail like 404 and 500, though each keeps its
    // status. An empty body with status 200 is a success, so an empty buffer alone says nothing
    // about failure.
    const std::vector<Case> cases = {
        {"ok.sb", {200, "the body", LoopbackHttpServer::Behaviour::Complete, 0, ""}, true, 200},
        {"empty.sb", {200, "", LoopbackHttpServer::Behaviour::Complete, 0, ""}, true, 200},
        {"missing.sb", {404, "not here", LoopbackHttpServer::Behaviour::Complete, 0, ""}, false, 404},
        {"broken.sb", {500, "oops", LoopbackHttpServer::Behaviour::Complete, 0, ""}, false, 500},
        {"created.sb", {201, "created", LoopbackHttpServer::Behaviour::Complete, 0, ""}, false, 201},
        {"moved.sb", redirect, false, 302},
        // A broken transfer is no answer: no status, no body.
        {"dropped.sb", dropped, false, 0},
    };
    // The requests share one session and are queued before the first wait, so the later rows also
    // show that a failed transfer does not stop the worker.
    RuckusSession session(SettingsFor(server));
    std::vector<Ref<URLResource>> requests;
    for (const Case& c : cases) {
        // The answer has to be in place before GetGameAsset, which may have the request sent at
        // once.
        server.SetResponse(std::string("/assets/") + c.m_Path, c.m_Response);
        requests.push_back(session.GetGameAsset(c.m_Path));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.m_Path);
        ASSERT_TRUE(WaitUntilSettled(*requests[i]));
        EXPECT_EQ(requests[i]->IsSucceeded(), c.m_Succeeds);
        EXPECT_EQ(requests[i]->GetHttpStatus(), c.m_Status);
        // An answer's body is kept whatever its status; a broken transfer keeps none.
        EXPECT_EQ(BodyOf(*requests[i]), c.m_Status != 0 ? c.m_Response.m_Body : "");
        EXPECT_EQ(requests[i]->GetFailure().empty(), c.m_Succeeds);
        // Exactly one request for each path, so neither an error status nor the broken transfer is
        // tried again.
        EXPECT_EQ(server.GetRequestCount(std::string("/assets/") + c.m_Path), 1);
    }
    // The redirect was not followed.
    EXPECT_EQ(server.GetRequestCount("/assets/target"), 0);
}

TEST(RuckusSession, BodiesOverTheCapFail)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    const uint64_t defaultCap = uint64_t(64) << 20;
    const uint64_t smallCap = 300000;
    struct Case {
        const char* m_Path;
        uint64_t m_Cap;
        LoopbackHttpServer::Behaviour m_Behaviour;
        uint64_t m_Bytes;
        bool m_Succeeds;
    };
    // The cap is inclusive: 300000 bytes pass and 300001 fail. A stream that ends with the
    // connection has no length to check in advance, so its bytes have to be counted as they
    // arrive; a declared length can be refused up front.
    const Case cases[] = {
        {"at-cap.sb", smallCap, LoopbackHttpServer::Behaviour::StreamUntilClose, smallCap, true},
        {"undeclared.sb", smallCap, LoopbackHttpServer::Behaviour::StreamUntilClose, smallCap + 1, false},
        {"declared.sb", smallCap, LoopbackHttpServer::Behaviour::DeclaredOversize, smallCap + 1, false},
        // The default cap, refused on the declared length before any body is kept.
        {"declared-default.sb", 0, LoopbackHttpServer::Behaviour::DeclaredOversize, defaultCap + 1, false},
    };
    EXPECT_EQ(uint64_t(RuckusSettings().m_MaxBodyBytes), defaultCap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Path);
        LoopbackHttpServer::Response response;
        response.m_Behaviour = c.m_Behaviour;
        response.m_StreamBytes = c.m_Bytes;
        server.SetResponse(std::string("/assets/") + c.m_Path, response);
        RuckusSettings settings = SettingsFor(server);
        // A cap of 0 in the table means that the default stays.
        if (c.m_Cap)
            settings.m_MaxBodyBytes = int64_t(c.m_Cap);
        RuckusSession session(settings);
        Ref<URLResource> request = session.GetGameAsset(c.m_Path);
        ASSERT_TRUE(WaitUntilSettled(*request));
        EXPECT_EQ(request->IsSucceeded(), c.m_Succeeds);
        // Whatever arrived before the cap was hit is not handed out, so a failed download has an
        // empty buffer.
        EXPECT_EQ(request->GetBuffer().GetSize(), c.m_Succeeds ? c.m_Bytes : 0u);
    }
}

TEST(RuckusSession, AStalledDownloadSettlesAsFailedUnderTheLowSpeedLimit)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    SetStallingResponse(server, "/assets/stall.sb");
    server.SetResponse("/assets/after.sb", 200, "next");
    RuckusSettings settings = SettingsFor(server);
    // Staying below 1024 bytes a second for one second ends the transfer; with the default time
    // the test would wait for 30 seconds.
    settings.m_LowSpeedLimitBytes = 1024;
    settings.m_LowSpeedTimeSeconds = 1;
    RuckusSession session(settings);
    Ref<URLResource> stalled = session.GetGameAsset("stall.sb");
    // Queued behind the stalled one. The worker performs one request at a time, so this can finish
    // only after the stall has been given up.
    Ref<URLResource> after = session.GetGameAsset("after.sb");
    ASSERT_TRUE(WaitUntilSettled(*stalled));
    EXPECT_EQ(stalled->GetRequestResult(), URLResource::ResultFailed);
    // The worker is free again for the next request.
    ASSERT_TRUE(WaitUntilSettled(*after));
    EXPECT_TRUE(after->IsSucceeded());
    EXPECT_EQ(BodyOf(*after), "next");
}

TEST(RuckusSession, DefaultTimeoutsAreFifteenSecondsToConnectAndOneKilobyteASecondForThirty)
{
    // Pins the defaults because another test counts on them: the shutdown test needs the 30
    // seconds to tell an abort from a timeout.
    RuckusSettings settings;
    EXPECT_EQ(settings.m_ConnectTimeoutMs, 15000);
    EXPECT_EQ(settings.m_LowSpeedLimitBytes, 1024);
    EXPECT_EQ(settings.m_LowSpeedTimeSeconds, 30);
}

TEST(RuckusSession, DestroyingOrShuttingDownTheClientAbortsTheTransferAndCancelsTheQueue)
{
    // Both ways of ending go through Shutdown, since the destructor calls it too.
    for (const bool shutDown : {false, true}) {
        SCOPED_TRACE(shutDown ? "shut down" : "destroyed");
        LoopbackHttpServer server;
        ASSERT_TRUE(server.IsRunning());
        SetStallingResponse(server, "/assets/stall.sb");
        server.SetResponse("/assets/queued.sb", 200, "never");
        server.SetResponse("/assets/later.sb", 200, "never");
        // Held outside the session so that their results can be read after it is gone.
        Ref<URLResource> stalled;
        Ref<URLResource> queued;
        Clock::duration ending {};
        // The default limits would hold this transfer for 30 seconds.
        auto session = std::make_unique<RuckusSession>(SettingsFor(server));
        stalled = session->GetGameAsset("stall.sb");
        queued = session->GetGameAsset("queued.sb");
        // Waits until the server has seen the request. Ending sooner could cancel it while it is
        // still queued, and the abort of a running transfer would go untested.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (server.GetRequestCount("/assets/stall.sb") == 0 && Clock::now() < deadline)
            stalled->GetMonitor().WaitForChange(stalled->GetMonitor().Get(), 10);
        ASSERT_EQ(server.GetRequestCount("/assets/stall.sb"), 1);
        EXPECT_FALSE(stalled->IsSettled());
        const Clock::time_point start = Clock::now();
        if (shutDown)
            session->Shutdown();
        else
            session.reset();
        ending = Clock::now() - start;
        // One second is far below the 30-second low-speed limit, so an end this quick has to come
        // from an abort.
        EXPECT_LT(ending, std::chrono::seconds(1));
        // Both are cancelled: the one in flight and the one never started.
        EXPECT_EQ(stalled->GetRequestResult(), URLResource::ResultCancelled);
        // No wait is needed before these checks: ending the session joined the worker, so both
        // requests are settled by now.
        EXPECT_EQ(queued->GetRequestResult(), URLResource::ResultCancelled);
        EXPECT_TRUE(stalled->IsSettled());
        EXPECT_TRUE(queued->IsSettled());
        EXPECT_EQ(server.GetRequestCount("/assets/queued.sb"), 0);
        if (shutDown) {
            // A request after the shutdown fails before it returns and starts no worker.
            Ref<URLResource> later = session->GetGameAsset("later.sb");
            // Failed and not cancelled, because the session never accepted this one.
            EXPECT_EQ(later->GetRequestResult(), URLResource::ResultFailed);
            session.reset();
            EXPECT_EQ(server.GetRequestCount("/assets/later.sb"), 0);
        }
    }
}

TEST(RuckusSession, ARefusedConnectionFails)
{
    std::string base;
    {
        LoopbackHttpServer gone;
        // The address is kept while the server is destroyed at the end of the block, so nothing
        // should be listening there any more. The address itself passes the checks, so the failure
        // comes from the worker and has to be waited for.
        base = gone.GetBaseURL();
    }
    RuckusSettings settings;
    settings.m_GameAssetBase = base;
    RuckusSession session(settings);
    Ref<URLResource> request = session.GetGameAsset("x.sb");
    ASSERT_TRUE(WaitUntilSettled(*request));
    EXPECT_EQ(request->GetRequestResult(), URLResource::ResultFailed);
}

TEST(RuckusSession, TlsIsVerifiedAgainstTheConfiguredAuthorities)
{
    LoopbackHttpServer server(true);
    ASSERT_TRUE(server.IsRunning());
    server.SetResponse("/assets/secure.sb", 200, "sealed");
    struct Case {
        const char* m_Name;
        bool m_WithTestAuthority;
        bool m_Succeeds;
    };
    // Both rows use the same https address and differ in the authority file alone, so the first
    // failure comes from the certificate check. It breaks the handshake before any HTTP is sent,
    // which is why the count at the end is 1 and not 2.
    const Case cases[] = {
        {"the system's store does not know the test's authority", false, false},
        {"the test's authority file", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RuckusSettings settings = SettingsFor(server);
        if (c.m_WithTestAuthority)
            settings.m_CAFile = server.GetCAFilePath();
        RuckusSession session(settings);
        Ref<URLResource> request = session.GetGameAsset("secure.sb");
        ASSERT_TRUE(WaitUntilSettled(*request));
        EXPECT_EQ(request->IsSucceeded(), c.m_Succeeds);
        EXPECT_EQ(BodyOf(*request), c.m_Succeeds ? "sealed" : "");
    }
    // Only the verified connection got as far as a request.
    EXPECT_EQ(server.GetRequestCount("/assets/secure.sb"), 1);
}

TEST(RuckusSession, ProxyVariablesAreIgnoredForLoopback)
{
    LoopbackHttpServer proxy;
    LoopbackHttpServer server;
    ASSERT_TRUE(proxy.IsRunning() && server.IsRunning());
    server.SetResponse("/assets/direct.sb", 200, "direct");
    const std::string proxyURL = proxy.GetBaseURL();
    // libcurl takes proxies from these variables unless told otherwise. They are set before the
    // session exists, so its transfer would see them.
    setenv("http_proxy", proxyURL.c_str(), 1);
    setenv("ALL_PROXY", proxyURL.c_str(), 1);
    Ref<URLResource> request;
    {
        // The block ends the session and joins its worker before the variables are removed, as
        // changing the environment while another thread may read it is a data race.
        RuckusSession session(SettingsFor(server));
        request = session.GetGameAsset("direct.sb");
        ASSERT_TRUE(WaitUntilSettled(*request));
    }
    unsetenv("http_proxy");
    unsetenv("ALL_PROXY");
    EXPECT_TRUE(request->IsSucceeded());
    EXPECT_EQ(proxy.GetRequestCount(), 0);
    EXPECT_EQ(server.GetRequestCount("/assets/direct.sb"), 1);
}

TEST(RuckusSession, AssetPathsStayOnTheBaseAddressServer)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    RuckusSettings settings;
    // The base ends with a slash here and the joined URL still has a single one, as GetGameAsset
    // trims the base and strips the path's leading slashes.
    settings.m_GameAssetBase = server.GetBaseURL() + "/assets/";
    RuckusSession session(settings);
    // A path that tries to become the URL's authority stays a path.
    Ref<URLResource> request = session.GetGameAsset("@192.0.2.1/x.sb");
    // The URL can be checked without waiting, as it is fixed when the request is made.
    EXPECT_EQ(request->GetURL(), server.GetBaseURL() + "/assets/@192.0.2.1/x.sb");
    Ref<URLResource> leading = session.GetGameAsset("/tolvane/data/a.sb");
    EXPECT_EQ(leading->GetURL(), server.GetBaseURL() + "/assets/tolvane/data/a.sb");
    ASSERT_TRUE(WaitUntilSettled(*request));
    ASSERT_TRUE(WaitUntilSettled(*leading));
    // The server got the path as written, with the "@" as a plain character in it.
    EXPECT_EQ(server.GetRequestCount("/assets/@192.0.2.1/x.sb"), 1);
    EXPECT_EQ(server.GetRequestCount("/assets/tolvane/data/a.sb"), 1);
}

} // namespace
