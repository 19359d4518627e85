// The dev services: the request parser's refusals, the router's answers, and
// the real program started as tests start it (free port, watching the test).
#include "DevServicesProcess.h"
#include "DevServicesRouter.h"
#include "HttpRequestParser.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/XMLNode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zt {
namespace {

// Sends `bytes` on a fresh connection and returns everything the server sends
// before it closes or stays quiet for `waitMs`.
std::string DevServicesExchange(uint16_t port, const std::string& bytes, int waitMs = 3000)
{
    // Close-on-exec keeps this socket out of programs that a test starts later. A server that
    // inherited a copy would hold the connection open after the test had closed its own end.
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string answer;
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // The server may refuse a request and hang up before all of it is sent, as with the
        // 70000-byte headers below. MSG_NOSIGNAL turns that into an error from send instead of a
        // SIGPIPE that would end the whole test program.
        send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (;;) {
            pollfd wait = {socket, POLLIN, 0};
            // The wait starts afresh for each piece, so `waitMs` limits the silence between pieces
            // and not the whole exchange. A timeout (0) and an error (-1) both end the reading,
            // and whatever has come so far is returned.
            if (poll(&wait, 1, waitMs) <= 0)
                break;
            ssize_t read = recv(socket, buffer, sizeof(buffer), 0);
            // 0 is an orderly close by the server and -1 an error such as a reset. Callers can't
            // tell the two apart: they see the text received until then, which may be empty.
            if (read <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(read));
        }
    }
    close(socket);
    return answer;
}

// "Connection: close" makes the server end the connection after its answer, so the exchange
// returns at once. On a connection kept open it would return only after 3000 ms of silence.
std::string DevServicesGet(uint16_t port, const std::string& target)
{
    return DevServicesExchange(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
}

// Everything after the first blank line, which is 4 bytes long. An answer without a complete
// header gives an empty string, the same as an answer whose body is empty.
std::string DevServicesBody(const std::string& answer)
{
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Taken from the system clock because it is compared with the server's epoch time; a steady clock
// has no fixed relation to the epoch.
int64_t DevServicesNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives -1 when the body has no time element, and 0 when the element does not start with a number,
// since atoll then converts nothing. Tests may therefore ask for a value above 0 to know that a
// usable time came, and a missing time also lies far outside a 2000 ms tolerance around now.
int64_t DevServicesTimeIn(const std::string& answer)
{
    std::string body = DevServicesBody(answer);
    size_t start = body.find("<epochMilliseconds>");
    if (start == std::string::npos)
        return -1;
    // 19 is the length of "<epochMilliseconds>", so the conversion starts at the first character
    // after the tag and stops at the "<" of the closing one.
    return std::atoll(body.c_str() + start + 19);
}

// Both requests arrive in a single Feed, yet only the first is visible until Next moves on. The
// second has to stay buffered inside the parser, and once it is consumed Next reports NeedMore
// because no byte is left over.
TEST(HttpRequestParser, ReadsPipelinedRequestsOneAtATime)
{
    HttpRequestParser parser;
    std::string bytes = "GET /a HTTP/1.1\r\nHost: x\r\n\r\nPOST /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz";
    ASSERT_EQ(parser.Feed(bytes.data(), bytes.size()), HttpParseResult::Complete);
    EXPECT_EQ(parser.GetRequest().m_Target, "/a");
    // Sent as "Host" and asked for as "host": the lookup ignores case.
    EXPECT_EQ(parser.GetRequest().GetHeader("host"), "x");
    ASSERT_EQ(parser.Next(), HttpParseResult::Complete);
    EXPECT_EQ(parser.GetRequest().m_Method, "POST");
    EXPECT_EQ(parser.GetRequest().m_Body, "xyz");
    EXPECT_EQ(parser.Next(), HttpParseResult::NeedMore);
}

TEST(HttpRequestParser, RefusesMalformedRequests)
{
    // The bytes are a std::string and not a C string because one case contains a zero byte, which
    // would cut a C string short. That case passes its length explicitly for the same reason.
    struct Case {
        const char* m_Name;
        std::string m_Bytes;
    };
    // The size cases lie just past their limits: 9000 bytes against 8192 for the request line,
    // 70000 against 65536 for the headers. The endless line has no line end at all, so the parser
    // has to give up on length alone and not ask for more. The oversized body is refused from its
    // Content-Length, before any byte of the body has come.
    const Case cases[] = {
        {"request line over 8 KiB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"},
        {"endless request line", std::string(9000, 'a')},
        {"headers over 64 KiB", "GET / HTTP/1.1\r\n" + std::string(70000, 'h') + "\r\n\r\n"},
        {"body on GET", "GET / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab"},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"binary garbage", std::string("\x01\xff\x00\x80 / HTTP/1.1\r\n\r\n", 20)},
        {"no version", "GET /\r\n\r\n"},
        {"relative target", "GET x HTTP/1.1\r\n\r\n"},
        {"header without colon", "GET / HTTP/1.1\r\nnocolon\r\n\r\n"},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"},
        {"body too large", "POST / HTTP/1.1\r\nContent-Length: 999999\r\n\r\n"},
    };
    for (const Case& row : cases) {
        // A new parser for each case, so that no bytes or state of a refused request can influence
        // the next one.
        HttpRequestParser parser;
        EXPECT_EQ(parser.Feed(row.m_Bytes.data(), row.m_Bytes.size()), HttpParseResult::Bad) << row.m_Name;
    }
}

// Unlike DevServicesExchange this sends nothing and leaves the connection open, which lets a test
// occupy a place in the server. The caller owns the returned descriptor and closes it.
int DevServicesConnect(uint16_t port)
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return socket;
}

TEST(HttpService, RefusesConnectionsOverTheLimitAndServesAgainOnceOneCloses)
{
    HttpService service;
    std::string error;
    // Port 0 asks the system for any free port, so tests running side by side do not collide;
    // GetPort then tells which one it was.
    ASSERT_TRUE(service.Start(
        0, [](const HttpRequest&) { return HttpAnswer{200, "text/plain", "yes", false, ""}; }, error))
        << error;
    // Silent clients hold every place; the one after them is turned away.
    std::vector<int> silent;
    // A successful connect only means that the kernel has queued the connection, not that the
    // service has accepted it. That is why the loop after this one gets an answer on each socket
    // before the limit is tested.
    for (int i = 0; i < HttpService::kMaxConnections; ++i)
        silent.push_back(DevServicesConnect(service.GetPort()));
    // Each held place is taken once a request on it has been answered.
    for (int socket : silent) {
        // The request has no "Connection: close", so the connection stays open after the answer
        // and goes on holding its place.
        std::string ping = "GET / HTTP/1.1\r\n\r\n";
        send(socket, ping.data(), ping.size(), MSG_NOSIGNAL);
        char buffer[256];
        EXPECT_GT(recv(socket, buffer, sizeof(buffer), 0), 0);
    }
    // The first 12 characters are the protocol and the status code, and compare returns 0 when
    // they match. The reason text after them is left unchecked.
    EXPECT_EQ(DevServicesGet(service.GetPort(), "/").compare(0, 12, "HTTP/1.1 503"), 0);
    close(silent.back());
    silent.pop_back();
    // The closed connection's place comes free once its thread has ended.
    std::string answer;
    // The freed place shows up with a delay, so 503 or an empty answer is tried again, up to 5000
    // times. `answer` starts empty and so differs from the wanted text, which makes the loop run
    // at least once.
    for (int attempt = 0; attempt < 5000 && answer.compare(0, 12, "HTTP/1.1 200") != 0; ++attempt)
        answer = DevServicesGet(service.GetPort(), "/");
    EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 200"), 0) << answer;
    for (int socket : silent)
        close(socket);
    service.Stop();
}

TEST(HttpService, HangsUpOnAClientThatStaysSilent)
{
    HttpService service;
    std::string error;
    ASSERT_TRUE(service.Start(
        0, [](const HttpRequest&) { return HttpAnswer{200, "", "", false, ""}; }, error))
        << error;
    // The connection sends the start of a request line and then nothing. If the service waited for
    // the rest without a limit, such a client would hold its place for good.
    int silent = DevServicesConnect(service.GetPort());
    // A half-sent request counts as silence too.
    std::string part = "GET / HT";
    send(silent, part.data(), part.size(), MSG_NOSIGNAL);
    pollfd wait = {silent, POLLIN, 0};
    // Three times the idle limit leaves room for a slow machine. The result has to be 1: a 0 would
    // mean that the server was still waiting when the time ran out.
    ASSERT_EQ(poll(&wait, 1, 3 * HttpService::kIdleMilliseconds), 1);
    char byte;
    // Reading 0 bytes means that the server closed the connection in order and sent no answer to
    // the half request.
    EXPECT_EQ(recv(silent, &byte, 1, 0), 0);
    close(silent);
    // After hanging up on the silent client the service still has to accept and answer a new one.
    EXPECT_EQ(DevServicesGet(service.GetPort(), "/").compare(0, 12, "HTTP/1.1 200"), 0);
}

TEST(DevServicesRouter, AssetPathsOutsideTheRuleAreRefused)
{
    struct Case {
        std::string m_Path;
        bool m_Allowed;
    };
    // The length limit is tested from both sides: 200 characters pass and 201 do not. "a%2e" is
    // refused for its percent sign, without being decoded to "a." first, and "dir/" shows that a
    // path may not end in a slash.
    const Case cases[] = {
        {"tolvane/data/manifest.sb", true}, {"a", true},           {std::string(200, 'a'), true},
        {"../x", false},                    {"/etc/passwd", false}, {"a//b", false},
        {std::string(201, 'a'), false},     {"", false},           {"a/../b", false},
        {"a b", false},                     {"a%2e", false},       {"dir/", false},
    };
    for (const Case& row : cases)
        EXPECT_EQ(DevServicesRouter::IsAssetPathAllowed(row.m_Path), row.m_Allowed) << row.m_Path;
}

TEST(DevServicesRouter, ServesAnswersFolderFilesOnlyFromInsideIt)
{
    std::string folder = MakeTempDir("answers");
    // The link lies inside the assets folder but leads out of it, so its path passes the rule for
    // names. It can only be refused by looking at where it leads or at what it is.
    ASSERT_EQ(RunCommand("mkdir -p " + folder + "/assets/d && ln -s /etc/passwd " + folder + "/assets/link"), 0);
    ASSERT_TRUE(WriteFile(folder + "/assets/d/f.sb", "bytes"));
    // The file sits beside the assets folder, exactly where "/assets/../secret" would lead if the
    // dots were followed. The 404 below is thus a refusal and not merely a file that does not
    // exist.
    ASSERT_TRUE(WriteFile(folder + "/secret", "no"));
    DevServicesRouter router(folder);
    // Calls Route directly with a request built by hand, so no socket, thread or parser takes part
    // and a failure points to the router itself.
    auto get = [&router](const std::string& target) {
        HttpRequest request;
        request.m_Method = "GET";
        request.m_Target = target;
        return router.Route(request);
    };
    HttpAnswer file = get("/assets/d/f.sb");
    EXPECT_EQ(file.m_Status, 200);
    EXPECT_EQ(file.m_Body, "bytes");
    // A link, a folder, a path with dots, a missing file and an unknown route all get the same
    // 404, so the status does not tell a client why it was turned down.
    for (const char* target : {"/assets/link", "/assets/d", "/assets/../secret", "/assets/d/missing", "/other"})
        EXPECT_EQ(get(target).m_Status, 404) << target;
}

TEST(DevServicesRouter, ControlRequestChangesTheTimeAnswerOrNothing)
{
    DevServicesRouter router(MakeTempDir("answers"));
    auto route = [&router](const std::string& method, const std::string& target, const std::string& body) {
        HttpRequest request;
        request.m_Method = method;
        request.m_Target = target;
        request.m_Body = body;
        return router.Route(request);
    };
    EXPECT_EQ(route("POST", "/_control/time", "answer=status-500&offset-ms=0").m_Status, 204);
    EXPECT_EQ(route("GET", "/rux/time", "").m_Status, 500);
    // The four bodies are an unknown answer, an offset that is not a number, an unknown field and
    // a field without a value.
    for (const char* body : {"answer=sometimes", "offset-ms=x", "colour=red", "answer"})
        EXPECT_EQ(route("POST", "/_control/time", body).m_Status, 400) << body;
    // Still the 500 set before the refused bodies. Had one of them been applied in part or reset
    // the state, the time would be answered differently here.
    EXPECT_EQ(route("GET", "/rux/time", "").m_Status, 500);
    EXPECT_EQ(route("POST", "/_control/time", "answer=close").m_Status, 204);
    // A dropped connection is not a status: the router sets m_Close and leaves the hanging up to
    // whoever sends the answer.
    EXPECT_TRUE(route("GET", "/rux/time", "").m_Close);
    // The offset may be negative, which sets the answered time back, here by 5 seconds.
    EXPECT_EQ(route("POST", "/_control/time", "answer=ok&offset-ms=-5000").m_Status, 204);
    HttpAnswer time = route("GET", "/rux/time", "");
    EXPECT_EQ(time.m_Status, 200);
    EXPECT_NE(time.m_Body.find("<Time><epochMilliseconds>"), std::string::npos);
}

TEST(DevServicesRouter, TheAdBalanceIsSetReadAndDecreasedNeverBelowZero)
{
    DevServicesRouter router(MakeTempDir("answers"));
    auto route = [&router](const std::string& method, const std::string& body) {
        HttpRequest request;
        request.m_Method = method;
        request.m_Target = "/ads/balance";
        request.m_Body = body;
        return router.Route(request);
    };
    struct Row {
        const char* method;
        const char* body;
        int status;
        const char* answer;
    };
    // The rows share one router and build on each other, so their order matters: 25 - 10 = 15,
    // then 15 - 40 stops at 0, and 2147483647, the largest 32-bit signed value, is accepted while
    // one more is refused. The GET after the refused rows has to find 2147483647 again, which
    // proves that none of them touched the balance.
    const Row rows[] = {
        {"GET", "", 200, "balance=0"},
        {"POST", "balance=25", 200, "balance=25"},
        {"GET", "", 200, "balance=25"},
        {"POST", "decrease=10", 200, "balance=15"},
        {"POST", "decrease=40", 200, "balance=0"},
        {"POST", "balance=2147483647", 200, "balance=2147483647"},
        // Refused bodies leave the balance as it was.
        {"POST", "balance=2147483648", 400, ""},
        {"POST", "balance=-5", 400, ""},
        {"POST", "balance=", 400, ""},
        {"POST", "balance=1e3", 400, ""},
        {"POST", "decrease=-1", 400, ""},
        {"POST", "colour=5", 400, ""},
        {"POST", "balance=99999999999", 400, ""},
        {"POST", "", 400, ""},
        {"DELETE", "", 405, ""},
        {"GET", "", 200, "balance=2147483647"},
        {"POST", "balance=0", 200, "balance=0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.body);
        const HttpAnswer answer = route(row.method, row.body);
        EXPECT_EQ(answer.m_Status, row.status);
        // Only accepted requests have their body compared; for 400 and 405 the status alone
        // counts.
        if (row.status == 200) {
            EXPECT_EQ(answer.m_Body, row.answer);
        }
    }
}

TEST(DevServicesProgram, AnswersTheTimeWithinTwoSecondsOfNowOrShiftedByTheOffset)
{
    DevServicesProcess plain(ZDEVSERVICES_BINARY);
    // GetPort gives 0 when the program did not come up, as the refused country further below
    // shows. Stopping here keeps the requests from being sent to port 0.
    ASSERT_NE(plain.GetPort(), 0);
    std::string answer = DevServicesGet(plain.GetPort(), "/rux/time");
    EXPECT_EQ(answer.compare(0, 15, "HTTP/1.1 200 OK"), 0) << answer;
    // The two clocks are read at different moments, with a request in between, hence the 2000 ms
    // of tolerance.
    EXPECT_LE(std::llabs(DevServicesTimeIn(answer) - DevServicesNowMs()), 2000);

    DevServicesProcess shifted(ZDEVSERVICES_BINARY, {"--time-offset-ms", "3600000"});
    ASSERT_NE(shifted.GetPort(), 0);
    // The offset is one hour. Taking 3600000 off the time read brings it back to now, so the same
    // tolerance applies; a program that ignored the option would be an hour out.
    int64_t read = DevServicesTimeIn(DevServicesGet(shifted.GetPort(), "/rux/time"));
    EXPECT_LE(std::llabs(read - 3600000 - DevServicesNowMs()), 2000);
}

TEST(DevServicesProgram, LogsItsRequestsWithoutPasswordsAndAnswersTheCountryItIsGiven)
{
    // The program logs to the standard error it inherits: a file of the test's.
    const std::string log = MakeTempDir("devservices-log") + "/stderr.txt";
    // Keeps the test's own standard error under a second descriptor, since the dup2 below replaces
    // descriptor 2.
    const int saved = dup(2);
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    // The program takes over descriptor 2 at the moment it is started, so the redirection has to
    // be in place before this line and can be undone right after it. The server goes on writing to
    // the file while the test writes to its usual place again.
    DevServicesProcess server(ZDEVSERVICES_BINARY, {"--country", "DE"});
    dup2(saved, 2);
    close(file);
    close(saved);
    // Checked only after standard error is restored. ASSERT leaves the test at once, and an
    // earlier exit would leave the later tests writing into this log file.
    ASSERT_NE(server.GetPort(), 0);
    const std::string login = DevServicesGet(
        server.GetPort(), "/user/api/iphone/authenticateUser?uid=900000001&email=ann%40zebtown.test&password=zebs-rule");
    EXPECT_NE(login.find("\"authenticated\":1"), std::string::npos) << login;
    const std::string country = DevServicesGet(server.GetPort(), "/cipgl/api/core/getGeolocationFromRequest");
    EXPECT_NE(country.find("{\"resultCode\":0,\"countryCode\":\"DE\"}"), std::string::npos) << country;
    // The server is stopped before its log is read, so that the log is no longer growing when it
    // is checked.
    server.Stop();
    const std::string logged = ReadFile(log);
    // Requires the login to be in the log with its password masked. Without this, the next check
    // would also pass on an empty log that recorded no request at all.
    EXPECT_NE(logged.find("password=********* -> 200"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("zebs-rule"), std::string::npos) << logged;

    DevServicesProcess refused(ZDEVSERVICES_BINARY, {"--country", "DEU"});
    EXPECT_EQ(refused.GetPort(), 0) << "a country of three letters is refused";
}

TEST(DevServicesProgram, BackEndClientFetchesTheTimeAndAnAssetThroughIt)
{
    std::string answers = MakeTempDir("answers");
    ASSERT_EQ(RunCommand("mkdir -p " + answers + "/assets/tolvane/data"), 0);
    ASSERT_TRUE(WriteFile(answers + "/assets/tolvane/data/manifest.sb", "manifest bytes"));
    DevServicesProcess server(ZDEVSERVICES_BINARY, {"--answers", answers});
    ASSERT_NE(server.GetPort(), 0);
    // Each call builds its own session with its own base address and returns the body on success
    // or the word "failed", so the cases below can compare plain strings.
    auto fetch = [](const std::string& base, const std::string& path) {
        qf::ruckus::RuckusSettings settings;
        settings.m_GameAssetBase = base;
        qf::ruckus::RuckusSession session(settings);
        qf::Ref<qf::ruckus::URLResource> request = session.GetGameAsset(path);
        // WaitForChange gets the value just read and waits at most 100 ms for a different one. The
        // loop then looks at the state again, so a change that falls between the check and the
        // wait delays the test by 100 ms at most and cannot hang it.
        while (!request->IsSettled())
            request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 100);
        qf::MemoryBuffer buffer = request->GetBuffer();
        // Built from pointer and size, because the buffer holds raw bytes and need not end in a
        // zero.
        return request->IsSucceeded()
                   ? std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())
                   : std::string("failed");
    };
    // The client only knows asset requests yet; the time service is one
    // address below "/rux".
    std::string time = fetch(server.GetBaseURL() + "/rux", "time");
    // The client hands over the body only, while DevServicesTimeIn looks for a blank line first,
    // so one is put in front. If the fetch gave "failed", the result is -1 and the difference far
    // exceeds 2000.
    EXPECT_LE(std::llabs(DevServicesTimeIn("\r\n\r\n" + time) - DevServicesNowMs()), 2000) << time;
    EXPECT_EQ(fetch(server.GetBaseURL() + "/assets", "tolvane/data/manifest.sb"), "manifest bytes");
    EXPECT_EQ(fetch(server.GetBaseURL() + "/assets", "tolvane/data/missing.sb"), "failed");
}

TEST(DevServicesRouter, TheLobbyFindsOnlyUsersItMadeAndGivesThemTokens)
{
    DevServicesRouter router(MakeTempDir("answers"));
    auto ask = [&router](const std::string& method, const std::string& target, const std::string& body = "",
                         const std::string& authMethod = "zorb") {
        HttpRequest request;
        request.m_Method = method;
        request.m_Target = target;
        request.m_Body = body;
        // Every request names its login method in this header. A creation is accepted only if the
        // header agrees with the "application" field of its body.
        request.m_Headers = {{"rux_auth_method", authMethod}};
        HttpAnswer answer = router.Route(request);
        // Status and body are joined by a space so that one comparison covers both; "404 " with
        // nothing after the space means an empty body.
        return std::to_string(answer.m_Status) + " " + answer.m_Body;
    };
    // "%26" is an encoded "&". The lookup has to decode it to find the user made below as "a&b";
    // left undecoded it would search for another name, and split too early it would search for
    // "a".
    const std::string lookup = "/rux/users?application=zorb&applicationUserId=a%26b";
    EXPECT_EQ(ask("GET", lookup), "404 ");
    // The number in a token request is not taken on trust: user 1 gets no token before it has been
    // created.
    EXPECT_EQ(ask("GET", "/rux/users/1/token?game=lobby"), "404 ");
    // The body of a creation has one field per line, ended by CR LF, and its values are not
    // percent-encoded, so the "&" in "a&b" is part of the value and does not separate fields.
    EXPECT_EQ(ask("POST", "/rux/users", "application=zorb\r\napplicationUserId=a&b\r\n"),
              "200 <Resources><URI>/users/1</URI></Resources>");
    // The same login again is the same user; another is a new one.
    EXPECT_EQ(ask("POST", "/rux/users", "application=zorb\r\napplicationUserId=a&b\r\n"),
              "200 <Resources><URI>/users/1</URI></Resources>");
    // An empty user id is a valid login of its own and takes the next number, 2. Only a missing
    // field is refused, as the last request shows.
    EXPECT_EQ(ask("POST", "/rux/users", "application=zorb\r\napplicationUserId=\r\n"),
              "200 <Resources><URI>/users/2</URI></Resources>");
    EXPECT_EQ(ask("GET", lookup), "200 <Resources><URI>/users/1</URI></Resources>");
    EXPECT_EQ(ask("GET", "/rux/users/2/token?game=lobby"), "200 <Token><sessionKey>dev-session-2</sessionKey></Token>");
    // Two users exist by now, so 3 is the first number without one.
    EXPECT_EQ(ask("GET", "/rux/users/3/token?game=lobby"), "404 ");
    // A creation whose method header disagrees with its body, or without its fields, is refused.
    EXPECT_EQ(ask("POST", "/rux/users", "application=zorb\r\napplicationUserId=x\r\n", "other"), "400 ");
    EXPECT_EQ(ask("POST", "/rux/users", "nothing"), "400 ");
}

TEST(DevServicesRouter, StorageKeepsAPutSaveWithItsMetadataHeaders)
{
    DevServicesRouter router(MakeTempDir("answers"));
    auto ask = [&router](const std::string& method, const std::string& name, const std::string& body = "") {
        HttpRequest request;
        request.m_Method = method;
        request.m_Target = "/storage/" + name;
        request.m_Body = body;
        // One plain header and two metadata headers in different spellings, to show which of them
        // are stored.
        request.m_Headers = {{"Content-MD5", "q83v"}, {"X-Amz-Meta-Uploaded", "17"}, {"x-amz-meta-content-md5", "q83v"}};
        return router.Route(request);
    };
    // Asking for a save that was never put gives 404, so a HEAD request can be used to find out
    // whether one exists.
    EXPECT_EQ(ask("HEAD", "a.sav").m_Status, 404);
    EXPECT_EQ(ask("PUT", "a.sav", "save").m_Status, 200);
    const HttpAnswer read = ask("GET", "a.sav");
    EXPECT_EQ(read.m_Status, 200);
    EXPECT_EQ(read.m_Body, "save");
    // Only headers starting with "x-amz-meta-" come back, matched without regard to case but
    // returned in the spelling and order in which they were sent. Content-MD5 is not among them.
    EXPECT_EQ(read.m_ExtraHeaders, "X-Amz-Meta-Uploaded: 17\r\nx-amz-meta-content-md5: q83v\r\n");
    EXPECT_EQ(ask("DELETE", "a.sav").m_Status, 405);
    EXPECT_EQ(ask("PUT", "../a.sav", "x").m_Status, 404);
}

TEST(DevServicesProgram, TheBackEndClientLogsInThroughTheLobbyOfTheProgram)
{
    // A request that needs the back-end user: the worker looks it up,
    // creates it and fetches its token first.
    class TimeAsUser : public qf::ruckus::RuckusRequest<TimeAsUser> {
    public:
        TimeAsUser() : qf::ruckus::RuckusRequest<TimeAsUser>(RequiresUser) {}
        void CreateRequest(qf::ruckus::RequestBuilder& builder) override { builder.SetURI("/time"); }
        // The request counts as successful only if the answer has a Time element, so an answer in
        // another form is reported as a failure even when its HTTP status is 200.
        bool SetDocument(const qf::ruckus::XMLNode& node) override { return !node["Time"].IsEmpty(); }
    };
    DevServicesProcess server(ZDEVSERVICES_BINARY, {"--answers", MakeTempDir("answers")});
    ASSERT_NE(server.GetPort(), 0);
    qf::ruckus::RuckusSession session(server.GetBaseURL() + "/rux", qf::ruckus::RuckusSettings {});
    // Has to come before the request is submitted, because the request requires a user and the
    // login chosen here is what the worker obtains one with.
    session.AuthenticateZORB();
    qf::Ref<TimeAsUser> request(new TimeAsUser());
    session.SubmitRequest(request);
    // IsDone is true after a failure as well, so the loop ends in either case and the result is
    // checked afterwards.
    while (!request->IsDone())
        request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 100);
    EXPECT_EQ(request->GetRequestResult(), TimeAsUser::ResultSuccess);
    // A freshly started server numbers its users from 1 and derives the key from the number. These
    // values show that exactly one user was created and that the token was fetched for it.
    EXPECT_EQ(session.GetCredentials().m_UserID, "1");
    EXPECT_EQ(session.GetCredentials().m_SessionKey, "dev-session-1");
}

TEST(DevServicesRouter, TheBackendVariantsAnswerTheirRoutesAndAControlRequestSwitchesThem)
{
    DevServicesRouter router(MakeTempDir("answers"));
    auto ask = [&router](const std::string& method, const std::string& target, const std::string& body = "",
                         const std::string& key = "") {
        HttpRequest request;
        request.m_Method = method;
        request.m_Target = target;
        request.m_Body = body;
        // The header is left out for an empty key. The case whose key is a pair of quotation marks
        // is a string of two characters, so it is sent, and the router treats it as no key.
        if (!key.empty())
            request.m_Headers = {{"rux_session_key", key}};
        return router.Route(request);
    };
    struct Case {
        const char* variant;
        const char* method;
        const char* target;
        const char* key;
        int status;
        bool close;
        bool staysOn;
    };
    // Each row switches the variant first and so does not depend on the one before. "close" keeps
    // status 200 because the connection is dropped and no status is sent. "status-403" concerns
    // the storage alone: the user lookup answers its usual 404, as no user has been made.
    const Case cases[] = {
        {"status-500", "GET", "/rux/users?application=zorb&applicationUserId=a", "", 500, false, true},
        {"status-500", "HEAD", "/storage/a.sav", "", 500, false, true},
        {"status-500", "POST", "/QTL_Sync.php", "", 500, false, true},
        {"close", "POST", "/QTL_Sync.php", "", 200, true, true},
        {"close", "PUT", "/storage/a.sav", "", 200, true, true},
        {"status-403", "HEAD", "/storage/a.sav", "", 403, false, true},
        {"status-403", "GET", "/rux/users?application=zorb&applicationUserId=a", "", 404, false, true},
        // Only a request with a session key is refused, and only once.
        {"401-once", "GET", "/rux/time", "\"\"", 200, false, true},
        {"401-once", "GET", "/rux/time", "dev-session-1", 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.target + " " + c.key);
        HttpAnswer control = ask("POST", "/_control/backend", std::string("answer=") + c.variant);
        ASSERT_EQ(control.m_Status, 204);
        HttpAnswer answer = ask(c.method, c.target, "", c.key);
        EXPECT_EQ(answer.m_Status, c.status);
        EXPECT_EQ(answer.m_Close, c.close);
        // The refusal of a key travels in the body under HTTP status 200, so a client has to read
        // the document to notice it.
        if (std::string(c.variant) == "401-once" && !c.staysOn) {
            EXPECT_EQ(answer.m_Body, "<error code=\"401\"/>");
        }
        // `staysOn` tells whether the variant is still set after the request. Only "401-once" with
        // a real key uses itself up and returns to Ok; with the empty key it goes on waiting for a
        // request that it can refuse.
        EXPECT_EQ(router.GetBackendAnswer() != BackendAnswer::Ok, c.staysOn);
    }
    // The time keeps its own variants.
    EXPECT_EQ(ask("POST", "/_control/backend", "answer=close").m_Status, 204);
    EXPECT_FALSE(ask("GET", "/rux/time").m_Close);
    for (const char* bad : {"answer=sometimes", "answer=", "variant=close", ""})
        EXPECT_EQ(ask("POST", "/_control/backend", bad).m_Status, 400) << bad;
    // Still the Close set before the four refused bodies.
    EXPECT_EQ(router.GetBackendAnswer(), BackendAnswer::Close) << "a refused control request changes nothing";
}

TEST(DevServicesRouter, AKeyRefusedOnceMakesTheClientFetchANewOneAndSucceed)
{
    // A request that needs the back-end user and so carries its key.
    class TimeAsUser : public qf::ruckus::RuckusRequest<TimeAsUser> {
    public:
        TimeAsUser() : qf::ruckus::RuckusRequest<TimeAsUser>(RequiresUser) {}
        void CreateRequest(qf::ruckus::RequestBuilder& builder) override { builder.SetURI("/time"); }
        bool SetDocument(const qf::ruckus::XMLNode& node) override { return !node["Time"].IsEmpty(); }
        // Shortens the pause before a retry to 10 ms, so that the refused request is repeated
        // almost at once.
        float GetRetrySleep() const override { return 0.01f; }
    };
    // Declared before the service because the service's handler holds a reference to it. Locals
    // are destroyed in reverse order, so the router outlives the service that calls it.
    DevServicesRouter router(MakeTempDir("answers"));
    HttpService service;
    std::string error;
    ASSERT_TRUE(service.Start(0, [&router](const HttpRequest& request) { return router.Route(request); }, error))
        << error;
    qf::ruckus::RuckusSession session("http://127.0.0.1:" + std::to_string(service.GetPort()) + "/rux",
                                      qf::ruckus::RuckusSettings {});
    session.AuthenticateZORB();
    // The first request logs the user in; the second is refused once.
    for (int i = 0; i < 2; ++i) {
        // Set only after the first request has logged the user in. The second request then goes
        // out with the stored key, which is what this variant refuses.
        if (i == 1)
            router.SetBackendAnswer(BackendAnswer::Unauthorized401Once);
        qf::Ref<TimeAsUser> request(new TimeAsUser());
        session.SubmitRequest(request);
        while (!request->IsDone())
            request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 100);
        EXPECT_EQ(request->GetRequestResult(), TimeAsUser::ResultSuccess) << i;
    }
    // The variant returns to Ok only by refusing a key. Without this check the test would also
    // pass if the second request had succeeded without ever being refused.
    EXPECT_EQ(router.GetBackendAnswer(), BackendAnswer::Ok) << "the refusal was met";
    // The key is the same as before because it is made from the user's number: asking for a new
    // token for user 1 gives "dev-session-1" again.
    EXPECT_EQ(session.GetCredentials().m_SessionKey, "dev-session-1");
    service.Stop();
}

TEST(DevServicesProgram, EachTimeVariantFailsAndAControlRequestSwitchesItBack)
{
    struct Case {
        const char* m_Answer;
        const char* m_Expected; // start of the answer; empty: closed without one
    };
    const Case cases[] = {{"no-number", "HTTP/1.1 200"}, {"status-500", "HTTP/1.1 500"}, {"close", ""}};
    for (const Case& row : cases) {
        DevServicesProcess server(ZDEVSERVICES_BINARY, {"--time-answer", row.m_Answer});
        ASSERT_NE(server.GetPort(), 0) << row.m_Answer;
        std::string answer = DevServicesGet(server.GetPort(), "/rux/time");
        EXPECT_EQ(answer.substr(0, std::string(row.m_Expected).size()), row.m_Expected) << row.m_Answer;
        // No variant may yield a usable time. An answer with a time element but no number gives 0,
        // and one without the element gives -1, so neither is above 0.
        EXPECT_EQ(DevServicesTimeIn(answer) > 0, false) << row.m_Answer;
        // Sent by hand because DevServicesGet has no body. Content-Length has to match the body
        // exactly: "answer=ok" is 9 characters, "&" is 1 and "offset-ms=0" is 11, together 21.
        std::string control = DevServicesExchange(server.GetPort(),
                                                  "POST /_control/time HTTP/1.1\r\nContent-Length: 21\r\n"
                                                  "Connection: close\r\n\r\nanswer=ok&offset-ms=0");
        EXPECT_EQ(control.compare(0, 12, "HTTP/1.1 204"), 0) << control;
        // The same running server answers with a real time again, so a variant given on the
        // command line is only a starting state that a control request can replace.
        EXPECT_GT(DevServicesTimeIn(DevServicesGet(server.GetPort(), "/rux/time")), 0) << row.m_Answer;
    }
}

TEST(DevServicesProgram, KeepsAnsweringAfterMalformedRequests)
{
    DevServicesProcess server(ZDEVSERVICES_BINARY);
    ASSERT_NE(server.GetPort(), 0);
    // The first four fail in the parser. The other four are well-formed requests whose asset paths
    // break the rule, so they get as far as the router, and they ask for the connection to be
    // closed to keep the exchange short.
    const std::string bad[] = {
        "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\n" + std::string(70000, 'h') + "\r\n\r\n",
        "GET /rux/time HTTP/1.1\r\nContent-Length: 2\r\n\r\nab",
        std::string("\x01\xff\x00\x80garbage\r\n\r\n", 15),
        "GET /assets/../x HTTP/1.1\r\nConnection: close\r\n\r\n",
        "GET /assets//etc/passwd HTTP/1.1\r\nConnection: close\r\n\r\n",
        "GET /assets/a//b HTTP/1.1\r\nConnection: close\r\n\r\n",
        "GET /assets/" + std::string(201, 'a') + " HTTP/1.1\r\nConnection: close\r\n\r\n",
    };
    for (const std::string& request : bad) {
        std::string answer = DevServicesExchange(server.GetPort(), request);
        // An empty answer is accepted as well: when a server closes a connection with unread
        // input, TCP may reset it and the 400 is lost on the way.
        EXPECT_TRUE(answer.empty() || answer.compare(0, 12, "HTTP/1.1 400") == 0
                    || answer.compare(0, 12, "HTTP/1.1 404") == 0)
            << answer.substr(0, 40);
        // "root:" is how the password file usually begins, so finding it would mean that a path
        // had escaped from the assets folder.
        EXPECT_EQ(answer.find("root:"), std::string::npos);
        // Asked after each bad request and not once at the end, so a failure shows which request
        // stopped the server.
        EXPECT_GT(DevServicesTimeIn(DevServicesGet(server.GetPort(), "/rux/time")), 0);
    }
}

TEST(DevServicesProgram, TakenPortFailsUnlessFallbackIsAsked)
{
    // Stays alive until the end of the test, which is what keeps its port taken for the two starts
    // below.
    DevServicesProcess first(ZDEVSERVICES_BINARY);
    ASSERT_NE(first.GetPort(), 0);
    std::string port = std::to_string(first.GetPort());
    pid_t pid = -1;
    // Spawn returns the line that the program prints once it listens, or an empty one if it ends
    // without printing it. It is used directly here because the test needs the process id to read
    // the exit status, and so has to reap the process itself.
    std::string line = DevServicesProcess::Spawn({ZDEVSERVICES_BINARY, "--port", port}, pid);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);

    line = DevServicesProcess::Spawn({ZDEVSERVICES_BINARY, "--port", port, "--port-fallback"}, pid);
    EXPECT_EQ(line.compare(0, 23, "listening on 127.0.0.1:"), 0) << line;
    EXPECT_NE(line, "listening on 127.0.0.1:" + port);
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    // SIGTERM has to lead to an orderly exit with status 0. WIFEXITED is false for a process that
    // the signal itself ended.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DevServicesProgram, EndsByItselfOnceTheWatchedProcessHasEnded)
{
    // An ended process that its parent has not yet reaped (a test's child
    // while the parent still waits on a pipe) has ended all the same.
    for (bool reaped : {true, false}) {
        SCOPED_TRACE(reaped ? "reaped" : "not reaped");
        pid_t watched = fork();
        // The child does nothing but wait to be killed. It leaves by _exit, so that it never runs
        // the exit handlers or flushes the buffers copied from the test program.
        if (watched == 0) {
            pause();
            _exit(0);
        }
        pid_t server = -1;
        std::string line = DevServicesProcess::Spawn(
            {ZDEVSERVICES_BINARY, "--port", "0", "--watch-pid", std::to_string(watched)}, server);
        ASSERT_EQ(line.compare(0, 13, "listening on "), 0);
        kill(watched, SIGKILL);
        // Without this wait the killed child stays in the process table as a zombie. Sending
        // signal 0 to a zombie still succeeds, so the server can't rely on that alone to see that
        // the process has ended.
        if (reaped)
            waitpid(watched, nullptr, 0);
        // The server checks every second; one that still runs after many
        // checks is stopped so that the test fails instead of hanging.
        int status = 0;
        pid_t ended = 0;
        // 300 rounds of 100 ms make 30 seconds. With WNOHANG waitpid returns 0 while the server
        // runs and its process id once it has ended.
        for (int i = 0; i < 300 && ended == 0; ++i) {
            ended = waitpid(server, &status, WNOHANG);
            if (ended == 0)
                usleep(100 * 1000);
        }
        if (ended == 0) {
            // `ended` stays 0 on this path, so the comparison below fails although the server is
            // killed and reaped here.
            kill(server, SIGKILL);
            waitpid(server, &status, 0);
        }
        EXPECT_EQ(ended, server) << "the server did not end by itself";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // In the second round the child is reaped only now, after the server has had to notice its
        // end, so that no zombie is left to the later tests.
        if (!reaped)
            waitpid(watched, nullptr, 0);
    }
}

TEST(DevServicesProcess, TheServerHoldsNoDescriptorOfTheProcessThatStartedIt)
{
    // A pipe whose reader waits for every writer to close, as a test's
    // parent waits on its child's status pipe: the server must not keep it.
    int status[2];
    // Plain pipe sets no close-on-exec flag, so a started program would inherit both ends unless
    // whoever starts it prevents that.
    ASSERT_EQ(pipe(status), 0);
    {
        DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty());
        const pid_t server = services.GetPid();
        auto linkOf = [](const std::string& path) {
            // readlink does not end its text with a zero. The array is zeroed and one byte is kept
            // back, so the result is always terminated.
            char target[256] = {};
            return readlink(path.c_str(), target, sizeof target - 1) > 0 ? std::string(target) : std::string();
        };
        // On Linux the link of a pipe descriptor reads "pipe:[number]", and both ends carry the
        // same number. One name therefore finds either end in the server.
        const std::string pipeName = linkOf("/proc/self/fd/" + std::to_string(status[1]));
        ASSERT_EQ(pipeName.compare(0, 5, "pipe:"), 0) << pipeName;
        const std::string held = "/proc/" + std::to_string(server) + "/fd/";
        // A number that is not open has no link and gives an empty string, which differs from the
        // pipe's name; the prefix check above has made sure that this name is not empty itself.
        for (int fd = 0; fd < 256; ++fd)
            EXPECT_NE(linkOf(held + std::to_string(fd)), pipeName) << "the server holds the pipe as " << fd;
    }
    close(status[0]);
    close(status[1]);
}

TEST(RunWithServices, PassesTheAddressesReturnsTheEngineStatusAndStopsTheServer)
{
    // A build folder whose engine records its arguments and ends with 7.
    std::string build = MakeTempDir("build");
    std::string record = build + "/arguments";
    ASSERT_EQ(RunCommand("mkdir -p " + build + "/bin && ln -s " ZDEVSERVICES_BINARY " " + build + "/bin/zdevservices"),
              0);
    ASSERT_TRUE(WriteFile(build + "/bin/zebtown-engine",
                          "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + record + "\nexit 7\n"));
    ASSERT_EQ(RunCommand("chmod +x " + build + "/bin/zebtown-engine"), 0);

    CommandResult run = RunCommandCapturingOutput(std::string(RUN_WITH_SERVICES) + " " + build
                                                      + " --headless --frames 30",
                                                  "run-with-services");
    EXPECT_EQ(run.m_Status, 7) << run.m_Output;
    std::string arguments = ReadFile(record);
    size_t at = arguments.find("RuckusServerURL=http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << arguments;
    uint16_t port = static_cast<uint16_t>(std::atoi(arguments.c_str() + at + 33));
    EXPECT_NE(arguments.find("GameAssetBaseURL=http://127.0.0.1:" + std::to_string(port) + "/assets/\n"),
              std::string::npos)
        << arguments;
    EXPECT_NE(arguments.find("--headless\n--frames\n30\n"), std::string::npos) << arguments;
    // The server is gone once the script has returned (its id is in the log).
    size_t pidAt = run.m_Output.find("(pid ");
    ASSERT_NE(pidAt, std::string::npos) << run.m_Output;
    pid_t server = static_cast<pid_t>(std::atoi(run.m_Output.c_str() + pidAt + 5));
    // The text after "(pid " might not be a number, and atoi would then give 0. kill with process
    // id 0 addresses the test's own group, so the check below would no longer be about the server.
    ASSERT_GT(server, 0);
    // Signal 0 is not delivered and only asks whether the process exists. ESRCH is demanded
    // because kill also fails for a process that exists but may not be signalled.
    EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH);
}

// Reads `fd` until `wanted` has come (with an empty `wanted`, until every
// writer is gone, which sets `ended`) or `seconds` have passed.
std::string ReadUntil(int fd, const std::string& wanted, int seconds, bool* ended = nullptr)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (wanted.empty() || text.find(wanted) == std::string::npos) {
        // The time left is worked out anew for each piece, so `seconds` limits the whole call even
        // if the text comes in many small parts.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait = {fd, POLLIN, 0};
        // The test for 0 or less has to come first, because poll takes a negative timeout as
        // waiting without end.
        if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0)
            break;
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0) {
            // Set only when a read ends the loop: true at the end of the input, false on an error.
            // A timeout leaves it untouched, so the caller has to set it to false beforehand.
            if (ended)
                *ended = got == 0;
            break;
        }
        text.append(buffer, size_t(got));
    }
    // May hold more than `wanted`, since up to 256 bytes are read at a time. Callers that need the
    // whole output append later reads to this.
    return text;
}

TEST(RunWithServices, PassesASigtermOnToTheEngineAndStopsTheServer)
{
    // An engine that says when it runs, ends with 3 on SIGTERM, and otherwise
    // ends by itself only after the test has given up waiting.
    std::string build = MakeTempDir("build-term");
    ASSERT_EQ(RunCommand("mkdir -p " + build + "/bin && ln -s " ZDEVSERVICES_BINARY " " + build + "/bin/zdevservices"),
              0);
    // The trap is set before "running" is printed, so a signal sent after that line always meets
    // it. A shell runs a trap once its current command has ended, hence the short sleeps of 0.1 s.
    // 900 of them make about 90 s, well beyond the 30 s that the test waits after SIGTERM.
    ASSERT_TRUE(WriteFile(build + "/bin/zebtown-engine", "#!/bin/sh\n"
                                                         "trap 'echo terminated; exit 3' TERM\n"
                                                         "echo running\n"
                                                         "i=0\n"
                                                         "while [ $i -lt 900 ]; do sleep 0.1; i=$((i+1)); done\n"
                                                         "echo ended by itself\n"));
    ASSERT_EQ(RunCommand("chmod +x " + build + "/bin/zebtown-engine"), 0);

    // Built before the fork: the child of a threaded process must not allocate.
    const std::string script = RUN_WITH_SERVICES;
    const std::string log = build + "/log.txt";
    char* argv[] = {const_cast<char*>(script.c_str()), const_cast<char*>(build.c_str()), nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // Close-on-exec applies to this descriptor only. The copy that dup2 makes as descriptor 2
    // lacks the flag and stays open in the script.
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    const pid_t wrapper = fork();
    if (wrapper == 0) {
        // A group of its own, so that whatever is left can be ended at once.
        setpgid(0, 0);
        dup2(out[1], 1);
        dup2(err, 2);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv);
        // Reached only if execv failed. 127 is the shell's usual status for a command that could
        // not be run, and it differs from the 3 expected below.
        _exit(127);
    }
    // The test's own copy of the writing end has to go: while it is open, the pipe never reports
    // its end and the second ReadUntil would always run into its timeout.
    close(out[1]);
    close(err);
    ASSERT_GT(wrapper, 0);

    std::string said = ReadUntil(out[0], "running\n", 60);
    EXPECT_EQ(said, "running\n");
    // Sent to the script alone and not to its group. If the engine prints "terminated", the script
    // must have passed the signal on.
    kill(wrapper, SIGTERM);
    // The script's output ends once it and the engine have ended.
    bool ended = false;
    said += ReadUntil(out[0], "", 30, &ended);
    close(out[0]);
    if (!ended) {
        // ADD_FAILURE records the failure and lets the test go on, so the group is still killed
        // and the script reaped. The negative number addresses the whole group that the child set
        // up for itself.
        ADD_FAILURE() << "the script still runs 30 s after SIGTERM";
        kill(-wrapper, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(wrapper, &status, 0), wrapper);
    EXPECT_EQ(said, "running\nterminated\n");
    // 3 is the engine's status from its trap, handed on by the script.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    const std::string printed = ReadFile(log);
    size_t pidAt = printed.find("(pid ");
    ASSERT_NE(pidAt, std::string::npos) << printed;
    pid_t server = static_cast<pid_t>(std::atoi(printed.c_str() + pidAt + 5));
    ASSERT_GT(server, 0);
    EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH);
}

} // namespace
} // namespace zt

namespace zt {
namespace {


// A request as the game sends it to the services on the default port.
HttpAnswer RouteToServices(DevServicesRouter& router, const std::string& method, const std::string& target,
                           const std::string& body)
{
    HttpRequest request;
    request.m_Method = method;
    request.m_Target = target;
    request.m_Body = body;
    // The router builds the addresses that it sends back from this header, so the direction answer
    // below can be compared with fixed text although no server is listening.
    request.m_Headers.emplace_back("Host", "127.0.0.1:8079");
    return router.Route(request);
}

// The sender's fields of a telemetry post, without the closing brace.
const char kTrackingPostHeader[] =
    "{\"uid\":\"9\",\"sellId\":\"55\",\"now_timestamp\":\"20261220_120000\",\"timezone\":\"UTC\","
    "\"networkAccess\":\"W\",\"buildId\":\"1.0.0\",\"hwId\":\"4242\",\"firmwareVer\":\"6\",\"sdkVer\":\"4.5.9\","
    "\"sdkCfg\":\"DL\",\"carrier\":\"000000\",\"deviceId\":\"D\"";

// The tracking service keeps the events of the posts of its own form, in
// order, and refuses anything else without keeping a part of it.
TEST(DevServicesRouter, TheTrackingServiceKeepsTheEventsOfWellFormedPosts)
{
    const std::string folder = zt::MakeTempDir("devservices-tracking");
    ASSERT_EQ(RunCommand("mkdir -p " + folder + "/sdk"), 0);
    // This file is the answer to an accepted post. The router decides whether the post is well
    // formed and takes the text of the answer from the folder.
    ASSERT_TRUE(WriteFile(folder + "/sdk/log_event.json", "{\"resultCode\":0}"));
    DevServicesRouter router(folder);
    auto route = [&router](const std::string& method, const std::string& target, const std::string& body = {}) {
        return RouteToServices(router, method, target, body);
    };
    // Has no closing brace, so each row can add its own events or close the object at once.
    const std::string header = kTrackingPostHeader;
    const std::string record = "{\"eventType\":\"10002\",\"step\":\"1\",\"session\":\"s\",\"eventKeyType01\":\"0\","
                               "\"eventValue01\":\"a \\\"b\\\"\",\"eventKeyType02\":\"0\",\"eventValue02\":\"\","
                               "\"timestamp\":\"20261220_120000\"}";
    // A post without "events" is accepted and adds nothing, but "events" as an object is refused.
    // The last row has a good record followed by one whose eventType is a number instead of a
    // string, and the whole post is refused.
    const struct {
        std::string body;
        int status;
    } rows[] = {
        {header + ",\"events\":[" + record + "]}", 200},
        {header + "}", 200},
        {"[]", 400},
        {"not json", 400},
        {"{\"uid\":\"9\"}", 400},
        {header + ",\"events\":{}}", 400},
        {header + ",\"events\":[" + record + ",{\"eventType\":3}]}", 400},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        const HttpAnswer answer = route("POST", "/tracking/api/core/logEvent?appVer=1.0.0", row.body);
        EXPECT_EQ(answer.m_Status, row.status);
        if (row.status == 200) {
            EXPECT_EQ(answer.m_Body, "{\"resultCode\":0}");
        }
    }
    // One event is listed, the one from the first row. Had the last row kept its good record, it
    // would appear twice. The listing shows the type and the first value, with the quotation marks
    // escaped again, and leaves out the empty second value.
    EXPECT_EQ(route("GET", "/_control/tracking").m_Body, "[{\"eventType\":\"10002\",\"eventValue01\":\"a \\\"b\\\"\"}]");
}

TEST(DevServicesRouter, TheSdkServicesAnswerFromTheirFilesAndTheDirectionPointsBack)
{
    const std::string folder = MakeTempDir("answers");
    ASSERT_EQ(RunCommand("mkdir -p " + folder + "/sdk"), 0);
    // "{base}" is a placeholder that the router replaces in every place where it occurs, so the
    // file need not know the port.
    ASSERT_TRUE(WriteFile(folder + "/sdk/direction.json", "{\"serverData\":{\"confluo.user\":\"{base}\",\"ruckus.url\":\"{base}\"}}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/messages_en.json", "{\"messages\":\"en\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/messages_fr.json", "{\"messages\":\"fr\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/tickers_en.json", "{\"tickers\":\"en\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/registration_messages_en.json", "{\"registration\":\"en\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/registration_messages_fr.json", "{\"registration\":\"fr\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/optional_fields_en.json", "{\"optional\":\"en\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/optional_fields_fr.json", "{\"optional\":\"fr\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/tickers_fr.json", "{\"tickers\":\"fr\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/logo_messages_en.json", "{\"logo\":\"en\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/logo_messages_fr.json", "{\"logo\":\"fr\"}"));
    ASSERT_TRUE(WriteFile(folder + "/sdk/ad_events_posted.json", "{\"resultCode\":0}"));
    DevServicesRouter router(folder);
    auto route = [&router](const std::string& method, const std::string& target, const std::string& body = {}) {
        return RouteToServices(router, method, target, body);
    };
    HttpAnswer direction = route("GET", "/director/api/iphone/getDirectionByBundle?apiVer=1.1.3&uid=");
    EXPECT_EQ(direction.m_Status, 200);
    EXPECT_EQ(direction.m_ContentType, "application/json");
    EXPECT_EQ(direction.m_Body,
              "{\"serverData\":{\"confluo.user\":\"http://127.0.0.1:8079\",\"ruckus.url\":\"http://127.0.0.1:8079\"}}");

    // French has its own files and is answered from them. Italian has none and falls back to
    // English, and so does "../x", which must not become part of a file name.
    const struct {
        const char* target;
        const char* body;
    } languages[] = {
        {"/m2u/api/core/getMessage?hwId=1&language=fr&type=0", "{\"messages\":\"fr\"}"},
        {"/m2u/api/core/getMessage?hwId=1&language=it&type=0", "{\"messages\":\"en\"}"},
        {"/m2u/api/core/getMessage?hwId=1&language=../x&type=0", "{\"messages\":\"en\"}"},
        {"/m2u/api/core/getTickers?hwId=1&language=fr&type=1", "{\"tickers\":\"fr\"}"},
        {"/m2u/api/core/getTickers?hwId=1&language=it&type=1", "{\"tickers\":\"en\"}"},
        {"/m2u/api/core/getRegistrationMessages?hwId=1&language=fr&type=10,11", "{\"registration\":\"fr\"}"},
        {"/m2u/api/core/getRegistrationMessages?hwId=1&language=it&type=10,11", "{\"registration\":\"en\"}"},
        {"/m2u/api/core/getOptionalRegistrationFields?hwId=1&language=fr&screenType=1,2", "{\"optional\":\"fr\"}"},
        {"/m2u/api/core/getOptionalRegistrationFields?hwId=1&language=it&screenType=1,2", "{\"optional\":\"en\"}"},
        {"/m2u/api/core/getLogoMessages?hwId=1&language=fr&messageType=velora_logo_dynamic", "{\"logo\":\"fr\"}"},
        {"/m2u/api/core/getLogoMessages?hwId=1&language=it&messageType=velora_logo_dynamic", "{\"logo\":\"en\"}"},
    };
    for (const auto& row : languages)
        EXPECT_EQ(route("GET", row.target).m_Body, row.body) << row.target;
    EXPECT_EQ(route("GET", "/user/api/iphone/getLatestUid?x=1").m_Status, 404) << "no file, no answer";
    // Each route answers its own method only: the events are posted.
    ASSERT_TRUE(WriteFile(folder + "/sdk/log_event.json", "{\"resultCode\":0}"));
    EXPECT_EQ(route("POST", "/tracking/api/core/logEvent?appVer=1.0.0", kTrackingPostHeader + std::string("}")).m_Body,
              "{\"resultCode\":0}");
    EXPECT_EQ(route("GET", "/tracking/api/core/logEvent?appVer=1.0.0").m_Status, 404);
    // The ad tracker takes its events as one JSON object.
    EXPECT_EQ(route("POST", "/s2s/api/core/postEvents?apiVer=1.0.0", "{\"sellId\":\"2001\"}").m_Body,
              "{\"resultCode\":0}");
    EXPECT_EQ(route("POST", "/s2s/api/core/postEvents?apiVer=1.0.0", "[1]").m_Status, 400);
    EXPECT_EQ(route("POST", "/director/api/iphone/getDirectionByBundle", "x").m_Status, 404);

    // The failure variants, until switched back.
    const struct {
        const char* answer;
        int status;
        const char* body;
    } variants[] = {
        {"-5", 200, "{\"resultCode\":-5}"},
        {"-70002", 200, "{\"resultCode\":-70002}"},
        {"-10001", 200, "{\"resultCode\":-10001}"},
        {"404", 404, ""},
    };
    for (const auto& variant : variants) {
        EXPECT_EQ(route("POST", "/_control/sdk", std::string("answer=") + variant.answer).m_Status, 204);
        // No query is given, because the variant is applied whatever the request asks for; the
        // same target answers 200 again once "ok" is set.
        HttpAnswer failed = route("GET", "/director/api/iphone/getDirectionByBundle");
        EXPECT_EQ(failed.m_Status, variant.status) << variant.answer;
        EXPECT_EQ(failed.m_Body, variant.body) << variant.answer;
    }
    EXPECT_EQ(route("POST", "/_control/sdk", "answer=close").m_Status, 204);
    EXPECT_TRUE(route("GET", "/director/api/iphone/getDirectionByBundle").m_Close);
    EXPECT_EQ(route("POST", "/_control/sdk", "answer=sometimes").m_Status, 400);
    EXPECT_EQ(route("POST", "/_control/sdk", "answer=ok").m_Status, 204);
    EXPECT_EQ(route("GET", "/director/api/iphone/getDirectionByBundle").m_Status, 200);
}

} // namespace

TEST(DevServicesRouter, TheContactsFeedNeedsTheAccountsCredentials)
{
    const std::string folder = MakeTempDir("answers");
    ASSERT_EQ(RunCommand("mkdir -p " + folder + "/contacts"), 0);
    // The line break at the end of the file is not part of the password: the accepted header
    // encodes the credentials without one.
    ASSERT_TRUE(WriteFile(folder + "/contacts/account.txt", "me@example.org:pw\n"));
    ASSERT_TRUE(WriteFile(folder + "/contacts/feed.xml", "<feed/>"));
    DevServicesRouter router(folder);
    struct Case {
        const char* target;
        const char* authorization;
        int status;
    };
    // A wrong password, an empty user name, text that is not Base64 and a missing header all give
    // 401. The last row has the right credentials but asks for a feed that does not exist, and
    // gets 404. The query after the path does not change the answer.
    const Case cases[] = {
        // "me@example.org:pw" and ":pw" and "me@example.org:no" in Base64.
        {"/contacts/default/thin?max-results=2000", "Basic bWVAZXhhbXBsZS5vcmc6cHc=", 200},
        {"/contacts/default/thin", "Basic bWVAZXhhbXBsZS5vcmc6bm8=", 401},
        {"/contacts/default/thin", "Basic OnB3", 401},
        {"/contacts/default/thin", "Basic !!!", 401},
        {"/contacts/default/thin", "", 401},
        {"/contacts/other/full", "Basic bWVAZXhhbXBsZS5vcmc6cHc=", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.authorization);
        HttpRequest request;
        request.m_Method = "GET";
        request.m_Target = c.target;
        // An empty string stands for a request without the header, which is not the same as
        // sending the header with an empty value.
        if (*c.authorization)
            request.m_Headers.emplace_back("Authorization", c.authorization);
        const HttpAnswer answer = router.Route(request);
        EXPECT_EQ(answer.m_Status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(answer.m_Body, "<feed/>");
        }
    }
}

} // namespace zt
