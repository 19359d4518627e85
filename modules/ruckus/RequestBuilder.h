// What one transfer of the back-end client sends: the request fills the
// builder in its CreateRequest (URL, method, body, headers, time-out) and the
// worker hands it to libcurl with Flush. The builder lives for one transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct curl_slist;

namespace qf::ruckus {

class RuckusSession;

class RequestBuilder {
public:
    // libcurl's read-callback signature, for uploads.
    using ReadCallback = size_t (*)(char* buffer, size_t size, size_t count, void* data);
    enum class Method { Get, Head, Post, Put };

    // `handle` is the worker's libcurl easy handle (null when the builder
    // only collects, as in tests).
    RequestBuilder(RuckusSession* session, void* handle, std::string base);
    ~RequestBuilder();
    RequestBuilder(const RequestBuilder&) = delete;
    RequestBuilder& operator=(const RequestBuilder&) = delete;

    RuckusSession* GetSession() const { return m_Session; }
    // The base followed by `uri`, no separator added (URIs begin with "/").
    void SetURI(const std::string& uri) { m_URL = m_Base + uri; }
    void SetAbsoluteURL(const std::string& url) { m_URL = url; }
    // Appends "name: value"; an empty value goes out as two double quotes.
    // A CR or LF in the name or value refuses the request, as it would
    // otherwise add header lines of its own.
    void SetHeader(const std::string& name, const std::string& value);
    // The whole transfer may take at most this long; 0: no limit.
    void SetTimeout(int64_t seconds) { m_TimeoutSeconds = seconds; }

    // The request's own fields of the method (see GetMethod).
    std::string m_Body;
    void* m_ReadData = nullptr;
    uint64_t m_UploadSize = 0;
    ReadCallback m_ReadCallback = nullptr;
    bool m_HeadOnly = false;

    // Marks the request as one that must not go out; the worker then fails
    // it without a transfer.
    void Refuse(const std::string& reason);
    bool IsRefused() const { return !m_Refusal.empty(); }
    const std::string& GetRefusal() const { return m_Refusal; }

    // Body beats upload beats HEAD beats GET.
    Method GetMethod() const;
    const std::string& GetURL() const { return m_URL; }
    const std::vector<std::string>& GetHeaderLines() const { return m_HeaderLines; }
    int64_t GetTimeout() const { return m_TimeoutSeconds; }

    // Installs URL, method and headers on the handle (nothing without one).
    void Flush();

private:
    RuckusSession* const m_Session;
    void* const m_Handle;
    const std::string m_Base;
    std::string m_URL;
    std::vector<std::string> m_HeaderLines;
    curl_slist* m_HeaderList = nullptr;
    int64_t m_TimeoutSeconds = 0;
    std::string m_Refusal;
};

// The request's value as it may stand in a URL query: every byte but
// letters, digits and "-._~" as "%XX", so that a value cannot add
// parameters or end the query.
std::string EscapeQueryValue(const std::string& value);
// True when `text` holds a CR or LF.
bool HasLineBreak(const std::string& text);

} // namespace qf::ruckus
