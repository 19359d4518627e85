// The back-end's time request: which answers give a time, which fail, where
// the request goes and what it carries, and that nothing is sent without a
// usable back-end address.
#include "ruckus/RuckusSession.h"
#include "ruckus/RuckusTimeAnswer.h"

#include "LoopbackHttpServer.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::Ref;
using qf::ruckus::ReadTimeAnswer;
using qf::ruckus::RuckusRequestGetTime;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;
using zt::LoopbackHttpServer;

// Returns whether the request got to done before the 30-second deadline. The monitor is read once
// more after the loop, so a request that finishes just as the deadline passes still counts.
// Nothing here ticks the run loop, so done has to be reached without FlushEvents.
bool WaitUntilDone(RuckusRequestGetTime& request)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (request.GetMonitor().Get() != RuckusRequestGetTime::kMonitorDone
           && std::chrono::steady_clock::now() < deadline)
        request.GetMonitor().WaitForChange(request.GetMonitor().Get(), 100);
    return request.GetMonitor().Get() == RuckusRequestGetTime::kMonitorDone;
}

TEST(ReadTimeAnswer, ReadsOnlyAPlainNumberInsideTimeAndEpochMilliseconds)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t expected;
    };
    // The upper bound is that of an unsigned 64-bit number: 18446744073709551615 is 2^64 - 1 and
    // is read, while one more has to fail instead of wrapping to 0. Blanks around the digits and a
    // CDATA section are accepted; a sign, a fraction, a hex prefix, a cut-off document or the
    // right element under the wrong parent are not.
    const Case cases[] = {
        {"<Time><epochMilliseconds>1767225600000</epochMilliseconds></Time>", true, 1767225600000ull},
        {"<?xml version=\"1.0\"?>\n<Time>\n <epochMilliseconds> 42 </epochMilliseconds>\n</Time>", true, 42},
        {"<Time><epochMilliseconds>18446744073709551615</epochMilliseconds></Time>", true, 18446744073709551615ull},
        {"<Time><epochMilliseconds><![CDATA[7]]></epochMilliseconds></Time>", true, 7},
        {"<Time><epochMilliseconds>18446744073709551616</epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds></epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds>-1</epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds>+1</epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds>1.5</epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds>0x10</epochMilliseconds></Time>", false, 0},
        {"<Time><epochMilliseconds>12", false, 0},
        {"<Time/>", false, 0},
        {"<Other><epochMilliseconds>1</epochMilliseconds></Other>", false, 0},
        {"<Time><other><epochMilliseconds>1</epochMilliseconds></other></Time>", false, 0},
        {"1767225600000", false, 0},
        {"", false, 0},
        // An internal entity is left a reference, so its text never counts.
        {"<!DOCTYPE Time [<!ENTITY n \"123\">]><Time><epochMilliseconds>&n;</epochMilliseconds></Time>", false, 0},
        // An external entity is neither fetched nor read.
        {"<!DOCTYPE Time [<!ENTITY n SYSTEM \"file:///etc/hostname\">]>"
         "<Time><epochMilliseconds>&n;</epochMilliseconds></Time>",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is the expected time of no case, so it shows whether the output was written: a
        // refused answer has to leave the caller's value as it was.
        uint64_t value = 99;
        EXPECT_EQ(ReadTimeAnswer(c.text, std::char_traits<char>::length(c.text), value), c.ok);
        EXPECT_EQ(value, c.ok ? c.expected : 99u);
    }
}

// Drives whole requests through a session and a local server, so the HTTP status counts as well as
// the text: the 500 case carries a well-formed time of 1 and still has to fail.
TEST(RuckusRequestGetTime, AnswersOfTheServerSettleTheRequestAsTheirContentSays)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    struct Case {
        int status;
        const char* body;
        int32_t expectedStatus;
        uint64_t expectedTime;
    };
    const Case cases[] = {
        {200, "<Time><epochMilliseconds>1767225600123</epochMilliseconds></Time>",
         RuckusRequestGetTime::kStatusSucceeded, 1767225600123ull},
        {200, "<Time><epochMilliseconds></epochMilliseconds></Time>", RuckusRequestGetTime::kStatusFailed, 0},
        {500, "<Time><epochMilliseconds>1</epochMilliseconds></Time>", RuckusRequestGetTime::kStatusFailed, 0},
        {200, "not xml", RuckusRequestGetTime::kStatusFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Set before the request exists, since the worker may send it as soon as it is queued. One
        // server answers the four cases on one path, so the check below asks for at least one
        // request, not exactly one.
        server.SetResponse("/rux/time", c.status, c.body);
        RuckusSession session {RuckusSettings {}};
        session.SetBaseURL(server.GetBaseURL() + "/rux/");
        Ref<RuckusRequestGetTime> request = session.GetTime();
        ASSERT_TRUE(WaitUntilDone(*request));
        // The trailing "/" of the base is dropped: the answer came from "/rux/time".
        EXPECT_GE(server.GetRequestCount("/rux/time"), 1);
        EXPECT_EQ(request->GetStatus(), c.expectedStatus);
        if (c.expectedStatus == RuckusRequestGetTime::kStatusSucceeded) {
            EXPECT_EQ(request->GetEpochMilliseconds(), c.expectedTime);
        }
    }
}

// Four sessions run at once, each with its own worker, path and answer: thread 2 asks /rux2/time
// and has to read 1002. An answer that crossed from one session to another would show up as a
// wrong number in its slot.
TEST(RuckusRequestGetTime, SessionsOnSeveralThreadsEachReadTheirOwnAnswer)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    for (int i = 0; i < 4; ++i)
        server.SetResponse("/rux" + std::to_string(i) + "/time", 200,
                           "<Time><epochMilliseconds>" + std::to_string(1000 + i) + "</epochMilliseconds></Time>");
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates; that is why no lock is needed.
    std::vector<uint64_t> results(4, 0);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. The server and the results outlive the threads, which are joined below.
        threads.emplace_back([&server, &results, i] {
            RuckusSession session {RuckusSettings {}};
            session.SetBaseURL(server.GetBaseURL() + "/rux" + std::to_string(i));
            for (int round = 0; round < 5; ++round) {
                Ref<RuckusRequestGetTime> request = session.GetTime();
                // Poll as the game thread does, without blocking on the worker.
                if (!WaitUntilDone(*request) || request->GetStatus() != RuckusRequestGetTime::kStatusSucceeded)
                    return;
                results[size_t(i)] = request->GetEpochMilliseconds();
            }
        });
    }
    // Joining comes before the comparison: it ends the writes to the results and makes them
    // visible to this thread.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results, (std::vector<uint64_t> {1000, 1001, 1002, 1003}));
}

TEST(RuckusRequestGetTime, CarriesTheSessionsUserAgent)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetResponse("/rux/time", 200, "<Time><epochMilliseconds>1</epochMilliseconds></Time>");
    RuckusSession session {RuckusSettings {}};
    session.SetBaseURL(server.GetBaseURL() + "/rux");
    session.SetUserAgent("ZebtownTest/1.0");
    Ref<RuckusRequestGetTime> request = session.GetTime();
    ASSERT_TRUE(WaitUntilDone(*request));
    EXPECT_NE(server.GetLastRequestHeaders().find("User-Agent: ZebtownTest/1.0"), std::string::npos)
        << server.GetLastRequestHeaders();
}

TEST(RuckusRequestGetTime, WithoutAUsableBackEndAddressFailsWithoutATransfer)
{
    // None of these may reach the network: the worker refuses each URL.
    const char* bases[] = {"http://192.0.2.1/rux", "ftp://127.0.0.1/rux", "no scheme", RuckusSession::kPlaceholderBaseURL};
    // SetBaseURL stores each of these unchecked, so the refusal comes later, when the request is
    // processed, and the test has to wait for it.
    for (const char* base : bases) {
        SCOPED_TRACE(base);
        RuckusSession session {RuckusSettings {}};
        session.SetBaseURL(base);
        Ref<RuckusRequestGetTime> request = session.GetTime();
        ASSERT_TRUE(WaitUntilDone(*request));
        EXPECT_EQ(request->GetStatus(), RuckusRequestGetTime::kStatusFailed);
        // A failed status with no curl error tells a refusal apart from a transfer that was tried
        // and broke.
        EXPECT_EQ(request->GetCurlError(), 0);
    }
}

TEST(RuckusSession, DefaultSessionTakesItsBackEndAddressFromThePlatformSDKWithItsFirstRequest)
{
    struct Case {
        const char* list;
        const char* expectedRuckus;
        const char* expectedAssets;
    };
    // One trailing slash is dropped before "/rux" is added: an address ending in ":9/" becomes
    // ":9/rux", while one ending in ":9//" keeps a slash and becomes ":9//rux".
    const Case cases[] = {
        {"RuckusServerURL=http://127.0.0.1:9/\n", "http://127.0.0.1:9/rux", ""},
        {"RuckusServerURL=http://127.0.0.1:9//\n", "http://127.0.0.1:9//rux", ""},
        {"RuckusServerURL=http://127.0.0.1:9\nGameAssetBaseURL=https://a.zebtown.test/g\n",
         "http://127.0.0.1:9/rux", "https://a.zebtown.test/g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The platform object and its settings are shared by the whole process, so each case gets
        // a child process in which no earlier case has set them up.
        zt::RunInChildProcess([&c] {
            std::string plist = zt::MakeTempDir("ruckus-default") + "/properties.txt";
            ASSERT_TRUE(zt::WriteFile(plist, c.list));
            qf::PlatformSettings::Get().m_PropertyListPath = plist.c_str();
            ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
            RuckusSession session;
            // The default constructor sets no base address, so it is still empty here, while the
            // asset base already has its value from the application's properties.
            EXPECT_EQ(session.GetBaseURL(), "");
            EXPECT_EQ(session.GetSettings().m_GameAssetBase, c.expectedAssets);
            // Port 9 refuses: the time fails, but the address was fetched first.
            Ref<RuckusRequestGetTime> request = session.GetTime();
            ASSERT_TRUE(WaitUntilDone(*request));
            EXPECT_EQ(session.GetBaseURL(), c.expectedRuckus);
        });
    }
}

TEST(RuckusSession, NimboxBaseLosesOneTrailingSlash)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // A lone "/" is trimmed to nothing and an empty address stays empty, so the trimming has to
    // cope with a string that has no last character.
    const Case cases[] = {
        {"https://n.zebtown.test/api/", "https://n.zebtown.test/api"},
        {"https://n.zebtown.test/api//", "https://n.zebtown.test/api/"},
        {"https://n.zebtown.test/api", "https://n.zebtown.test/api"},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        RuckusSession session {RuckusSettings {}};
        session.SetNimboxBaseURL(c.given);
        EXPECT_EQ(session.GetNimboxBaseURL(), c.expected) << c.given;
    }
}

} // namespace
