// Bulk requests to the cloud save service: the message they post, the
// answer read into each sub-request, and a failed bulk request, through the
// HTTP session's worker against a loopback server.
#include "network/nimbox/BulkRequest.h"

#include "LoopbackHttpServer.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::Ref;
using qf::app::nimbox::BulkRequest;
using qf::app::nimbox::NB_BinaryBlob_Class;
using qf::app::nimbox::SubRequest;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;

// A sub-request of the test: its name and one argument; its answer is one
// packed string.
class EchoSubRequest : public SubRequest<EchoSubRequest> {
public:
    explicit EchoSubRequest(std::string argument) : m_Argument(std::move(argument)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override
    {
        blob.PackString("Echo");
        blob.PackString(m_Argument);
    }
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override
    {
        // A failed read still replaces the text, with an empty string, so "none" afterwards means
        // that no answer was handed over at all.
        m_Answer = blob.UnpackString();
        return !blob.IsOverrun();
    }
    std::string m_Argument;
    std::string m_Answer = "none";
};

// The length is given explicitly because packed and boxed bytes may contain zeros, at which a
// plain C string would end.
std::string TextOf(const NB_BinaryBlob_Class& blob)
{
    return std::string(reinterpret_cast<const char*>(blob.GetData()), blob.GetSize());
}

// An answer as the service sends it: the bulk status, then per sub-request
// its result and, for result 0, its answer's length and bytes; boxed
// compressed, then scrambled.
std::string NimboxAnswer(int32_t status, const std::vector<std::pair<int32_t, std::string>>& results)
{
    NB_BinaryBlob_Class payload;
    payload.PackInt32(status);
    for (const auto& [result, answer] : results) {
        payload.PackInt32(result);
        // For any other result the given text is dropped, so {4, ""} adds four bytes in all, while
        // {0, "a"} adds 4 for the result, 4 for the length and 5 for the packed string.
        if (result == 0) {
            NB_BinaryBlob_Class part;
            part.PackString(answer);
            payload.PackInt32(int32_t(part.GetSize()));
            payload.PackData(part.GetData(), part.GetSize());
        }
    }
    // EXPECT rather than ASSERT, as GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    EXPECT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxScrambled));
    return TextOf(payload);
}

// A bulk request with count echo sub-requests, whose callbacks write their names into m_Calls in
// the order they run. The callbacks hold the probe's address, so a probe must stay where it was
// built, and outlive them.
struct BulkProbe {
    Ref<BulkRequest> m_Bulk {new BulkRequest()};
    std::vector<Ref<EchoSubRequest>> m_Subs;
    std::vector<std::string> m_Calls;

    explicit BulkProbe(int count)
    {
        for (int i = 0; i < count; ++i) {
            Ref<EchoSubRequest> sub(new EchoSubRequest("arg" + std::to_string(i)));
            // The index is captured by value; a reference would dangle once the loop has ended.
            sub->SetCallback([this, i](EchoSubRequest*) { m_Calls.push_back("sub" + std::to_string(i)); });
            m_Subs.push_back(sub);
            m_Bulk->AddSubRequest(sub);
        }
        m_Bulk->SetCallback([this](BulkRequest*) { m_Calls.push_back("bulk"); });
    }
};

// Sends the bulk request and returns once its callbacks have run, so a test can check m_Calls
// right away.
void RunBulk(RuckusSession& session, BulkRequest& bulk)
{
    session.SubmitRequest(Ref<BulkRequest>(&bulk));
    while (!bulk.IsDone())
        bulk.GetMonitor().WaitForChange(bulk.GetMonitor().Get(), 100);
    // Done does not yet mean that the callbacks ran: they wait for the run loop, whose part this
    // call takes on the test's thread.
    session.FlushEvents();
}

TEST(BulkRequest, PostsTheCountAndEachSubRequestBoxedTwiceWithThirtySeconds)
{
    BulkProbe probe(2);
    // Nothing is sent to this address; CreateRequest only fills in the builder.
    qf::ruckus::RequestBuilder builder(nullptr, nullptr, "http://127.0.0.1:1/nimbox");
    probe.m_Bulk->CreateRequest(builder);
    EXPECT_EQ(builder.GetURL(), "http://127.0.0.1:1/nimbox/QTL_Sync.php");
    EXPECT_EQ(builder.GetMethod(), qf::ruckus::RequestBuilder::Method::Post);
    EXPECT_EQ(builder.GetTimeout(), 30);
    EXPECT_TRUE(builder.GetHeaderLines().empty());
    NB_BinaryBlob_Class body(builder.m_Body.data(), unsigned(builder.m_Body.size()));
    // The first unboxing takes off the scrambled box, the second the compressed one. The
    // scrambling seed is random, so the posted bytes differ from run to run and only the unboxed
    // payload can be compared.
    ASSERT_TRUE(body.UnboxData());
    ASSERT_TRUE(body.UnboxData());
    NB_BinaryBlob_Class expected;
    expected.PackInt32(2);
    // Each part is two packed strings of 4 + 4 bytes, 16 in all, so the payload is 4 + 2 * (4 +
    // 16) = 44 bytes long.
    for (const char* argument : {"arg0", "arg1"}) {
        NB_BinaryBlob_Class part;
        part.PackString("Echo");
        part.PackString(argument);
        expected.PackInt32(int32_t(part.GetSize()));
        expected.PackData(part.GetData(), part.GetSize());
    }
    EXPECT_EQ(TextOf(body), TextOf(expected));
}

TEST(BulkRequest, AnswersGoToTheSubRequestsWhoseResultIsZero)
{
    zt::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    // The middle sub-request gets a result with no length or bytes behind it, so the third is only
    // read correctly if the reader skips nothing after the 4.
    server.SetResponse("/nimbox/QTL_Sync.php", 200, NimboxAnswer(0, {{0, "first"}, {4, ""}, {0, "third"}}));
    RuckusSession session(RuckusSettings {});
    session.SetNimboxBaseURL(server.GetBaseURL() + "/nimbox");
    BulkProbe probe(3);
    RunBulk(session, *probe.m_Bulk);
    EXPECT_EQ(probe.m_Bulk->GetRequestResult(), BulkRequest::ResultSuccess);
    EXPECT_EQ(probe.m_Subs[0]->GetRequestResult(), 0);
    EXPECT_EQ(probe.m_Subs[1]->GetRequestResult(), 4);
    EXPECT_EQ(probe.m_Subs[2]->GetRequestResult(), 0);
    EXPECT_EQ(probe.m_Subs[0]->m_Answer, "first");
    // Still the starting value: a sub-request with a result other than 0 is never asked to read an
    // answer.
    EXPECT_EQ(probe.m_Subs[1]->m_Answer, "none");
    EXPECT_EQ(probe.m_Subs[2]->m_Answer, "third");
    // A sub-request's own failure does not silence it. The second callback runs as well, and the
    // bulk request's comes last.
    EXPECT_EQ(probe.m_Calls, (std::vector<std::string> {"sub0", "sub1", "sub2", "bulk"}));
    // No "rux_" header goes to the cloud save service.
    EXPECT_EQ(server.GetLastRequestHeaders().find("rux_"), std::string::npos);
}

TEST(BulkRequest, ASubAnswerThatDoesNotReadFailsItsOwnSubRequestOnly)
{
    // The second sub-request's answer is one byte long: too short for the
    // packed string it should hold.
    NB_BinaryBlob_Class payload;
    payload.PackInt32(0);
    for (int i = 0; i < 3; ++i) {
        payload.PackInt32(0);
        NB_BinaryBlob_Class part;
        // The string's length alone takes four bytes, so reading this part overruns. Its declared
        // length of 1 is true, though, so the bulk answer as a whole still holds.
        if (i == 1)
            part.PackData("x", 1);
        else
            part.PackString("ok" + std::to_string(i));
        payload.PackInt32(int32_t(part.GetSize()));
        payload.PackData(part.GetData(), part.GetSize());
    }
    ASSERT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    ASSERT_TRUE(payload.BoxData(NB_BinaryBlob_Class::BoxScrambled));
    zt::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetResponse("/QTL_Sync.php", 200, TextOf(payload));
    RuckusSession session(RuckusSettings {});
    session.SetNimboxBaseURL(server.GetBaseURL());
    BulkProbe probe(3);
    RunBulk(session, *probe.m_Bulk);
    EXPECT_EQ(probe.m_Bulk->GetRequestResult(), BulkRequest::ResultSuccess);
    EXPECT_EQ(probe.m_Subs[0]->GetRequestResult(), 0);
    EXPECT_EQ(probe.m_Subs[1]->GetRequestResult(), qf::app::nimbox::RequestResult_Failure);
    EXPECT_EQ(probe.m_Subs[2]->GetRequestResult(), 0);
    // The third answer is found by the declared lengths, not by where the second sub-request
    // stopped reading.
    EXPECT_EQ(probe.m_Subs[2]->m_Answer, "ok2");
    EXPECT_EQ(probe.m_Calls, (std::vector<std::string> {"sub0", "sub1", "sub2", "bulk"}));
}

TEST(BulkRequest, AFailedBulkGivesEverySubRequestMinusTwoAndRunsOnlyItsOwnCallback)
{
    std::string wrongSum = NimboxAnswer(0, {{0, "a"}, {0, "b"}});
    // Byte 0 is the lowest byte of the outer box's checksum; flipping one bit there leaves the
    // content whole but makes the stored sum differ from the computed one.
    wrongSum[0] = char(wrongSum[0] ^ 1);
    std::string cut = NimboxAnswer(0, {{0, "a"}, {0, "b"}});
    // An answer that claims more bytes for its last sub-request than there are.
    NB_BinaryBlob_Class lying;
    // Status 0, result 4 for the first sub-request, then result 0 with a length of 1000 for the
    // second, while only the 5 bytes of the packed "a" are left. The first sub-request must not
    // keep its 4, since the whole answer is refused.
    lying.PackInt32(0);
    lying.PackInt32(4);
    lying.PackInt32(0);
    lying.PackInt32(1000);
    lying.PackString("a");
    lying.BoxData(NB_BinaryBlob_Class::BoxCompressed);
    lying.BoxData(NB_BinaryBlob_Class::BoxScrambled);
    // Two good boxes around nothing: 9 bytes, then 18. Both unboxings succeed, and the refusal
    // comes from the check for empty content.
    NB_BinaryBlob_Class empty;
    empty.BoxData(NB_BinaryBlob_Class::BoxScrambled);
    empty.BoxData(NB_BinaryBlob_Class::BoxScrambled);
    // An HTTP status and body that must fail the bulk request; the name shows in the trace of a
    // failed expectation. The text that is not boxed has 7 bytes, fewer than the smallest box of
    // 9. With status 500 the body itself is well formed, so the status alone has to cause the
    // failure.
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"wrong outer checksum", 200, wrongSum},
        {"bulk status 1", 200, NimboxAnswer(1, {{0, "a"}, {0, "b"}})},
        {"the second result missing", 200, NimboxAnswer(0, {{0, "a"}})},
        {"a length beyond the bytes left", 200, TextOf(lying)},
        {"empty inner content", 200, TextOf(empty)},
        {"status 500", 500, NimboxAnswer(0, {{0, "a"}, {0, "b"}})},
        {"not boxed at all", 200, "<html/>"},
    };
    zt::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    RuckusSession session(RuckusSettings {});
    session.SetNimboxBaseURL(server.GetBaseURL());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetResponse("/QTL_Sync.php", c.status, c.body);
        // Made anew for each case, so that results and calls of the case before cannot satisfy the
        // checks.
        BulkProbe probe(2);
        RunBulk(session, *probe.m_Bulk);
        EXPECT_EQ(probe.m_Bulk->GetRequestResult(), BulkRequest::ResultFailed);
        for (const Ref<qf::app::nimbox::SubRequestBase>& sub : probe.m_Bulk->GetSubRequests())
            EXPECT_EQ(sub->GetRequestResult(), -2);
        EXPECT_EQ(probe.m_Subs[0]->m_Answer, "none");
        EXPECT_EQ(probe.m_Calls, (std::vector<std::string> {"bulk"}));
    }
}

} // namespace
