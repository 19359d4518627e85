// The request parser of the loopback servers: strict enough that any input a
// client can send either makes one well-formed request or is refused.
#include "HttpRequestParser.h"

#include <algorithm>
#include <cctype>

namespace zt {

namespace {

// An empty text is no token, so a header line that starts with its colon is refused.
// "Content-Length" passes, "Host " with a trailing space does not.
bool HttpParserIsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (!std::isalnum(c) && std::string("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string::npos)
            return false;
    }
    return true;
}

// Visible ASCII, spaces and tabs only.
bool HttpParserIsText(const std::string& text)
{
    for (unsigned char c : text) {
        // A lone '\r' or '\n' falls below 0x20, so neither can hide inside a request line or
        // header.
        if ((c < 0x20 && c != '\t') || c >= 0x7F)
            return false;
    }
    return true;
}

std::string HttpParserLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string HttpParserTrim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    // Nothing but blanks gives an empty result here, so `last` below always finds a character.
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string HttpRequest::GetPath() const
{
    // Without a '?', find gives npos and substr returns the whole target.
    return m_Target.substr(0, m_Target.find('?'));
}

std::string HttpRequest::GetHeader(const std::string& name) const
{
    std::string wanted = HttpParserLower(name);
    // The first header of that name wins. An absent header reads the same as one with an empty
    // value.
    for (const auto& header : m_Headers) {
        if (HttpParserLower(header.first) == wanted)
            return header.second;
    }
    return {};
}

HttpParseResult HttpRequestParser::Feed(const char* bytes, size_t size)
{
    if (m_Bad)
        return HttpParseResult::Bad;
    // While a finished request waits, new bytes are not kept; call Next() before feeding more.
    if (m_Consumed > 0)
        return HttpParseResult::Complete;
    m_Pending.append(bytes, size);
    return Parse();
}

HttpParseResult HttpRequestParser::Next()
{
    if (m_Bad)
        return HttpParseResult::Bad;
    // Bytes past the finished request stay and are parsed at once, so pipelined requests need no
    // further Feed().
    m_Pending.erase(0, m_Consumed);
    m_Consumed = 0;
    m_Request = HttpRequest();
    return Parse();
}

HttpParseResult HttpRequestParser::Parse()
{
    // m_Bad stays set, so every later Feed() or Next() answers Bad too.
    auto refuse = [this] {
        m_Bad = true;
        return HttpParseResult::Bad;
    };
    size_t lineEnd = m_Pending.find("\r\n");
    if (lineEnd == std::string::npos)
        return m_Pending.size() > kMaxRequestLineBytes ? refuse() : HttpParseResult::NeedMore;
    if (lineEnd > kMaxRequestLineBytes)
        return refuse();
    // Searched from the start because without headers the blank line begins at lineEnd itself.
    size_t headersEnd = m_Pending.find("\r\n\r\n");
    if (headersEnd == std::string::npos) {
        if (!HttpParserIsText(m_Pending.substr(0, lineEnd)))
            return refuse();
        return m_Pending.size() > kMaxHeaderBytes ? refuse() : HttpParseResult::NeedMore;
    }
    if (headersEnd + 4 > kMaxHeaderBytes)
        return refuse();

    HttpRequest request;
    // "METHOD TARGET HTTP/1.x"
    std::string line = m_Pending.substr(0, lineEnd);
    size_t first = line.find(' ');
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || !HttpParserIsText(line))
        return refuse();
    // In "GET /a HTTP/1.1" first is 3 and second is 6, which gives the target "/a" and the version
    // from 7 on.
    request.m_Method = line.substr(0, first);
    request.m_Target = line.substr(first + 1, second - first - 1);
    std::string version = line.substr(second + 1);
    if (!HttpParserIsToken(request.m_Method) || request.m_Target.empty() || request.m_Target[0] != '/'
        || request.m_Target.find(' ') != std::string::npos || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return refuse();

    size_t at = lineEnd + 2;
    // The "\r\n" at headersEnd closes the last header, so the find below always succeeds. Without
    // headers `at` already equals headersEnd + 2 and the loop is skipped.
    while (at < headersEnd + 2) {
        size_t end = m_Pending.find("\r\n", at);
        std::string header = m_Pending.substr(at, end - at);
        at = end + 2;
        size_t colon = header.find(':');
        if (colon == std::string::npos || !HttpParserIsToken(header.substr(0, colon)) || !HttpParserIsText(header))
            return refuse();
        request.m_Headers.emplace_back(header.substr(0, colon), HttpParserTrim(header.substr(colon + 1)));
    }

    if (!request.GetHeader("Transfer-Encoding").empty())
        return refuse();
    size_t bodyBytes = 0;
    std::string length = request.GetHeader("Content-Length");
    if (!length.empty()) {
        // Nine digits at most keep stoul within 999999999, and digits alone keep out signs and
        // lists.
        if (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos)
            return refuse();
        bodyBytes = std::stoul(length);
        // Parse() starts over on each Feed(), so m_BodyLimit may be asked several times for one
        // request while its body arrives.
        const size_t limit = m_BodyLimit ? std::min(m_BodyLimit(request), kMaxRaisedBodyBytes) : kMaxBodyBytes;
        if (bodyBytes > limit || (bodyBytes > 0 && (request.m_Method == "GET" || request.m_Method == "HEAD")))
            return refuse();
    }
    size_t bodyStart = headersEnd + 4;
    if (m_Pending.size() < bodyStart + bodyBytes)
        return HttpParseResult::NeedMore;
    request.m_Body = m_Pending.substr(bodyStart, bodyBytes);
    m_Request = std::move(request);
    // At least 4, so a value above 0 can tell Feed() that a request is waiting.
    m_Consumed = bodyStart + bodyBytes;
    return HttpParseResult::Complete;
}

} // namespace zt
