/*
 * Checks CoreNetwork end to end against an HTTP server on the loopback address, with scripted
 * answers that complete, drop halfway, stall or stream past the size bound. A test scripts an
 * answer for a path, starts a connection, pumps the transfers on its own thread until a condition
 * holds, then reads the queued entry and the request the server saw. The response queue, the held
 * download bytes, the user info and the server addresses are global, so the fixture resets them
 * before each of its tests. Two tests need no server: they check the version query and the masking
 * of secrets as plain text functions.
 */
#include "zorb/wire/CoreNetwork.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"

#include "ConsoleText.h"
#include "LoopbackHttpServer.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zorb::CoreNetwork;
using zorb::Value;
using zt::LoopbackHttpServer;

// Ends in its own line break, so Binary can append further header lines directly; each of those
// has to bring its own break too.
constexpr const char* kOctetStream = "Content-Type: application/octet-stream\r\n";

// A binary answer of the pack server.
LoopbackHttpServer::Response Binary(int status, std::string body,
                                    LoopbackHttpServer::Behaviour behaviour = LoopbackHttpServer::Behaviour::Complete,
                                    const std::string& moreHeaders = {})
{
    LoopbackHttpServer::Response response;
    response.m_Status = status;
    response.m_Body = std::move(body);
    response.m_Behaviour = behaviour;
    response.m_Headers = kOctetStream + moreHeaders;
    return response;
}

// Half of `body` arrives, then the connection drops.
LoopbackHttpServer::Response Dropped(std::string body)
{
    return Binary(200, std::move(body), LoopbackHttpServer::Behaviour::DropMidBody);
}

// The i / 256 term shifts the pattern by one in every block of 256 bytes; i * 7 alone would repeat
// there, since 7 * 256 is a multiple of 256. Byte 0 is 0 and byte 256 is 1, so a resumed part
// joined at the wrong offset shows up in a comparison.
std::string Pack(size_t size)
{
    std::string pack(size, '\0');
    for (size_t i = 0; i < size; ++i)
        pack[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return pack;
}

// The harness is declared before the server, so it is built first and destroyed last. Connections
// are locals of the test bodies and therefore end, stopping what they still run, before either of
// the two.
class SdkConnection : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    LoopbackHttpServer server;

    void SetUp() override
    {
        // Fatal on purpose: without a listening server the later waits could only run out.
        ASSERT_TRUE(server.IsRunning());
        zorb::ResetServerAddresses("dev");
        // Entries or held bytes left by an earlier test would be taken for this test's answer, or
        // would move the start of its range.
        zorb::CoreController::Get().responseQ.clear();
        CoreNetwork::dCachedData().clear();
        // These two values appear in the versioned path that the ordinary-answer test scripts, so
        // both places change together.
        zorb::mtxUserInfo().m_AppVersion = "1.0";
        zorb::mtxUserInfo().m_LangCode = "en";
    }
    // A test may have pointed a service at this server's address, which means nothing once the
    // server is gone.
    void TearDown() override { zorb::ResetServerAddresses("dev"); }

    std::string Url(const std::string& path) const { return server.GetBaseURL() + path; }

    // Drives the transfers until `done` holds; false when it never did.
    static bool RunUntil(const std::function<bool()>& done)
    {
        // At most 4000 passes of up to 20 ms, about 80 seconds and so twice
        // kRequestTimeoutSeconds: a request that times out still gets to report it. The condition
        // is tested before each pass, so one that already holds pumps nothing.
        for (int pass = 0; pass < 4000 && !done(); ++pass)
            CoreNetwork::PumpTransfers(20);
        return done();
    }
    // An error entry ends the wait as well, so callers still have to look at what the entry says.
    static bool RunUntilAnswered()
    {
        return RunUntil([] { return !zorb::CoreController::Get().responseQ.empty(); });
    }
    // Needs a queued entry, so call it after RunUntilAnswered succeeded. The reference points into
    // the queue and must not be used after the queue is cleared.
    static const Value& Entry() { return zorb::CoreController::Get().responseQ.front(); }
    // For binary answers only: it expects a "response" key holding data. An error entry has no
    // such key, and text answers are read with TextOf instead.
    static std::string ResponseBytes()
    {
        const Value::Bytes& bytes = Entry().Find("response")->AsData();
        return std::string(bytes.begin(), bytes.end());
    }

    // A connection set up as a store-item download of 5000 bytes: the end index is inclusive,
    // hence 4999. It resumes from the shared bytes unless a test turns usesSharedResumeBytes off.
    static std::unique_ptr<CoreNetwork> Download(int requestId)
    {
        auto connection = std::make_unique<CoreNetwork>();
        connection->networkState = zorb::kDownloadItemState;
        connection->requestId = requestId;
        connection->itemSellId = 55;
        connection->endingByteIdx = 4999;
        return connection;
    }
};

TEST(SdkConnectionVersion, TheSdksOwnServersGetTheVersionAndLanguage)
{
    zt::ZorbCoreHarness core;
    zorb::ResetServerAddresses("dev");
    ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::Product, "https://product.example.com"));
    zorb::mtxUserInfo().m_AppVersion = "V";
    zorb::mtxUserInfo().m_LangCode = "L";
    // The pair goes directly behind the question mark, ahead of the parameters already there, and
    // a fragment stays last. A bare "?" gets an ampersand on both sides of the pair, and a host
    // that is no server of the SDK keeps its URL as it was.
    const struct {
        const char* url;
        const char* versioned;
    } rows[] = {
        {"https://product.example.com/path", "https://product.example.com/path?appVer=V&appLang=L"},
        {"https://product.example.com/p?x=1", "https://product.example.com/p?appVer=V&appLang=L&x=1"},
        {"https://product.example.com/p#frag", "https://product.example.com/p?appVer=V&appLang=L#frag"},
        {"https://product.example.com/p?", "https://product.example.com/p?&appVer=V&appLang=L&"},
        {"https://product.example.com/p?x=1#f", "https://product.example.com/p?appVer=V&appLang=L&x=1#f"},
        {"https://elsewhere.example.com/p?x=1", "https://elsewhere.example.com/p?x=1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CoreNetwork::addAppVersionToURL(row.url), row.versioned) << row.url;
    zorb::ResetServerAddresses("dev");
}

TEST_F(SdkConnection, AnOrdinaryAnswerIsTrimmedTextInAnEntryOfTheRequest)
{
    // Makes the test server one of the SDK's own, so the version step applies. The scripted path
    // carries the query, and an answer to it shows that the parameters were really sent.
    ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::User, server.GetBaseURL()));
    server.SetResponse("/user/info?appVer=1.0&appLang=en", 200, " \r\n{\"resultCode\":0}\n\t");
    CoreNetwork connection;
    connection.networkState = 3;
    connection.requestId = 17;
    connection.itemIdentifier = "item";
    Value headers = Value::MakeDictionary();
    headers.SetText("VNM-USER-ID", "900");
    ASSERT_TRUE(connection.NetworkingURLRequest(Url("/user/info"), headers, "GET"));
    // Both are set by the start itself, before any transfer has been pumped.
    EXPECT_FALSE(zorb::CoreController::Get().bReceivedResponse);
    EXPECT_EQ(zorb::CoreController::Get().iRunningRequestId, 17);
    ASSERT_TRUE(RunUntilAnswered());

    // White space is cut at both ends. The numbers of the connection arrive in the entry as
    // decimal text, including the ones left at 0.
    EXPECT_EQ(Entry().TextOf("response"), "{\"resultCode\":0}");
    EXPECT_EQ(Entry().TextOf("state"), "3");
    EXPECT_EQ(Entry().TextOf("requestId"), "17");
    EXPECT_EQ(Entry().TextOf("moduleId"), "0");
    EXPECT_EQ(Entry().TextOf("itemSellId"), "0");
    EXPECT_EQ(Entry().TextOf("itemIdentifier"), "item");
    EXPECT_FALSE(Entry().Find("error"));
    EXPECT_NE(server.GetLastRequestHeaders().find("VNM-USER-ID: 900"), std::string::npos);
    EXPECT_FALSE(connection.IsRunning());
}

TEST_F(SdkConnection, APostCarriesItsBodyAndAnEmptyPostAnEmptyOne)
{
    server.SetResponse("/post", 200, "{}");
    // The empty body matters because the request must still announce a length of 0; the other one
    // announces 7.
    for (const std::string body : {"{\"a\":1}", ""}) {
        zorb::CoreController::Get().responseQ.clear();
        CoreNetwork connection;
        Value headers = Value::MakeDictionary();
        headers.SetText("Content-Type", "application/json");
        ASSERT_TRUE(connection.NetworkingURLPostRequest(Url("/post"), Value::Bytes(body.begin(), body.end()), headers));
        ASSERT_TRUE(RunUntilAnswered());
        const std::string sent = server.GetLastRequestHeaders();
        // The space after the path shows that no version query was added: this address is not
        // registered as a server of the SDK here.
        EXPECT_NE(sent.find("POST /post "), std::string::npos) << sent;
        EXPECT_NE(sent.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << sent;
    }
}

TEST_F(SdkConnection, FailuresGiveAnErrorEntry)
{
    // The bytes FF and FE cannot occur in UTF-8, so this body cannot be read as text.
    server.SetResponse("/bad-utf8", 200, "\xff\xfe not text");
    const struct {
        const char* path;
        int state;
        bool error;
    } rows[] = {
        {"/missing", 3, true},
        {"/bad-utf8", 8, false},
    };
    for (const auto& row : rows) {
        zorb::CoreController::Get().responseQ.clear();
        // Cleared for each row, so that a set flag can only come from the request of that row.
        zorb::SetPreviousGetUIDFailed(false);
        CoreNetwork connection;
        connection.networkState = row.state;
        // The empty method stands for GET.
        ASSERT_TRUE(connection.NetworkingURLRequest(Url(row.path), Value(), ""));
        ASSERT_TRUE(RunUntilAnswered());
        EXPECT_EQ(Entry().Find("error") != nullptr, row.error) << row.path;
        if (row.error) {
            EXPECT_EQ(connection.statusCode, 404);
            EXPECT_FALSE(Entry().Find("response"));
            EXPECT_TRUE(zorb::GetPreviousGetUIDFailed()) << "a failed user-id request marks the previous one failed";
        } else {
            EXPECT_EQ(Entry().TextOf("response"), "") << "an answer that is not text reads empty";
        }
    }
}

TEST_F(SdkConnection, OnlyHttpsOrLoopbackHttpIsSent)
{
    CoreNetwork connection;
    // In turn: plain http to another host, a scheme that is not http, a host name that merely
    // begins with the loopback digits behind a user part, and text without a scheme. Each is
    // refused at the start, so no entry may follow.
    for (const char* url : {"http://example.com/x", "ftp://127.0.0.1/x", "http://user@127.0.0.1.example.com/x", "x"})
        EXPECT_FALSE(connection.NetworkingURLRequest(url, Value(), "GET")) << url;
    EXPECT_TRUE(zorb::CoreController::Get().responseQ.empty());
}

TEST_F(SdkConnection, AnInterruptedDownloadResumesWithARangeAndDeliversTheWholePack)
{
    const std::string pack = Pack(5000);
    // Of these 2000 bytes half arrive, which leaves 1000 held and makes offset 1000 the next one
    // needed.
    server.SetResponse("/pack.zip", Dropped(pack.substr(0, 2000)));

    std::unique_ptr<CoreNetwork> download = Download(21);
    Value headers = Value::MakeDictionary();
    headers.SetText("X-Only-First", "1");
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/pack.zip"), headers, "GET"));
    // The attempt count rises when the broken transfer is taken up again, and the interruption
    // itself queues nothing.
    ASSERT_TRUE(RunUntil([&] { return download->noofAttempts == 1; }));
    EXPECT_EQ(CoreNetwork::dCachedData().size(), 1000u);
    EXPECT_TRUE(zorb::CoreController::Get().responseQ.empty());

    // The remaining 4000 bytes, offsets 1000 to 4999. The Content-Range start equals the held
    // size, which is what allows them to be appended.
    server.SetResponse("/pack.zip", Binary(206, pack.substr(1000), LoopbackHttpServer::Behaviour::Complete, "Content-Range: bytes 1000-4999/5000\r\n"));
    ASSERT_TRUE(RunUntilAnswered());

    const std::string sent = server.GetLastRequestHeaders();
    EXPECT_NE(sent.find("Range: bytes=1000-4999"), std::string::npos) << sent;
    // The caller's headers go with the first request only; the resume is sent without them.
    EXPECT_EQ(sent.find("X-Only-First"), std::string::npos) << sent;
    EXPECT_EQ(Entry().TextOf("download"), "1");
    EXPECT_EQ(ResponseBytes(), pack);
    // Delivery empties the shared bytes and resets the attempts, so the next download starts from
    // its first byte.
    EXPECT_TRUE(CoreNetwork::dCachedData().empty());
    EXPECT_EQ(download->noofAttempts, 0);
}

TEST_F(SdkConnection, TheSixthFailureOfADownloadIsFinal)
{
    // The same broken answer serves every attempt, so no resume can complete.
    server.SetResponse("/pack.zip", Dropped(Pack(2000)));

    std::unique_ptr<CoreNetwork> download = Download(22);
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/pack.zip"), Value(), "GET"));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(Entry().TextOf("error"), "1");
    // The first request and five resumes make six.
    EXPECT_EQ(server.GetRequestCount("/pack.zip"), 1 + zorb::kMaxDownloadResumes);
}

// A resume is answered as the server pleases: a whole body (the range
// ignored) replaces the held bytes instead of following them, and an error
// answer's body never joins them.
TEST_F(SdkConnection, OnlyARangeThatContinuesTheHeldBytesIsAppended)
{
    const std::string pack = Pack(5000);
    const struct {
        int status;
        bool delivered;
    } rows[] = {{200, true}, {503, false}};
    // Appending the whole body to the 1000 held bytes would give 6000 instead of 5000, and adding
    // the error page would give 1700 instead of 1000.
    for (const auto& row : rows) {
        zorb::CoreController::Get().responseQ.clear();
        CoreNetwork::dCachedData().clear();
        server.SetResponse("/pack.zip", Dropped(pack.substr(0, 2000)));
        std::unique_ptr<CoreNetwork> download = Download(23);
        ASSERT_TRUE(download->NetworkingURLRequest(Url("/pack.zip"), Value(), "GET"));
        ASSERT_TRUE(RunUntil([&] { return download->noofAttempts == 1; }));

        LoopbackHttpServer::Response answer;
        answer.m_Status = row.status;
        answer.m_Body = row.delivered ? pack : std::string(700, 'e');
        answer.m_Headers = kOctetStream;
        server.SetResponse("/pack.zip", answer);
        ASSERT_TRUE(RunUntilAnswered());
        if (row.delivered) {
            EXPECT_EQ(ResponseBytes().size(), pack.size());
            EXPECT_EQ(ResponseBytes(), pack);
        } else {
            EXPECT_EQ(Entry().TextOf("error"), "1");
            EXPECT_EQ(CoreNetwork::dCachedData().size(), 1000u) << "the error page is not pack bytes";
        }
    }
}

TEST_F(SdkConnection, ADownloadOfUnknownSizeResumesOpenEndedFromItsOwnBytes)
{
    const std::string pack = Pack(3000);
    // Stands for another download's held bytes. The connection below must neither use nor change
    // them.
    CoreNetwork::dCachedData().assign(10, 'x');
    server.SetResponse("/asset.bin", Dropped(pack.substr(0, 2000)));
    std::unique_ptr<CoreNetwork> download = Download(24);
    // With no known last byte the range has to stay open; the check for a line break right behind
    // "1000-" proves that no end was sent.
    download->endingByteIdx = 0;
    download->usesSharedResumeBytes = false;
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/asset.bin"), Value(), "GET"));
    ASSERT_TRUE(RunUntil([&] { return download->noofAttempts == 1; }));
    server.SetResponse("/asset.bin", Binary(206, pack.substr(1000), LoopbackHttpServer::Behaviour::Complete, "Content-Range: bytes 1000-2999/3000\r\n"));
    ASSERT_TRUE(RunUntilAnswered());
    const std::string sent = server.GetLastRequestHeaders();
    EXPECT_NE(sent.find("Range: bytes=1000-\r\n"), std::string::npos) << sent;
    EXPECT_EQ(ResponseBytes(), pack);
    EXPECT_EQ(CoreNetwork::dCachedData().size(), 10u) << "a store item's held bytes stay its own";
}

// The content type decides, not the state of the connection: a download answered with JSON gives a
// trimmed text entry without the "download" mark, so a server's result code can be read.
TEST_F(SdkConnection, AJsonAnswerToADownloadIsText)
{
    LoopbackHttpServer::Response json;
    json.m_Body = "{\"resultCode\":-5}\n";
    json.m_Headers = "Content-Type: application/json; charset=utf-8\r\n";
    server.SetResponse("/pack.zip", json);
    std::unique_ptr<CoreNetwork> download = Download(25);
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/pack.zip"), Value(), "GET"));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_FALSE(Entry().Find("download"));
    EXPECT_EQ(Entry().TextOf("response"), "{\"resultCode\":-5}");
}

TEST_F(SdkConnection, AnAnswerPastTheBoundFailsItsRequest)
{
    LoopbackHttpServer::Response endless;
    endless.m_Behaviour = LoopbackHttpServer::Behaviour::StreamUntilClose;
    // 4096 bytes past the bound of 67108864, enough to cross it.
    endless.m_StreamBytes = zorb::kMaxAnswerBytes + 4096;
    endless.m_Headers = kOctetStream;
    server.SetResponse("/endless", endless);
    std::unique_ptr<CoreNetwork> download = Download(26);
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/endless"), Value(), "GET"));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(Entry().TextOf("error"), "1");
    // Five resumes would still be allowed, but a body that is too large ends the request at once.
    EXPECT_EQ(server.GetRequestCount("/endless"), 1) << "never resumed";
}

TEST_F(SdkConnection, ACancelledDownloadKeepsItsBytesAndQueuesNothing)
{
    LoopbackHttpServer::Response stalled;
    stalled.m_Body = Pack(4000);
    stalled.m_Behaviour = LoopbackHttpServer::Behaviour::Stall;
    stalled.m_Headers = kOctetStream;
    server.SetResponse("/pack.zip", stalled);
    std::unique_ptr<CoreNetwork> download = Download(27);
    ASSERT_TRUE(download->NetworkingURLRequest(Url("/pack.zip"), Value(), "GET"));
    // The stalled server delivers half of its 4000 bytes and then nothing, so the transfer is
    // still running when it is cancelled.
    ASSERT_TRUE(RunUntil([&] { return download->goReceivedData.size() == 2000; }));
    download->CancelRequest();
    EXPECT_FALSE(download->IsRunning());
    // The received bytes move to the shared store, from which a later download can go on, while
    // the running count returns to 0.
    EXPECT_EQ(CoreNetwork::dCachedData().size(), 2000u);
    EXPECT_EQ(CoreNetwork::downloadedBytesSize(), 0);
    EXPECT_TRUE(zorb::CoreController::Get().responseQ.empty());
}

// The three secrets travel in three places, the query, a header and the JSON body, since each is
// logged by its own route. The harmless user id must stay readable.
TEST_F(SdkConnection, TheDebugLinesOfASentRequestHideItsSecrets)
{
    server.SetResponse("/rux/users/5/stats?game=g&authToken=TOKEN-1", 200, "{}");
    CoreNetwork connection;
    Value headers = Value::MakeDictionary();
    headers.SetText("rux_session_key", "SESSION-2");
    headers.SetText("rux_uid", "5");
    const std::string body = "{\"receipt\":\"RECEIPT-3\",\"n\":1}";
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    const bool started = connection.NetworkingURLPostRequest(Url("/rux/users/5/stats?game=g&authToken=TOKEN-1"),
                                                             Value::Bytes(body.begin(), body.end()), headers);
    // Switched off before the first assertion, because a failing one leaves the test at once and
    // would keep the output on for those that follow.
    zorb::SetDebugOutputEnabled(false);
    ASSERT_TRUE(started);
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_NE(console.m_Text.find("Sending Request: Begin"), std::string::npos) << console.m_Text;
    for (const char* secret : {"TOKEN-1", "SESSION-2", "RECEIPT-3"})
        EXPECT_EQ(console.m_Text.find(secret), std::string::npos) << secret << " in " << console.m_Text;
    EXPECT_NE(console.m_Text.find("KEY: rux_uid :: VALUE: 5"), std::string::npos) << console.m_Text;
    EXPECT_NE(server.GetLastRequestHeaders().find("rux_session_key: SESSION-2"), std::string::npos)
        << "only the log hides it";
}

TEST(SdkConnectionLog, SecretsAreMaskedInDebugLines)
{
    // A masked value ends at the next ampersand, quote or closing tag, and what follows stays as
    // it was. A key is also found at the very start of the text, without a question mark before
    // it.
    const struct {
        const char* text;
        const char* masked;
    } rows[] = {
        {"https://h/p?uid=1&authToken=abc&x=2", "https://h/p?uid=1&authToken=***&x=2"},
        {"https://h/p?password=pw", "https://h/p?password=***"},
        {"{\"receipt\":\"R\",\"transactionId\":\"T\",\"n\":1}", "{\"receipt\":\"***\",\"transactionId\":\"***\",\"n\":1}"},
        {"{\"sessionKey\":\"S\",\"encryptedToken\":\"E\"}", "{\"sessionKey\":\"***\",\"encryptedToken\":\"***\"}"},
        {"rux_session_key=K&plain=1", "rux_session_key=***&plain=1"},
        {"a=1&b=2", "a=1&b=2"},
        {"?rux_session_key=K&plain=1", "?rux_session_key=***&plain=1"},
        {"<Token><sessionKey>S</sessionKey><expirationDate>0:1:30:00</expirationDate></Token>",
         "<Token><sessionKey>***</sessionKey><expirationDate>0:1:30:00</expirationDate></Token>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zorb::MaskRequestSecrets(row.text), row.masked) << row.text;
    EXPECT_TRUE(zorb::IsSecretHeader("rux_session_key"));
    // The spelling differs from "authToken" in case, which must not matter for header names.
    EXPECT_TRUE(zorb::IsSecretHeader("AuthToken"));
    EXPECT_FALSE(zorb::IsSecretHeader("VN-SELL-ID"));
}

} // namespace
