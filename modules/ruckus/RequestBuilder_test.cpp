// What a request builder collects, the read-only XML access, the lobby's
// URI trimming and the session's base addresses.
#include "ruckus/RequestBuilder.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "ruckus/RuckusLobbyRequests.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/XMLNode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

using qf::Ref;
using qf::ruckus::RequestBuilder;
using qf::ruckus::RuckusRequestBase;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;
using qf::ruckus::XMLDocument;
using qf::ruckus::XMLNode;

// Checks the small text rules the client's requests rest on, mostly without any transfer: which
// method a builder picks, how addresses and headers are put together, what XML lookups give for
// missing elements, and how slashes are trimmed. The last test alone runs a real session with its
// worker, in a child process, and waits for the request to be cancelled. NoRead stands in as an
// upload callback and is never run, as no builder here is flushed.
size_t NoRead(char*, size_t, size_t, void*)
{
    return 0;
}

TEST(RequestBuilder, BodyBeatsUploadBeatsHeadBeatsGet)
{
    struct Case {
        bool body;
        bool upload;
        bool head;
        RequestBuilder::Method expected;
    };
    const Case cases[] = {
        {true, true, true, RequestBuilder::Method::Post},
        {true, false, false, RequestBuilder::Method::Post},
        {false, true, true, RequestBuilder::Method::Put},
        {false, false, true, RequestBuilder::Method::Head},
        {false, false, false, RequestBuilder::Method::Get},
    };
    // Only the address matters: GetMethod takes a non-null m_ReadData as the sign of an upload.
    int data = 0;
    for (const Case& c : cases) {
        // Each row gets a new builder, since fields set by one row would otherwise carry over into
        // the next.
        RequestBuilder builder(nullptr, nullptr, "http://127.0.0.1:1/rux");
        if (c.body)
            builder.m_Body = std::string("a\0b", 3);
        if (c.upload) {
            builder.m_ReadData = &data;
            builder.m_ReadCallback = &NoRead;
        }
        builder.m_HeadOnly = c.head;
        EXPECT_EQ(builder.GetMethod(), c.expected) << c.body << c.upload << c.head;
    }
}

TEST(RequestBuilder, UrisJoinTheBaseAndHeadersKeepTheirOrder)
{
    RequestBuilder builder(nullptr, nullptr, "http://127.0.0.1:1/rux");
    builder.SetURI("/users");
    EXPECT_EQ(builder.GetURL(), "http://127.0.0.1:1/rux/users");
    // Without a leading slash "/rux" and "time" run together. The result also shows that SetURI
    // replaces the earlier address and does not add to it.
    builder.SetURI("time");
    EXPECT_EQ(builder.GetURL(), "http://127.0.0.1:1/ruxtime");
    builder.SetAbsoluteURL("https://s.zebtown.test/a?b");
    EXPECT_EQ(builder.GetURL(), "https://s.zebtown.test/a?b");
    builder.SetHeader("rux_auth_params", "");
    builder.SetHeader("A", "1");
    EXPECT_EQ(builder.GetHeaderLines(), (std::vector<std::string> {"rux_auth_params: \"\"", "A: 1"}));
    EXPECT_FALSE(builder.IsRefused());
    // A CR and LF pair, a lone LF and a lone CR at the very end must each be refused.
    for (const char* value : {"x\r\nB: 2", "x\ny", "x\r"}) {
        // A refusal stays for the builder's whole life, so each value needs its own; the refused
        // line must not be stored either.
        RequestBuilder refusing(nullptr, nullptr, "");
        refusing.SetHeader("A", value);
        EXPECT_TRUE(refusing.IsRefused()) << value;
        EXPECT_TRUE(refusing.GetHeaderLines().empty());
    }
}

TEST(XMLNode, MissingElementsGiveEmptyNodes)
{
    XMLDocument document;
    // Two URI elements show that a lookup takes the first, and the spaces around its text show
    // that GetValue does not trim.
    const char text[] = "<Resources><URI> /users/7/ </URI><URI>second</URI><n>12</n><x>12x</x></Resources>";
    ASSERT_TRUE(document.Parse(text, std::strlen(text)));
    const XMLNode root = document.GetNode();
    EXPECT_EQ(root["Resources"]["URI"].GetValue(), " /users/7/ ");
    // A null name matches the first child element, whatever it is called.
    EXPECT_EQ(root["Resources"][nullptr].GetName(), "URI");
    // Starts at a value the document does not hold, so that a read which wrote nothing would show.
    unsigned long long number = 5;
    EXPECT_TRUE(root["Resources"]["n"].GetValue(&number));
    EXPECT_EQ(number, 12u);
    // Digits followed by other text are no number, and the failed read must leave the 12 in place,
    // as the check further down confirms.
    EXPECT_FALSE(root["Resources"]["x"].GetValue(&number));
    // Looking up "B" in the empty node that "A" gave must work, so that callers can chain names
    // and test just the last result.
    const XMLNode missing = root["A"]["B"];
    EXPECT_TRUE(missing.IsEmpty());
    std::string text2 = "kept";
    // Text and numbers differ here: reading text from an empty node succeeds and clears the
    // string, while reading a number fails and leaves the variable alone.
    EXPECT_TRUE(missing.GetValue(&text2));
    EXPECT_EQ(text2, "");
    EXPECT_FALSE(missing.GetValue(&number));
    EXPECT_EQ(number, 12u);
    // The name is matched whole.
    EXPECT_TRUE(root["Resource"].IsEmpty());
    // After a failed parse GetNode gives an empty node, not the root of the document parsed
    // before.
    EXPECT_FALSE(document.Parse("<a>", 3));
    EXPECT_TRUE(document.GetNode().IsEmpty());
}

TEST(TrimURI, KeepsTheLastSegment)
{
    // Just one trailing slash is dropped: "a//" becomes "a/", and nothing follows its last slash,
    // so the result is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/users/123/", "123"}, {"/users/123", "123"}, {"123", "123"}, {"", ""}, {"/", ""}, {"a//", ""},
    };
    for (const auto& [uri, expected] : cases)
        EXPECT_EQ(qf::ruckus::TrimURI(uri), expected) << uri;
}

TEST(RuckusSession, BaseAddressesLoseOneTrailingSlash)
{
    // A second trailing slash stays, so the address loses one character at most.
    const std::pair<const char*, const char*> cases[] = {
        {"https://r.zebtown.test/rux/", "https://r.zebtown.test/rux"},
        {"https://r.zebtown.test/rux//", "https://r.zebtown.test/rux/"},
        {"https://r.zebtown.test/rux", "https://r.zebtown.test/rux"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        RuckusSession session {RuckusSettings {}};
        session.SetBaseURL(given);
        session.SetNimboxBaseURL(given);
        EXPECT_EQ(session.GetBaseURL(), expected) << given;
        EXPECT_EQ(session.GetNimboxBaseURL(), expected) << given;
    }
}

// The 12 passes come from GetRetryCount of the server address request and the one-second pause
// from the default GetRetrySleep. That alone makes 11 pauses between passes, the least time the
// test accepts.
TEST(RuckusSession, WithoutAServerAddressTheFirstRequestIsCancelledAfterTwelvePasses)
{
    // The settings and the platform are reached through static getters, so a child process keeps
    // this test's changes away from the others.
    zt::RunInChildProcess([] {
        std::string plist = zt::MakeTempDir("ruckus-noserver") + "/properties.txt";
        ASSERT_TRUE(zt::WriteFile(plist, ""));
        qf::PlatformSettings::Get().m_PropertyListPath = plist.c_str();
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        RuckusSession session;
        Ref<qf::ruckus::RuckusRequestGetTime> request = session.GetTime();
        bool called = false;
        request->SetCallback([&called](qf::ruckus::RuckusRequestGetTime*) { called = true; });
        const auto started = std::chrono::steady_clock::now();
        // The monitor also moves through queued and running, so a wake-up need not mean done and
        // IsDone is asked again each time.
        while (!request->IsDone())
            request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 1000);
        // Twelve passes one second apart: the pause also before the verdict.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(11));
        EXPECT_EQ(request->GetRequestResult(), RuckusRequestBase::ResultCancelled);
        EXPECT_EQ(session.GetBaseURL(), "");
        // Flushing first gives a pending callback its chance to run; without it the check below
        // would prove little.
        session.FlushEvents();
        EXPECT_FALSE(called);
    });
}

} // namespace
