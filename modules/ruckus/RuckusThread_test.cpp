// The session's worker against a scripted back-end on loopback: passes and
// pauses, the authentication chain, the "rux_" headers, the cancelled queue,
// callbacks at the run-loop tick (one of them submitting), and destruction
// with a queue.
#include "ruckus/RuckusThread.h"

#include "HttpService.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusLobbyRequests.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/XMLNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using qf::Ref;
using qf::ruckus::RequestBuilder;
using qf::ruckus::RuckusRequest;
using qf::ruckus::RuckusRequestBase;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;
using qf::ruckus::XMLNode;
using Clock = std::chrono::steady_clock;

// A back-end that answers each request target from a script: the answers
// in turn, the last one for ever; unknown targets answer 404. It keeps every
// request it saw.
class ScriptedBackEnd {
public:
    // Port 0 lets the system pick a free port, which GetBaseURL reads back, so tests do not
    // collide on a fixed one. A failed start shows only in IsRunning, which the tests assert
    // first.
    ScriptedBackEnd()
    {
        std::string error;
        m_Running = m_Service.Start(0, [this](const zt::HttpRequest& request) { return Answer(request); }, error);
    }
    bool IsRunning() const { return m_Running; }
    std::string GetBaseURL() const { return "http://127.0.0.1:" + std::to_string(m_Service.GetPort()); }

    // Replaces the whole script of the target, query string included. The lock is needed because
    // the service answers while the test thread is still setting things up.
    void Script(const std::string& target, std::vector<zt::HttpAnswer> answers)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Scripts[target] = std::move(answers);
    }
    std::vector<zt::HttpRequest> GetSeen()
    {
        // Returns a copy made under the lock, so a test can walk through it while further requests
        // come in.
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Seen;
    }
    int Count(const std::string& target)
    {
        int count = 0;
        for (const zt::HttpRequest& request : GetSeen())
            count += request.m_Target == target ? 1 : 0;
        return count;
    }

private:
    zt::HttpAnswer Answer(const zt::HttpRequest& request)
    {
        // Requests are recorded before the script is looked up, so those answered with 404 are
        // counted too.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Seen.push_back(request);
        auto script = m_Scripts.find(request.m_Target);
        if (script == m_Scripts.end() || script->second.empty())
            return zt::HttpAnswer {404, "text/plain", "no such thing", false, ""};
        zt::HttpAnswer answer = script->second.front();
        // The last answer stays in place: with {unauthorised, ok} the first request gets the 401,
        // and the second and all later ones get ok.
        if (script->second.size() > 1)
            script->second.erase(script->second.begin());
        return answer;
    }

    zt::HttpService m_Service;
    bool m_Running = false;
    std::mutex m_Lock;
    std::map<std::string, std::vector<zt::HttpAnswer>> m_Scripts;
    std::vector<zt::HttpRequest> m_Seen;
};

zt::HttpAnswer Xml(const std::string& body, int status = 200)
{
    return zt::HttpAnswer {status, "text/xml", body, false, ""};
}

// A request of the test: GET of its URI with one header of its own; it
// accepts a document that holds "ok". Short pauses keep the test quick.
class ProbeRequest : public RuckusRequest<ProbeRequest> {
public:
    // The flags select the worker's path, such as the authentication chain or the nimbox base. The
    // passes become the retry count, three unless a test asks for fewer.
    ProbeRequest(uint32_t flags, std::string uri, int passes = 3)
        : RuckusRequest<ProbeRequest>(flags), m_URI(std::move(uri)), m_Passes(passes)
    {
    }
    void CreateRequest(RequestBuilder& builder) override
    {
        builder.SetURI(m_URI);
        builder.SetHeader("X-Probe", "own");
    }
    // The return value decides the outcome: a well-formed document without "ok" makes the worker
    // report a failure. The counter is atomic because this runs on the worker's thread.
    bool SetDocument(const XMLNode& node) override
    {
        ++m_Documents;
        return !node["ok"].IsEmpty();
    }
    bool SetNimboxResponse(void* bytes, unsigned long length) override
    {
        m_Nimbox.assign(static_cast<const char*>(bytes), length);
        return true;
    }
    int GetRetryCount() const override { return m_Passes; }
    float GetRetrySleep() const override { return 0.01f; }

    std::atomic<int> m_Documents {0};
    std::string m_Nimbox;

private:
    const std::string m_URI;
    const int m_Passes;
};

// Waits on the request's monitor until the worker is done with it.
bool WaitDone(RuckusRequestBase& request, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const Clock::time_point deadline = Clock::now() + limit;
    // Each wait is limited, so the deadline is checked again even if no change comes. That also
    // covers a request that finishes between the check and the reading of its progress.
    while (!request.IsDone() && Clock::now() < deadline)
        request.GetMonitor().WaitForChange(request.GetMonitor().Get(), 100);
    return request.IsDone();
}

std::vector<std::string> HeaderNames(const zt::HttpRequest& request, const std::string& prefix)
{
    // Keeps the order in which the headers arrived, since the tests compare order as well as
    // presence. Names starting with "X-" are included so that the probe's own header shows among
    // the others.
    std::vector<std::string> names;
    for (const auto& header : request.m_Headers) {
        if (header.first.rfind(prefix, 0) == 0 || header.first.rfind("X-", 0) == 0)
            names.push_back(header.first);
    }
    return names;
}

// The tests log in with an application of their own: the platform login's
// request (for "zorb" only) would first wait for the platform SDK's key.
const char* const kLookup = "/rux/users?application=dev&applicationUserId=";
// User 42 is the id held by the lookup and creation answers the tests script.
const char* const kToken = "/rux/users/42/token?game=lobby";

// Each case runs one probe against a new server and session, and checks the result together with
// the number of transfers, which shows how many passes really reached the network.
TEST(RuckusThread, PassesAndTheAuthenticationChainEndAsTheAnswersSay)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool knownUser;         // the session starts with user id "7" and key "old"
        std::vector<zt::HttpAnswer> answers;
        std::vector<zt::HttpAnswer> lookup;
        std::vector<zt::HttpAnswer> token;
        int32_t state;
        int seen;               // transfers of the request itself
        int tokens;             // token requests
    };
    const zt::HttpAnswer ok = Xml("<ok/>");
    // The HTTP status is 200 here; the 401 stands only in the document, where XMLParse looks for
    // it.
    const zt::HttpAnswer unauthorised = Xml("<error code=\"401\"/>");
    const zt::HttpAnswer user = Xml("<Resources><URI>/users/42/</URI></Resources>");
    const zt::HttpAnswer key = Xml("<Token><sessionKey>fresh</sessionKey></Token>");
    const std::string oldToken = "/rux/users/7/token?game=lobby";
    // Two traces. A 401 with a known user: the first probe is refused, the key "old" is dropped,
    // one token request brings "fresh" and the second probe succeeds, so 2 transfers and 1 token.
    // A token answer without a key: all three passes look the user up and ask for a token, the id
    // is dropped each time and the probe is never sent, so 0 and 3. A request that needs only a
    // session key does not trigger the lookup, hence 0 and 0 without a user id.
    const Case cases[] = {
        {"plain success", 0, false, {ok}, {}, {}, RuckusRequestBase::ResultSuccess, 1, 0},
        {"500 fails at once", 0, false, {Xml("<ok/>", 500)}, {}, {}, RuckusRequestBase::ResultFailed, 1, 0},
        {"401 unauthenticated is final", 0, false, {unauthorised}, {}, {}, RuckusRequestBase::ResultUnauthorised, 1, 0},
        {"another error element fails", 0, false, {Xml("<error code=\"500\"/>")}, {}, {}, RuckusRequestBase::ResultFailed, 1, 0},
        {"not xml", 0, false, {Xml("<<")}, {}, {}, RuckusRequestBase::ResultFailed, 1, 0},
        {"document refused", 0, false, {Xml("<nope/>")}, {}, {}, RuckusRequestBase::ResultFailed, 1, 0},
        {"401 of an authenticated request fetches a new key", RuckusRequestBase::RequiresSessionKey, true,
         {unauthorised, ok}, {}, {key}, RuckusRequestBase::ResultSuccess, 2, 1},
        {"no user id: the token step fails every pass", RuckusRequestBase::RequiresSessionKey, false, {ok}, {}, {},
         RuckusRequestBase::ResultFailed, 0, 0},
        {"lookup then token", RuckusRequestBase::RequiresUser, false, {ok}, {user}, {key},
         RuckusRequestBase::ResultSuccess, 1, 1},
        {"a token answer without a key fails", RuckusRequestBase::RequiresUser, false, {ok}, {user},
         {Xml("<Token/>")}, RuckusRequestBase::ResultFailed, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackEnd server;
        ASSERT_TRUE(server.IsRunning());
        server.Script("/rux/probe", c.answers);
        if (!c.lookup.empty())
            server.Script(kLookup, c.lookup);
        if (!c.token.empty())
            server.Script(c.knownUser ? oldToken : kToken, c.token);
        // The base ends in a slash and the probe's URI begins with one; the count of "/rux/probe"
        // below also shows that they are joined with a single slash.
        RuckusSession session(server.GetBaseURL() + "/rux/", RuckusSettings {});
        // The "dev" application has no login request of its own, so the chain starts directly with
        // the user lookup.
        session.Authenticate("dev", "", "");
        if (c.knownUser)
            session.AuthenticateRuckus("7", "old");
        Ref<ProbeRequest> request(new ProbeRequest(c.flags, "/probe"));
        int callbacks = 0;
        request->SetCallback([&callbacks](ProbeRequest*) { ++callbacks; });
        session.SubmitRequest(request);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetRequestResult(), c.state);
        // Even the failing cases got a complete HTTP answer, so no transport error may be
        // recorded.
        EXPECT_EQ(request->GetCurlError(), 0);
        EXPECT_EQ(server.Count("/rux/probe"), c.seen);
        EXPECT_EQ(server.Count(c.knownUser ? oldToken : kToken), c.tokens);
        // The callback waits for the run-loop tick.
        EXPECT_EQ(callbacks, 0);
        session.FlushEvents();
        EXPECT_EQ(callbacks, 1);
        // A second tick finds nothing, because the first one took the finished request out of the
        // worker's list.
        session.FlushEvents();
        EXPECT_EQ(callbacks, 1);
    }
}

TEST(RuckusThread, WithoutThePlatformKeyThePlatformLoginFailsAndCancelsTheQueue)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    server.Script("/rux/probe", {Xml("<ok/>")});
    // No platform SDK runs here, so it has no back-end key.
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    // The platform login has a request of its own, which runs ahead of the user lookup and is the
    // one that fails here.
    session.AuthenticateZORB();
    ASSERT_TRUE(session.CreateAuthenticationRequest());
    // A single pass, so the chain is walked exactly once and the lookup count below is
    // predictable.
    Ref<ProbeRequest> needsUser(new ProbeRequest(RuckusRequestBase::RequiresUser, "/probe", 1));
    Ref<ProbeRequest> behind(new ProbeRequest(0, "/probe"));
    session.SubmitRequest(needsUser);
    session.SubmitRequest(behind);
    ASSERT_TRUE(WaitDone(*needsUser));
    ASSERT_TRUE(WaitDone(*behind));
    // This request was still in the queue when the login failed. The one that needed the user had
    // already been taken out, so it was not cancelled and went on to the lookup.
    EXPECT_EQ(behind->GetRequestResult(), RuckusRequestBase::ResultCancelled);
    // The chain goes on with the lobby, which knows no such user here.
    EXPECT_EQ(needsUser->GetRequestResult(), RuckusRequestBase::ResultFailed);
    // One lookup, answered 404 as nothing is scripted; the creation that follows it gets a 404 as
    // well, and the only pass is used up.
    EXPECT_EQ(server.Count("/rux/users?application=zorb&applicationUserId="), 1);
    session.Authenticate("dev", "", "");
    EXPECT_FALSE(session.CreateAuthenticationRequest());
}

TEST(RuckusThread, ATransportFailureKeepsItsCurlErrorAndIsNotRepeated)
{
    // Port 9 on loopback refuses.
    RuckusSession session("http://127.0.0.1:9/rux", RuckusSettings {});
    // The probe allows three passes, but a failed transfer ends the request in its first one. The
    // curl error tells this failure from a bad answer, which leaves it at 0.
    Ref<ProbeRequest> request(new ProbeRequest(0, "/probe"));
    session.SubmitRequest(request);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultFailed);
    EXPECT_NE(request->GetCurlError(), 0);
}

TEST(RuckusThread, HeadersGoOwnFirstThenTheClientVersionThenTheCredentials)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    server.Script("/rux/a", {Xml("<ok/>")});
    server.Script("/rux/b", {Xml("<ok/>")});
    server.Script("/nimbox/c", {Xml("boxed")});
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    // Nimbox requests go to this second base, so the probe's "/c" arrives as "/nimbox/c" and not
    // below "/rux".
    session.SetNimboxBaseURL(server.GetBaseURL() + "/nimbox/");
    // The user id is known and the key is empty, so the second probe skips the lookup and needs
    // just a token request.
    session.AuthenticateRuckus("42", "");
    Ref<ProbeRequest> plain(new ProbeRequest(0, "/a"));
    Ref<ProbeRequest> authenticated(new ProbeRequest(RuckusRequestBase::RequiresSessionKey, "/b"));
    Ref<ProbeRequest> nimbox(new ProbeRequest(RuckusRequestBase::NimboxRequest, "/c"));
    // The empty key makes the worker fetch one first.
    server.Script("/rux/users/42/token?game=lobby", {Xml("<Token><sessionKey>k1</sessionKey></Token>")});
    for (const Ref<ProbeRequest>& request : {plain, authenticated, nimbox})
        session.SubmitRequest(request);
    for (const Ref<ProbeRequest>& request : {plain, authenticated, nimbox}) {
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultSuccess);
    }
    EXPECT_EQ(nimbox->m_Nimbox, "boxed");
    // Indexed by target because the token request is mixed in with the probes; each target is
    // asked for once here, so nothing is overwritten.
    std::map<std::string, zt::HttpRequest> byTarget;
    for (const zt::HttpRequest& request : server.GetSeen())
        byTarget[request.m_Target] = request;
    using Names = std::vector<std::string>;
    EXPECT_EQ(HeaderNames(byTarget["/rux/a"], "rux_"), (Names {"X-Probe", "rux_client_version"}));
    EXPECT_EQ(HeaderNames(byTarget["/rux/b"], "rux_"),
              (Names {"X-Probe", "rux_client_version", "rux_uid", "rux_session_key"}));
    EXPECT_EQ(byTarget["/rux/b"].GetHeader("rux_uid"), "42");
    EXPECT_EQ(byTarget["/rux/b"].GetHeader("rux_session_key"), "k1");
    // Neither the client version nor the credentials may reach the nimbox server.
    EXPECT_EQ(HeaderNames(byTarget["/nimbox/c"], "rux_"), (Names {"X-Probe"}));
    // The token request: its own headers, the version, then an empty key as two quotes.
    const zt::HttpRequest& token = byTarget["/rux/users/42/token?game=lobby"];
    EXPECT_EQ(HeaderNames(token, "rux_"),
              (Names {"rux_auth_method", "rux_auth_params", "rux_client_version", "rux_uid", "rux_session_key"}));
    // The token request names the method used for a session that was given its user id directly,
    // without an application login.
    EXPECT_EQ(token.GetHeader("rux_auth_method"), "junit");
    EXPECT_EQ(token.GetHeader("rux_auth_params"), "\"\"");
    EXPECT_EQ(token.GetHeader("rux_session_key"), "\"\"");
}

TEST(RuckusThread, UserCreationFollowsAFailedLookupWithTheLobbyTexts)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    // Only the creation target is scripted. The lookup's target has a query string, so it is a
    // different one and gets the 404 that leads to the creation.
    server.Script("/rux/users", {Xml("<Resources><URI>/users/42/</URI></Resources>")});
    server.Script(kToken, {Xml("<Token><sessionKey>k</sessionKey></Token>")});
    server.Script("/rux/probe", {Xml("<ok/>")});
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    session.Authenticate("dev", "", "");
    Ref<ProbeRequest> request(new ProbeRequest(RuckusRequestBase::RequiresUser, "/probe"));
    session.SubmitRequest(request);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultSuccess);
    const std::vector<zt::HttpRequest> seen = server.GetSeen();
    // Lookup, creation, token and probe, in that order and without repeats: one pass is enough.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].m_Target, kLookup);
    EXPECT_EQ(seen[1].m_Method, "POST");
    EXPECT_EQ(seen[1].m_Target, "/rux/users");
    // The creation body has one "name=value" line for each login value, each ended by CRLF. That
    // is why a line break inside a value matters in the next test.
    EXPECT_EQ(seen[1].m_Body, "application=dev\r\napplicationUserId=\r\n");
    EXPECT_EQ(seen[1].GetHeader("rux_auth_method"), "dev");
    EXPECT_EQ(seen[1].GetHeader("rux_auth_params"), "\"\"");
    EXPECT_EQ(seen[2].m_Target, kToken);
    // The id comes from the creation's answer and the key from the token's, so both must have been
    // stored in the session for the probe to carry them.
    EXPECT_EQ(session.GetCredentials().m_UserID, "42");
    EXPECT_EQ(session.GetCredentials().m_SessionKey, "k");
}

// In the lookup the values are part of the query and are percent-encoded: "a&b=c d" travels as
// "a%26b%3Dc%20d". In the creation they stand in body lines and headers, and there a value with a
// line break makes the worker refuse the request.
TEST(RuckusThread, LoginValuesCannotAddParametersLinesOrHeaders)
{
    struct Case {
        const char* applicationUserId;
        const char* authParams;
        const char* lookup;  // the lookup target; null: nothing may be sent after it
    };
    const Case cases[] = {
        {"a&b=c d", "", "/rux/users?application=dev&applicationUserId=a%26b%3Dc%20d"},
        {"x\r\nrux_uid: 1", "", "/rux/users?application=dev&applicationUserId=x%0D%0Arux_uid%3A%201"},
        {"plain", "p\r\nX-Evil: 1", "/rux/users?application=dev&applicationUserId=plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        ScriptedBackEnd backEnd;
        ASSERT_TRUE(backEnd.IsRunning());
        RuckusSession session(backEnd.GetBaseURL() + "/rux", RuckusSettings {});
        session.Authenticate("dev", c.applicationUserId, c.authParams);
        Ref<ProbeRequest> request(new ProbeRequest(RuckusRequestBase::RequiresUser, "/probe", 1));
        session.SubmitRequest(request);
        ASSERT_TRUE(WaitDone(*request));
        // Nothing is scripted, so all three cases fail; what differs is how far the chain got.
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultFailed);
        // The lookup went out escaped; the creation, whose body or header
        // would carry the line break, never did.
        const std::vector<zt::HttpRequest> seen = backEnd.GetSeen();
        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].m_Target, c.lookup);
        const bool creationSent = seen.size() > 1;
        const bool hasBreak = std::string(c.applicationUserId).find('\n') != std::string::npos
                              || std::string(c.authParams).find('\n') != std::string::npos;
        // The first case has no line break, so the creation is sent and answered 404. In the other
        // two the lookup is the last request the server sees.
        EXPECT_EQ(creationSent, !hasBreak);
        for (const zt::HttpRequest& sent : seen)
            EXPECT_EQ(sent.GetHeader("X-Evil"), "");
    }
}

TEST(RuckusThread, AFailureThatCancelsTheQueueCancelsWithoutCallbacks)
{
    // A request of the cancelling kind that fails its only pass.
    class Gate : public RuckusRequest<Gate> {
    public:
        // A local request never touches the network: the worker calls SetDocument with an empty
        // document, which gives the test a place to hold the worker.
        Gate() : RuckusRequest<Gate>(LocalOnly | CancelQueueOnFailure) {}
        void CreateRequest(RequestBuilder&) override {}
        int GetRetryCount() const override { return 1; }
        float GetRetrySleep() const override { return 0.01f; }
        bool SetDocument(const XMLNode&) override
        {
            // Hold the worker until the queue behind is in place.
            m_Release.Wait(1, 1);
            // Refusing the document on the only pass makes the request fail, and its flag then
            // cancels whatever is queued.
            return false;
        }
        qf::ThreadMonitor m_Release {0};
    };
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    Ref<Gate> gate(new Gate());
    int callbacks = 0;
    gate->SetCallback([&callbacks](Gate*) { ++callbacks; });
    Ref<ProbeRequest> behind(new ProbeRequest(0, "/probe"));
    // Adds 10 where the gate's callback adds 1, so the total tells which ones ran: 1 is the gate
    // alone, 11 would be both.
    behind->SetCallback([&callbacks](ProbeRequest*) { callbacks += 10; });
    session.SubmitRequest(gate);
    session.SubmitRequest(behind);
    // The worker is held by the gate or has not reached it yet, so this request cannot have been
    // taken.
    EXPECT_EQ(behind->GetMonitor().Get(), RuckusRequestBase::ProgressQueued);
    gate->m_Release.Set(1);
    ASSERT_TRUE(WaitDone(*behind));
    ASSERT_TRUE(WaitDone(*gate));
    EXPECT_EQ(gate->GetRequestResult(), RuckusRequestBase::ResultFailed);
    EXPECT_EQ(behind->GetRequestResult(), RuckusRequestBase::ResultCancelled);
    session.FlushEvents();
    // The gate failed but was not cancelled, so its callback still runs; the cancelled request
    // stays silent.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(server.GetSeen().size(), 0u);
}

TEST(RuckusThread, ACallbackMaySubmitFromTheRunLoopTick)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    server.Script("/rux/probe", {Xml("<ok/>")});
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    Ref<ProbeRequest> first(new ProbeRequest(0, "/probe"));
    Ref<ProbeRequest> second(new ProbeRequest(0, "/probe"));
    bool secondCalled = false;
    second->SetCallback([&secondCalled](ProbeRequest*) { secondCalled = true; });
    // The callback holds its own reference to the second request. It runs under the worker's lock,
    // and submitting takes that lock again on the same thread, which works only because the lock
    // is recursive.
    first->SetCallback([&session, second](ProbeRequest*) { session.SubmitRequest(second); });
    session.SubmitRequest(first);
    ASSERT_TRUE(WaitDone(*first));
    session.OnRunLoopTick();
    ASSERT_TRUE(WaitDone(*second));
    EXPECT_EQ(second->GetRequestResult(), RuckusRequestBase::ResultSuccess);
    // The second request finished after the first tick had taken its list, so its callback needs a
    // tick of its own.
    session.OnRunLoopTick();
    EXPECT_TRUE(secondCalled);
}

TEST(RuckusThread, DestroyingTheSessionCancelsTheQueueWithoutCallbacks)
{
    class Blocker : public RuckusRequest<Blocker> {
    public:
        Blocker() : RuckusRequest<Blocker>(LocalOnly) {}
        void CreateRequest(RequestBuilder&) override {}
        bool SetDocument(const XMLNode&) override
        {
            // Tells the test that the worker is inside this request, then holds it there until the
            // test lets go.
            m_Entered.Set(1);
            m_Release.Wait(1, 1);
            return true;
        }
        qf::ThreadMonitor m_Entered {0};
        qf::ThreadMonitor m_Release {0};
    };
    // The counter and the requests are declared before the session, so they outlive it and the
    // worker that still refers to them.
    int callbacks = 0;
    Ref<Blocker> blocker(new Blocker());
    std::vector<Ref<ProbeRequest>> queued;
    RuckusSession session("http://127.0.0.1:9/rux", RuckusSettings {});
    blocker->SetCallback([&callbacks](Blocker*) { ++callbacks; });
    session.SubmitRequest(blocker);
    for (int i = 0; i < 3; ++i) {
        queued.emplace_back(new ProbeRequest(0, "/probe"));
        queued.back()->SetCallback([&callbacks](ProbeRequest*) { ++callbacks; });
        session.SubmitRequest(queued.back());
    }
    // From here on the blocker is in the worker's hands and the three probes must be waiting
    // behind it.
    blocker->m_Entered.Wait(1, 1);
    // The session's destructor does what Shutdown does; Shutdown leaves the
    // object to test on. It waits for the worker, so it runs beside.
    std::thread ending([&session] { session.Shutdown(); });
    // Once a request fails at once the worker has been told to stop.
    for (;;) {
        // Requests submitted before the stop takes hold are queued and cancelled later. After it
        // the session refuses them on the spot, as failed and not as cancelled, and that is the
        // sign the loop waits for.
        Ref<ProbeRequest> late(new ProbeRequest(0, "/probe"));
        session.SubmitRequest(late);
        if (late->IsDone()) {
            EXPECT_EQ(late->GetRequestResult(), RuckusRequestBase::ResultFailed);
            break;
        }
        std::this_thread::yield();
    }
    // Released only after the stop, so the worker finds the flag set when SetDocument returns, and
    // the blocker ends as cancelled although it accepted its document.
    blocker->m_Release.Set(1);
    ending.join();
    session.FlushEvents();
    for (const Ref<ProbeRequest>& request : queued) {
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultCancelled);
    }
    // The request in hand when the stop came is cancelled too.
    EXPECT_EQ(blocker->GetRequestResult(), RuckusRequestBase::ResultCancelled);
    // Neither the blocker nor the queued probes may call back, even though the events were flushed
    // after the shutdown.
    EXPECT_EQ(callbacks, 0);
}

TEST(RuckusThread, RequestsFromSeveralThreadsAllFinishAndCallBackOnce)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    server.Script("/rux/probe", {Xml("<ok/>")});
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    constexpr int kThreads = 4;
    constexpr int kEach = 8;
    std::atomic<int> callbacks {0};
    // Sized in advance, so each thread writes only its own slots and the vector never moves:
    // thread 1 fills 8 to 15, and the four threads together fill all 32.
    std::vector<Ref<ProbeRequest>> requests(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Ref<ProbeRequest> request(new ProbeRequest(0, "/probe"));
                request->SetCallback([&callbacks](ProbeRequest*) { callbacks.fetch_add(1); });
                requests[size_t(t * kEach + i)] = request;
                session.SubmitRequest(request);
            }
        });
    }
    // The run-loop thread ticks meanwhile.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    // Flushing runs beside the submitting threads, so callbacks are taken out while new requests
    // are being added. The deadline keeps a lost callback from hanging the test.
    while (callbacks.load() < kThreads * kEach && Clock::now() < deadline) {
        session.FlushEvents();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    session.FlushEvents();
    // Exactly 32: fewer would mean a lost callback, more would mean one that ran twice.
    EXPECT_EQ(callbacks.load(), kThreads * kEach);
    for (const Ref<ProbeRequest>& request : requests)
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultSuccess);
}

TEST(RuckusThread, TheGameMaySetTheSessionsFieldsWhileTheWorkerReadsThem)
{
    ScriptedBackEnd server;
    ASSERT_TRUE(server.IsRunning());
    server.Script("/rux/probe", {Xml("<ok/>")});
    // The game thread below keeps emptying the key, so the worker may ask for a token at various
    // moments; this answer serves them all.
    server.Script("/rux/users/42/token?game=lobby", {Xml("<Token><sessionKey>k</sessionKey></Token>")});
    RuckusSession session(server.GetBaseURL() + "/rux", RuckusSettings {});
    session.AuthenticateRuckus("42", "");
    std::vector<Ref<ProbeRequest>> requests;
    for (int i = 0; i < 20; ++i) {
        requests.emplace_back(new ProbeRequest(RuckusRequestBase::RequiresSessionKey, "/probe"));
        session.SubmitRequest(requests.back());
    }
    // The game thread's setters run beside the worker's transfers.
    std::atomic<bool> done {false};
    // The two alternating values make sure each call really changes a field, and every third turn
    // empties the key. Which value a given transfer sees is left open; the test asks only that the
    // requests succeed whatever the timing.
    std::thread game([&] {
        for (int i = 0; !done.load(); ++i) {
            session.SetUserAgent(i % 2 ? "ZebtownTest/1" : "ZebtownTest/2");
            session.SetNimboxBaseURL(server.GetBaseURL() + (i % 2 ? "/a/" : "/b/"));
            session.AuthenticateRuckus("42", i % 3 ? "k" : "");
            std::this_thread::yield();
        }
    });
    for (const Ref<ProbeRequest>& request : requests)
        ASSERT_TRUE(WaitDone(*request));
    // The setters stop only after the last request is done, so they overlap with all the
    // transfers.
    done.store(true);
    game.join();
    for (const Ref<ProbeRequest>& request : requests)
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultSuccess);
}

TEST(RuckusThread, TheTraceMasksSecretHeaderValues)
{
    // Covers the three masked names, one of them in capitals, beside a request line and a user id
    // that must pass unchanged. The line endings must survive as well.
    EXPECT_EQ(qf::ruckus::MaskSecretHeaders("GET / HTTP/1.1\r\nrux_session_key: abc\r\nrux_uid: 4\r\n"
                                            "RUX_AUTH_PARAMS: p\r\nContent-MD5: xyz==\r\n"),
              "GET / HTTP/1.1\r\nrux_session_key: ***\r\nrux_uid: 4\r\nRUX_AUTH_PARAMS: ***\r\nContent-MD5: ***\r\n");
}

} // namespace
