// Handing one request to libcurl: the method by what the request set, the
// header lines in the order they were added.
#include "ruckus/RequestBuilder.h"

#include "netlibs/RuckusLibraries.h"

#include <utility>

namespace qf::ruckus {

// Collects one request and turns it into libcurl options. The setters and public fields only store
// values; Flush then picks the method from them and installs everything on the handle. A refusal
// does not stop Flush, so the caller has to check IsRefused before it starts a transfer. libcurl
// does not copy the header list, so the builder, which frees it, must outlive the transfer.
RequestBuilder::RequestBuilder(RuckusSession* session, void* handle, std::string base)
    : m_Session(session), m_Handle(handle), m_Base(std::move(base))
{
}

RequestBuilder::~RequestBuilder()
{
    if (m_HeaderList)
        RuckusCurl::Get()->m_SlistFreeAll(m_HeaderList);
}

void RequestBuilder::SetHeader(const std::string& name, const std::string& value)
{
    if (HasLineBreak(name) || HasLineBreak(value)) {
        Refuse("the header " + name + " holds a line break");
        return;
    }
    // libcurl leaves out a header line that has nothing after the colon, so an empty value is
    // written as two quotes to make it go out.
    m_HeaderLines.push_back(name + ": " + (value.empty() ? std::string("\"\"") : value));
}

void RequestBuilder::Refuse(const std::string& reason)
{
    // The first reason wins. An empty one is replaced because IsRefused tells a refusal by its
    // text not being empty.
    if (m_Refusal.empty())
        m_Refusal = reason.empty() ? std::string("refused") : reason;
}

RequestBuilder::Method RequestBuilder::GetMethod() const
{
    // Only content counts: a request whose body is empty falls through to the later cases and may
    // go out as GET.
    if (!m_Body.empty())
        return Method::Post;
    if (m_ReadData)
        return Method::Put;
    if (m_HeadOnly)
        return Method::Head;
    return Method::Get;
}

void RequestBuilder::Flush()
{
    if (!m_Handle)
        return;
    const RuckusCurl& curl = *RuckusCurl::Get();
    CURL* handle = m_Handle;
    curl.m_EasySetOpt(handle, CURLOPT_URL, m_URL.c_str());
    switch (GetMethod()) {
    case Method::Post:
        curl.m_EasySetOpt(handle, CURLOPT_POST, 1L);
        // The size must be set before the body: COPYPOSTFIELDS copies that many bytes at once, and
        // without a size it would stop at the first zero byte.
        curl.m_EasySetOpt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Body.size()));
        curl.m_EasySetOpt(handle, CURLOPT_COPYPOSTFIELDS, m_Body.data());
        break;
    case Method::Put:
        curl.m_EasySetOpt(handle, CURLOPT_UPLOAD, 1L);
        curl.m_EasySetOpt(handle, CURLOPT_READFUNCTION, m_ReadCallback);
        curl.m_EasySetOpt(handle, CURLOPT_READDATA, m_ReadData);
        curl.m_EasySetOpt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_UploadSize));
        break;
    case Method::Head:
        curl.m_EasySetOpt(handle, CURLOPT_NOBODY, 1L);
        break;
    case Method::Get:
        curl.m_EasySetOpt(handle, CURLOPT_HTTPGET, 1L);
        break;
    }
    if (m_TimeoutSeconds > 0)
        curl.m_EasySetOpt(handle, CURLOPT_TIMEOUT, long(m_TimeoutSeconds));
    for (const std::string& line : m_HeaderLines) {
        // A failed append returns null and leaves the old list as it was. The result goes into a
        // local first, so that m_HeaderList still holds the old lines for the destructor to free.
        curl_slist* grown = curl.m_SlistAppend(m_HeaderList, line.c_str());
        if (!grown) {
            Refuse("the header list could not grow");
            return;
        }
        m_HeaderList = grown;
    }
    curl.m_EasySetOpt(handle, CURLOPT_HTTPHEADER, m_HeaderList);
}

std::string EscapeQueryValue(const std::string& value)
{
    static const char s_Hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size());
    // The byte must be unsigned: as a negative char, 0xE9 would give a negative index into s_Hex.
    // Here it gives 14 and 9, so "%E9".
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~';
        if (plain) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += s_Hex[c >> 4];
            escaped += s_Hex[c & 15];
        }
    }
    return escaped;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace qf::ruckus
