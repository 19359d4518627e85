// Reads HTTP/1.1 requests from the bytes of a connection, one at a time, and
// refuses what a small loopback server must not accept: over-long request
// lines or header blocks, bytes that are not text, bodies on GET, chunked
// bodies and bodies larger than a small limit (which a server may raise for
// the requests it names, up to a hard ceiling).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

struct HttpRequest {
    std::string m_Method;
    // The request target as sent ("/a/b?x=1").
    std::string m_Target;
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::string m_Body;

    // The target without its query.
    std::string GetPath() const;
    // The value of a header (name compared without case); empty when absent.
    std::string GetHeader(const std::string& name) const;
};

enum class HttpParseResult {
    NeedMore,
    Complete,
    Bad,
};

class HttpRequestParser {
public:
    static constexpr size_t kMaxRequestLineBytes = 8 * 1024;
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
    // No body limit goes past this, whatever a server asks for.
    static constexpr size_t kMaxRaisedBodyBytes = 32 * 1024 * 1024;

    // The largest body a request may carry, decided from its method, target
    // and headers (its body still empty); kMaxBodyBytes without one.
    using BodyLimit = std::function<size_t(const HttpRequest& head)>;

    HttpRequestParser() = default;
    explicit HttpRequestParser(BodyLimit bodyLimit) : m_BodyLimit(std::move(bodyLimit)) {}

    // Adds bytes and tries to read one request. After Complete the request is
    // in GetRequest() until Next(); after Bad the connection must end.
    HttpParseResult Feed(const char* bytes, size_t size);
    const HttpRequest& GetRequest() const { return m_Request; }
    // Drops the request just read; bytes after it start the next one.
    // Returns what the remaining bytes make of the next request.
    HttpParseResult Next();

private:
    HttpParseResult Parse();

    BodyLimit m_BodyLimit;
    std::string m_Pending;
    HttpRequest m_Request;
    size_t m_Consumed = 0;
    bool m_Bad = false;
};

} // namespace zt
