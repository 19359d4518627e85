// The contacts agent: the feed's records, and fetches against a loopback
// feed service with basic credentials and next links.
#include "zorb/social/GoogleAgent.h"

#include "zorb/core/CoreRoutines.h"

#include "qf/Base64.h"
#include "qf/MainThreadQueue.h"

#include "ConsoleText.h"
#include "HttpService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Errors are counted so a test can tell one report from two. An empty contact list also counts as
// an answer, because the optional is then set.
struct RecordingDelegate : zorb::IGoogleAgentDelegate {
    int errors = 0;
    std::optional<std::vector<zorb::GoogleUser>> contacts;
    void contactsFetched(const std::vector<zorb::GoogleUser>& fetched) override { contacts = fetched; }
    void contactsFetchedError() override { ++errors; }
    bool Answered() const { return errors > 0 || contacts.has_value(); }
};

zt::HttpAnswer FeedAnswer(int status, std::string body)
{
    zt::HttpAnswer answer;
    answer.m_Status = status;
    answer.m_ContentType = "application/atom+xml";
    answer.m_Body = std::move(body);
    return answer;
}

std::string Entry(const std::string& inner)
{
    return "<entry>" + inner + "</entry>";
}

// `next` goes into the attribute unescaped, so it must hold no quotes or ampersands. The link is
// written before the entries, and left out when `next` is empty.
std::string Feed(const std::string& entries, const std::string& next = "")
{
    return R"(<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom" xmlns:gd="http://schemas.google.com/g/2005" xmlns:gContact="http://schemas.google.com/contact/2008">)" +
           (next.empty() ? std::string() : "<link rel=\"next\" href=\"" + next + "\"/>") + entries + "</feed>";
}

// Each case wraps one entry in a feed and checks the record ParseFeed makes of it, without any
// network.
TEST(GoogleAgent, EachEntryBecomesAContactWithItsPrimaryOrFirstAddressAndNumber)
{
    struct Case {
        const char* name;
        std::string entry;
        const char* email;
        const char* phone;
        int gender;
    };
    // In the first case the primary values stand second, so taking simply the first would give
    // "a1" and "1" and fail. The second case marks nothing as primary and must fall back to "b1".
    const Case cases[] = {
        {"primary e-mail and phone",
         R"(<title>Ada</title><gd:email address="a1"/><gd:email address="a2" primary="true"/><gd:phoneNumber>1</gd:phoneNumber><gd:phoneNumber primary="true">2</gd:phoneNumber><gContact:gender value="female"/>)",
         "a2", "2", 1},
        {"first e-mail and phone",
         R"(<title>Bo</title><gd:email address="b1"/><gd:email address="b2"/><gd:phoneNumber>3</gd:phoneNumber><gContact:gender value="male"/>)",
         "b1", "3", 0},
        {"neither, gender text of another kind", R"(<title>Cy</title><gContact:gender value="other"/>)", "", "", 2},
        {"no gender", R"(<title>Dee</title><gd:email address="d1"/>)", "d1", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zorb::GoogleAgent::Page page = zorb::GoogleAgent::ParseFeed(Feed(Entry(c.entry)));
        ASSERT_TRUE(page.m_Parsed);
        ASSERT_EQ(page.m_Contacts.size(), 1u);
        EXPECT_EQ(page.m_Contacts[0].email, c.email);
        EXPECT_EQ(page.m_Contacts[0].mobileNumber, c.phone);
        EXPECT_EQ(page.m_Contacts[0].gender, c.gender);
        EXPECT_FALSE(page.m_Contacts[0].title.empty());
    }
    // Not a feed, and a feed with more entries than asked for.
    EXPECT_FALSE(zorb::GoogleAgent::ParseFeed("<html/>").m_Parsed);
    // Bytes that are not XML at all must give an unparsed page, just like well-formed markup with
    // another root.
    EXPECT_FALSE(zorb::GoogleAgent::ParseFeed("\x01\x02").m_Parsed);
    // Five entries against a limit of 3 must leave exactly three contacts.
    std::string many;
    for (int i = 0; i < 5; ++i)
        many += Entry("<title>x</title>");
    EXPECT_EQ(zorb::GoogleAgent::ParseFeed(Feed(many), 3).m_Contacts.size(), 3u);
}

TEST(GoogleAgent, OnlyTheFeedsOwnSchemeHostAndPortCount)
{
    struct Case {
        const char* next;
        bool same;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8079/contacts/default/thin?start=2", true},
        {"http://127.0.0.1:8080/contacts/default/thin?start=2", false},
        {"https://127.0.0.1:8079/contacts", false},
        {"http://localhost:8079/contacts", false},
        {"http://127.0.0.1@elsewhere.example:8079/", false},
        {"not an address", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorb::GoogleAgent::IsSameOrigin("http://127.0.0.1:8079/contacts/default/thin", c.next), c.same)
            << c.next;
}

// Runs two loopback services: one plays the contacts feed in two pages, the other stands for a
// foreign address and should never be asked.
class GoogleAgentFetch : public ::testing::Test {
protected:
    GoogleAgentFetch()
    {
        // The test's own thread becomes the main thread, so completions run when WaitFor or a test
        // pumps the queue.
        qf::MainThreadQueue::Get().SetMainThread();
        std::string error;
        // Port 0 lets the system pick a free port, which is read back with GetPort. The answer is
        // a valid feed, so a wrongly followed link would also show as an extra contact.
        m_Other.Start(0, [this](const zt::HttpRequest&) {
            ++m_OtherRequests;
            return FeedAnswer(200, Feed(Entry("<title>stranger</title>")));
        }, error);
        m_Service.Start(0, [this](const zt::HttpRequest& request) { return Answer(request); }, error);
    }

    zt::HttpAnswer Answer(const zt::HttpRequest& request)
    {
        // Counted before the hold, so a test can see that a request has arrived while its answer
        // is still kept back.
        ++m_Requests;
        while (m_Hold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Basic credentials are "user:password" in Base64. The header is checked on each request,
        // so the second page also fails unless the agent sends them again.
        const qf::CString expected = qf::CString("me@example.org:pw");
        qf::CString encoded;
        qf::base64::Encode(expected, encoded);
        if (request.GetHeader("Authorization") != std::string("Basic ") + encoded.c_str())
            return FeedAnswer(401, "no");
        // The agent's first request ends in "?max-results=2000" and has no "page=2", so it falls
        // through to the first page, whose link leads here.
        if (request.m_Target.find("page=2") != std::string::npos)
            return FeedAnswer(200, Feed(Entry("<title>second</title>"), m_SecondNext));
        const std::string next = BaseURL() + "/default/thin?page=2";
        return FeedAnswer(200, Feed(Entry(R"(<title>first</title><gd:email address="ann@mail.example"/>)"), next));
    }
    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(m_Service.GetPort()); }

    // Pumps the main thread until the delegate heard the outcome.
    static bool WaitFor(const RecordingDelegate& delegate)
    {
        // Sleeps a millisecond per round, so it gives up after a minute or somewhat more. An
        // outcome reported inside getContacts returns at once without pumping.
        for (int i = 0; i < 60000 && !delegate.Answered(); ++i) {
            qf::MainThreadQueue::Get().Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return delegate.Answered();
    }

    // The next link put on page two; empty means that the feed ends there. Set it while no fetch
    // is running, as the service reads it without a lock.
    std::string m_SecondNext;
    // While set, the service holds its answers back.
    std::atomic<bool> m_Hold{false};
    std::atomic<int> m_Requests{0};
    std::atomic<int> m_OtherRequests{0};
    // The services are declared after the counters and flags, so they are destroyed first; their
    // handlers use those members through the captured this.
    zt::HttpService m_Service;
    zt::HttpService m_Other;
};

TEST_F(GoogleAgentFetch, CredentialsFetchEveryPageAndAWrongOrMissingOneFails)
{
    struct Case {
        const char* account;
        const char* password;
        int contacts;  // -1: the error
    };
    // The wrong password travels to the service and fails with 401 on the first page. The two
    // cases with an empty part are refused by getContacts itself, before any request.
    const Case cases[] = {
        {"me@example.org", "pw", 2},
        {"me@example.org", "wrong", -1},
        {"", "pw", -1},
        {"me@example.org", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.password);
        // Declared before the agent and so destroyed after it, because the agent keeps a bare
        // pointer to its delegate.
        RecordingDelegate delegate;
        zorb::GoogleAgent agent(BaseURL());
        agent.setDelegate(&delegate);
        agent.getContacts(c.account, c.password);
        ASSERT_TRUE(WaitFor(delegate));
        if (c.contacts < 0) {
            EXPECT_EQ(delegate.errors, 1);
        } else {
            ASSERT_TRUE(delegate.contacts);
            ASSERT_EQ(delegate.contacts->size(), size_t(c.contacts));
            // Contacts keep the order of the pages, so the entry of page two comes last.
            EXPECT_EQ((*delegate.contacts)[1].title, "second");
        }
    }
}

TEST_F(GoogleAgentFetch, ANextLinkToAnotherPortOrBackToAFetchedPageEndsTheFetchWithTheEntriesSoFar)
{
    const std::string otherPort = "http://127.0.0.1:" + std::to_string(m_Other.GetPort()) + "/default/thin?page=3";
    // The first link fails the origin test by its port alone. The second has the right origin but
    // was already fetched, so the set of visited addresses stops it. Both ways must still deliver
    // the two contacts as a success.
    for (const std::string& next : {otherPort, BaseURL() + "/default/thin?page=2"}) {
        SCOPED_TRACE(next);
        m_SecondNext = next;
        RecordingDelegate delegate;
        zorb::GoogleAgent agent(BaseURL());
        agent.setDelegate(&delegate);
        agent.getContacts("me@example.org", "pw");
        ASSERT_TRUE(WaitFor(delegate));
        ASSERT_TRUE(delegate.contacts);
        EXPECT_EQ(delegate.contacts->size(), 2u);
        // The counter is not reset between rounds, so zero here covers the rounds before as well.
        EXPECT_EQ(m_OtherRequests.load(), 0) << "the credentials went to another port";
    }
}

// Fetches once with success and once with a refused password, so that both the contact lines and
// the error line are in the captured text.
TEST_F(GoogleAgentFetch, TheLogShowsContactsByPresenceOnlyAndNeverTheCredentials)
{
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    for (const char* password : {"pw", "sekrit-wrong"}) {
        RecordingDelegate delegate;
        zorb::GoogleAgent agent(BaseURL());
        agent.setDelegate(&delegate);
        agent.getContacts("me@example.org", password);
        ASSERT_TRUE(WaitFor(delegate));
    }
    zorb::SetDebugOutputEnabled(false);

    // One line per contact: the first with a title and an e-mail, the
    // second with a title alone.
    EXPECT_NE(console.m_Text.find("Title: '(set)' :: Email: '(set)'"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("Title: '(set)' :: Email: ''"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("Error for fetching contacts"), std::string::npos) << console.m_Text;
    // The first three come from the feed, the others from the credentials; "sekrit" is a part of
    // the wrong password and would also reveal a shortened form of it.
    for (const char* secret : {"first", "second", "ann@mail.example", "me@example.org", "sekrit"})
        EXPECT_EQ(console.m_Text.find(secret), std::string::npos) << secret << " in " << console.m_Text;
}

TEST_F(GoogleAgentFetch, AnAgentGoneBeforeTheAnswerReportsToNobody)
{
    // Lives outside the inner block, so it is still there to record a report that should not come.
    RecordingDelegate delegate;
    m_Hold = true;
    {
        zorb::GoogleAgent agent(BaseURL());
        agent.setDelegate(&delegate);
        agent.getContacts("me@example.org", "pw");
        // Waits until the request has reached the service, so the agent is destroyed in the middle
        // of a fetch and not before it began.
        while (m_Requests.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Hold = false;
    // A second fetch's answer comes after the first one's: once it is in,
    // the first has been handed to the main thread too.
    RecordingDelegate later;
    zorb::GoogleAgent agent(BaseURL());
    agent.setDelegate(&later);
    agent.getContacts("me@example.org", "pw");
    ASSERT_TRUE(WaitFor(later));
    // Two fetches of two pages each make four requests. The wait is bounded at about a second, and
    // the last pump then runs what has been queued.
    for (int i = 0; i < 1000 && m_Requests.load() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qf::MainThreadQueue::Get().Pump();
    EXPECT_FALSE(delegate.Answered());
}

TEST(GoogleAgent, AnAddressThatMayNotCarryTheCredentialsFailsAtOnce)
{
    // One base is empty, one uses plain http to a host that is not loopback, and one has a scheme
    // that is neither http nor https.
    for (const char* base : {"", "http://contacts.example.org", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(base);
        RecordingDelegate delegate;
        // Braces are needed: with parentheses the line would declare a function taking a parameter
        // named base.
        zorb::GoogleAgent agent{std::string(base)};
        agent.setDelegate(&delegate);
        agent.getContacts("me@example.org", "pw");
        // Checked with no pumping, so the error must have been reported before getContacts
        // returned.
        EXPECT_EQ(delegate.errors, 1);
    }
}

} // namespace
