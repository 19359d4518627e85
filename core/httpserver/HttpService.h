// A small HTTP/1.1 server on 127.0.0.1 that hands each well-formed request to
// a handler: several connections at once (up to a limit), each ended when
// the client stays silent too long or sends what the request parser refuses.
#pragma once

#include "HttpRequestParser.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zt {

struct HttpAnswer {
    int m_Status = 200;
    std::string m_ContentType;
    std::string m_Body;
    // Hang up without answering.
    bool m_Close = false;
    // Header lines of the answer's own, each ending in "\r\n".
    std::string m_ExtraHeaders;
};

// The reason text of a status line ("Not Found" for 404).
const char* HttpReasonPhrase(int status);
// The status line and headers of an answer with a body of `bodyBytes`.
std::string HttpAnswerHead(int status, const std::string& contentType, size_t bodyBytes, bool close);

// A listening socket on 127.0.0.1:`port` (0: a free port), its port in
// `boundPort`; -1 with the reason in `error` when the port cannot be had.
int ListenOnLoopback(uint16_t port, int backlog, uint16_t& boundPort, std::string& error);

// Waits up to `timeoutMilliseconds` (-1: for ever) for a connection on
// `listener` or a byte on `wake`: the accepted socket, kAcceptWoken when
// woken, or kAcceptNone when nothing was accepted in time.
constexpr int kAcceptWoken = -2;
constexpr int kAcceptNone = -1;
int AcceptUnlessWoken(int listener, int wake, int timeoutMilliseconds);

class HttpService {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;
    using Logger = std::function<void(const std::string&)>;

    static constexpr int kMaxConnections = 32;
    static constexpr int kIdleMilliseconds = 10000;

    HttpService() = default;
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port the system picks). False,
    // with the reason in `error`, when the port cannot be had.
    bool Start(uint16_t port, Handler handler, std::string& error, Logger logger = {});
    // Raises the body limit for the requests `limit` names (before Start).
    void SetBodyLimit(HttpRequestParser::BodyLimit limit) { m_BodyLimit = std::move(limit); }
    uint16_t GetPort() const { return m_Port; }
    // Stops listening and hangs up on every client; waits for all threads.
    void Stop();

private:
    struct Client {
        int m_Socket = -1;
        bool m_Done = false;
        std::thread m_Thread;
    };

    void Accept();
    void Serve(Client& client);
    // Waits for bytes; false on silence, hang-up or stop.
    bool WaitReadable(int socket);
    void Log(const std::string& line);
    void ReapFinished();

    Handler m_Handler;
    Logger m_Logger;
    HttpRequestParser::BodyLimit m_BodyLimit;
    uint16_t m_Port = 0;
    int m_Listener = -1;
    int m_Wake[2] = {-1, -1};
    std::thread m_AcceptThread;

    std::mutex m_Lock;
    bool m_Stopping = false;
    std::list<Client> m_Clients;
};

} // namespace zt
