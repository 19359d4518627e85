// A small HTTP/1.1 server for tests of network clients: it listens on
// 127.0.0.1 only, on a port the system picks, and answers each path from a
// table; a row can also misbehave (drop the connection mid-body, send more
// than a client may accept, or stall), and the server can speak TLS with a
// certificate authority of its own making.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zt {

class LoopbackHttpServer {
public:
    // How a row answers.
    enum class Behaviour {
        // The status line, a Content-Length and the whole body.
        Complete,
        // A Content-Length for the whole body, then half of it, then the
        // connection closes.
        DropMidBody,
        // No Content-Length: `m_StreamBytes` bytes of filler, then the
        // connection closes (or sooner, when the client hangs up).
        StreamUntilClose,
        // A Content-Length of `m_StreamBytes`, then filler for as long as the
        // client reads.
        DeclaredOversize,
        // The headers and the first half of the body, then nothing until the
        // client hangs up or the server stops.
        Stall,
    };

    struct Response {
        int m_Status = 200;
        std::string m_Body;
        Behaviour m_Behaviour = Behaviour::Complete;
        uint64_t m_StreamBytes = 0;
        // Extra header lines, each ending in "\r\n" (a redirect's Location).
        std::string m_Headers;
    };

    // Starts listening at once. With `tls`, a fresh certificate authority
    // and a server certificate for 127.0.0.1 are made and the authority is
    // written to a fresh folder below $TMPDIR.
    explicit LoopbackHttpServer(bool tls = false);
    // Stops the server, hanging up on any client it is serving.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the socket or the TLS set-up failed.
    bool IsRunning() const;
    uint16_t GetPort() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a trailing slash.
    std::string GetBaseURL() const;
    // The PEM file of the certificate authority that signed the server's
    // certificate (TLS only).
    const std::string& GetCAFilePath() const;

    // Sets the answer for a path ("/a/b.sb"); unknown paths answer 404.
    void SetResponse(const std::string& path, const Response& response);
    void SetResponse(const std::string& path, int status, const std::string& body);

    // How many requests named `path` so far, and how many requests in all.
    int GetRequestCount(const std::string& path) const;
    int GetRequestCount() const;
    // The header block of the last request (request line included).
    std::string GetLastRequestHeaders() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_Impl;
};

} // namespace zt
