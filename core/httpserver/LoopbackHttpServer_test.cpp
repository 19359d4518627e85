// The loopback test server as a client on a kept connection sees it.
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A plain socket client: writes `request` whole, then reads until `answers`
// complete answers (each with a Content-Length) came back or the server
// hangs up.
std::string Exchange(uint16_t port, const std::string& request, int answers)
{
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Without a connection the answer is an empty string, so the caller's searches for the bodies
    // fail.
    if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (client >= 0)
            close(client);
        return {};
    }
    // send may take only part of the request, so the loop resumes at the first unsent byte.
    // MSG_NOSIGNAL turns a hang-up into an error return instead of a SIGPIPE that would end the
    // test process.
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t written = send(client, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += size_t(written);
    }
    std::string received;
    // Counts whole answers from the start of the buffer on each call, since one recv may end
    // mid-answer or bring several.
    const auto complete = [&received] {
        int count = 0;
        size_t at = 0;
        for (;;) {
            const size_t end = received.find("\r\n\r\n", at);
            if (end == std::string::npos)
                return count;
            const size_t length = received.find("Content-Length: ", at);
            // A length found past this header block belongs to a later answer, so counting stops
            // here.
            if (length == std::string::npos || length > end)
                return count;
            // 16 skips the header name, colon and space; stoul stops at the "\r". With the blank
            // line at 60 and a length of 6, the answer ends at 60 + 4 + 6 = 70.
            const size_t bodyEnd = end + 4 + std::stoul(received.substr(length + 16));
            if (received.size() < bodyEnd)
                return count;
            ++count;
            at = bodyEnd;
        }
    };
    char bytes[4096];
    // Stopping at the count matters on a kept connection, where another recv could block.
    while (complete() < answers) {
        const ssize_t read = recv(client, bytes, sizeof(bytes), 0);
        if (read <= 0)
            break;
        received.append(bytes, size_t(read));
    }
    close(client);
    return received;
}

TEST(LoopbackHttpServer, ARequestAfterABodyOnAKeptConnectionIsReadFromItsOwnRequestLine)
{
    zt::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetResponse("/post", 200, "posted");
    server.SetResponse("/next", 200, "next");
    const struct {
        const char* what;
        std::string body;
        const char* lengthHeader;
    } rows[] = {
        {"a short body", "hello", "Content-Length: 5"},
        {"a body that looks like the end of a header block", "a b\r\n\r\n", "Content-Length: 7"},
        {"a name in any case", "x=1", "content-length: 3"},
        {"no body", "", "Content-Length: 0"},
    };
    int expected = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both requests go out together, so a misjudged body length would shift where the GET line
        // starts.
        const std::string request = "POST /post HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(row.lengthHeader) +
                                    "\r\n\r\n" + row.body + "GET /next HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const std::string answers = Exchange(server.GetPort(), request, 2);
        EXPECT_NE(answers.find("posted"), std::string::npos) << answers;
        EXPECT_NE(answers.find("next"), std::string::npos) << answers;
        // One server serves all rows, so the total runs 2, 4, 6, 8.
        expected += 2;
        EXPECT_EQ(server.GetRequestCount(), expected);
        // rfind from position 0 matches only at the very start, so leftover body bytes before GET
        // fail the check.
        EXPECT_EQ(server.GetLastRequestHeaders().rfind("GET /next HTTP/1.1\r\n", 0), 0u)
            << server.GetLastRequestHeaders();
    }
    EXPECT_EQ(server.GetRequestCount("/next"), 4);
}

} // namespace
