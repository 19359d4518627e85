// libcurl's multi interface performs the transfers without threads: the main
// thread's timer lets it read and write whatever the sockets allow and then
// hands finished transfers to their connections, so the connections' state,
// the shared resume bytes and the response queue are only ever touched there.
#include "zorb/wire/CoreNetwork.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"

#include "netlibs/RuckusLibraries.h"

#include "qf/LogBuffer.h"
#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>

namespace zorb {

namespace {

using qf::ruckus::RuckusCurl;

qf::log::LogBuffer s_NetworkLog("zorb", nullptr, true, false);

// These are compared exactly with m_ReturnContentType, which OnHeader stores in lower case and
// without parameters, so entries must be written the same way.
constexpr const char* kResumableTypes[] = {"application/zip", "application/binary", "application/octet-stream"};
// Both the text masking and the header check read this list, so a key added here is hidden in
// logged URLs, bodies and headers alike.
constexpr const char* kSecretKeys[] = {"rux_session_key", "authToken",  "receipt", "transactionId",
                                       "encryptedToken",  "sessionKey", "password"};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The cast to unsigned char in the lambda matters: passing a negative char to tolower is
    // undefined behaviour.
    return lower;
}

std::string Trimmed(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Reads the length of each sequence from its lead byte and then checks that the following bytes
// are continuation bytes. Empty text counts as valid.
bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of bytes that follow: 0xE2 shifted right
        // by 4 is 0xE, so two more are expected. 99 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 99;
        // The last byte of the sequence is at i + extra and must lie inside the text, so a
        // character cut off at the end is refused before the loop below could read past it.
        if (extra == 99 || i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// What the URL loading layer escapes in a URL given as text: bytes that may
// not stand in a URL (spaces, quotes, non-ASCII); reserved characters and
// escapes already made stay.
std::string PercentEscaped(const std::string& url)
{
    // The percent sign is in the list so that an existing "%20" is not turned into "%2520". A
    // space becomes "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (char ch : url) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || kAllowed.find(ch) != std::string_view::npos) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
    return escaped;
}

// Only https leaves the machine; plain http goes to the loopback address
// alone, as the rest of the client.
bool IsSendableURL(const std::string& url)
{
    // Only the first eight characters are lowered, enough to compare either scheme without regard
    // to case; the rest of the URL is left as it was.
    const std::string lower = Lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    if (lower.rfind("https://", 0) == 0)
        return url.size() > 8;
    if (lower.rfind("http://", 0) != 0)
        return false;
    std::string rest = url.substr(7);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos)
        return false;
    return IsAllowedServerBase("http://" + authority);
}

// The seven bases the version step recognises, in its order.
std::vector<std::string> RecognisedServers()
{
    std::vector<std::string> servers;
    for (ZorbService service : {ZorbService::Product, ZorbService::Drm, ZorbService::M2u, ZorbService::Tracking,
                                ZorbService::User, ZorbService::Ruckus, ZorbService::Director}) {
        const std::string& base = GetServerBase(service);
        // An empty base must not enter the list: addAppVersionToURL searches with find, and an
        // empty string is found in any URL, so every URL would count as recognised.
        if (!base.empty())
            servers.push_back(base);
    }
    return servers;
}

// Replaces what follows each occurrence of the marker, up to the first stop character or the end
// of the text, with three asterisks. The stop character itself stays, so the text around the value
// remains readable.
void MaskAfter(std::string& text, const std::string& marker, std::string_view stops)
{
    size_t from = 0;
    while ((from = text.find(marker, from)) != std::string::npos) {
        const size_t start = from + marker.size();
        size_t end = text.find_first_of(stops, start);
        if (end == std::string::npos)
            end = text.size();
        text.replace(start, end - start, "***");
        // The search goes on behind the three asterisks just written, so it moves forward each
        // time and the loop ends.
        from = start + 3;
    }
}

} // namespace

// Works on a copy and leaves the request itself untouched. It covers query and form parameters,
// JSON strings with or without spaces around the colon, and XML elements; "?authToken=abc&x=1"
// becomes "?authToken=***&x=1". Key names are matched with exact case here.
std::string MaskRequestSecrets(const std::string& text)
{
    std::string masked = text;
    for (const char* key : kSecretKeys) {
        // A form body starts with its first parameter.
        const std::string first = std::string(key) + "=";
        // When the key is the only parameter, find_first_of returns npos; min turns that into the
        // text's length, because substr throws for a position beyond the end.
        if (masked.rfind(first, 0) == 0)
            masked = first + "***" + masked.substr(std::min(masked.find_first_of("&#"), masked.size()));
        for (const char* lead : {"?", "&"})
            MaskAfter(masked, lead + std::string(key) + "=", "&#");
        MaskAfter(masked, "\"" + std::string(key) + "\":\"", "\"");
        MaskAfter(masked, "\"" + std::string(key) + "\" : \"", "\"");
        MaskAfter(masked, "<" + std::string(key) + ">", "<");
    }
    return masked;
}

// Unlike the text masking, this ignores case and accepts a key anywhere in the name, so
// "X-AuthToken" is treated as secret too.
bool IsSecretHeader(const std::string& name)
{
    const std::string lower = Lower(name);
    for (const char* key : kSecretKeys) {
        if (lower == Lower(key) || lower.find(Lower(key)) != std::string::npos)
            return true;
    }
    return false;
}

// One libcurl transfer and the multi handle every transfer shares.
class CoreNetwork::Transfer {
public:
    Transfer(CoreNetwork& owner, const RuckusCurl& curl) : m_Owner(owner), m_Curl(curl) {}
    // The handle leaves the multi handle before it is cleaned up, as libcurl requires, and the
    // header list is freed only afterwards because the easy handle points to it without copying.
    // Dropping the Running entry keeps Pump from reaching a destroyed transfer.
    ~Transfer()
    {
        if (m_Easy) {
            if (m_Added)
                m_Curl.m_MultiRemoveHandle(Multi(), m_Easy);
            m_Curl.m_EasyCleanup(m_Easy);
        }
        if (m_Headers)
            m_Curl.m_SlistFreeAll(m_Headers);
        Running().erase(m_Easy);
    }

    // Sets up the easy handle and hands it to the multi handle; no bytes are exchanged until Pump
    // runs. On false the caller destroys the object, and the destructor frees whatever had been
    // created by then.
    bool Start(const std::string& url, const Value& headers, const std::string& method, const Value::Bytes* body)
    {
        if (!Multi())
            return false;
        m_Easy = m_Curl.m_EasyInit();
        if (!m_Easy)
            return false;
        const RuckusCurl& c = m_Curl;
        c.m_EasySetOpt(m_Easy, CURLOPT_URL, url.c_str());
        c.m_EasySetOpt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        c.m_EasySetOpt(m_Easy, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
        // Redirects are not followed, so a request cannot be led on to a URL that IsSendableURL
        // has not checked. A 3xx answer reaches the owner as an ordinary finished answer.
        c.m_EasySetOpt(m_Easy, CURLOPT_FOLLOWLOCATION, 0L);
        c.m_EasySetOpt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
        c.m_EasySetOpt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
        c.m_EasySetOpt(m_Easy, CURLOPT_FRESH_CONNECT, 0L);
        c.m_EasySetOpt(m_Easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        c.m_EasySetOpt(m_Easy, CURLOPT_WRITEDATA, this);
        c.m_EasySetOpt(m_Easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        c.m_EasySetOpt(m_Easy, CURLOPT_HEADERDATA, this);
        // libcurl writes to this buffer for as long as the handle lives, so it is a member and not
        // a local. Finished passes its text on as the failure detail.
        c.m_EasySetOpt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        if (headers.IsDictionary()) {
            for (const auto& [name, value] : headers.Entries()) {
                // libcurl asks for compressed answers itself and decodes them.
                if (Lower(name) == "accept-encoding") {
                    c.m_EasySetOpt(m_Easy, CURLOPT_ACCEPT_ENCODING, value.AsText().c_str());
                    continue;
                }
                const std::string line = name + ": " + value.AsText();
                m_Headers = c.m_SlistAppend(m_Headers, line.c_str());
            }
        }
        // Without this header libcurl would add "Expect: 100-continue" to
        // larger bodies and wait for the server's go-ahead.
        m_Headers = c.m_SlistAppend(m_Headers, "Expect:");
        // libcurl keeps only the pointer to this list, which is why m_Headers is held until the
        // destructor.
        c.m_EasySetOpt(m_Easy, CURLOPT_HTTPHEADER, m_Headers);
        if (method == "POST") {
            c.m_EasySetOpt(m_Easy, CURLOPT_POST, 1L);
        } else if (!method.empty() && method != "GET") {
            // This changes only the method word. A PUT body is still supplied through the post
            // fields below.
            c.m_EasySetOpt(m_Easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        // A POST sets its body even when empty, since without post fields libcurl would ask its
        // read callback for data. For other methods an empty body is left out.
        if (body && (method == "POST" || !body->empty())) {
            // The size has to be set before COPYPOSTFIELDS: that option copies this many bytes,
            // and without a size it would stop at the first zero byte. The copy also means the
            // caller's body need not outlive this call.
            c.m_EasySetOpt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            c.m_EasySetOpt(m_Easy, CURLOPT_COPYPOSTFIELDS, body->empty() ? "" : reinterpret_cast<const char*>(body->data()));
        }
        if (c.m_MultiAddHandle(Multi(), m_Easy) != CURLM_OK)
            return false;
        m_Added = true;
        Running()[m_Easy] = this;
        EnsureTimer();
        return true;
    }

    // Pump calls this once the transfer is out of both the multi handle and the Running map. It
    // turns libcurl's result into one of the owner's three endings: finished, too large or failed.
    void Finished(CURLcode result)
    {
        // The owner may release this transfer (or start another) from here:
        // nothing of it is used after the call.
        CoreNetwork& owner = m_Owner;
        // Copied first because the error buffer belongs to this transfer, which the owner may
        // destroy during the calls below.
        const std::string failure = m_ErrorBuffer;
        if (result == CURLE_OK) {
            owner.connectionDidFinishLoading();
        } else if (owner.m_BodyTooLarge) {
            s_NetworkLog.GetStream() << "ZORB::Request " << owner.requestId << " stopped: its answer passed "
                              << kMaxAnswerBytes << " bytes\n";
            owner.goReceivedData.clear();
            // With the attempts used up and the received bytes cleared, the error handler cannot
            // resume the download and ask for the same oversized answer again.
            owner.noofAttempts = kMaxDownloadResumes;
            owner.handleConnectionErrorWithDescription("answer too large", "CoreNetwork", "");
        } else {
            const std::string description = m_Curl.m_EasyStrError(result);
            owner.didFailWithError(description, "curl", failure);
        }
    }

    // One step for all running transfers: wait if asked, let libcurl read and write, then settle
    // those that have ended. Returns true while any transfer is left, including one started by a
    // Finished call in this same step.
    static bool Pump(int waitMs)
    {
        const RuckusCurl* curl = RuckusCurl::Get();
        if (!curl || !s_Multi || Running().empty())
            return false;
        // The wait ends early when a socket becomes ready. The timer passes 0 and so never blocks
        // the main thread here.
        if (waitMs > 0)
            curl->m_MultiPoll(s_Multi, nullptr, 0, waitMs, nullptr);
        int running = 0;
        curl->m_MultiPerform(s_Multi, &running);
        int left = 0;
        while (CURLMsg* message = curl->m_MultiInfoRead(s_Multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = Running().find(message->easy_handle);
            if (found == Running().end())
                continue;
            Transfer* transfer = found->second;
            // The result is read before the handle is removed, since libcurl's message is no
            // longer valid after curl_multi_remove_handle.
            const CURLcode result = message->data.result;
            curl->m_MultiRemoveHandle(s_Multi, transfer->m_Easy);
            transfer->m_Added = false;
            // The entry must be gone before Finished runs: that call may destroy the transfer or
            // add a new one to this map, and nothing of the old entry may be used after it.
            Running().erase(found);
            transfer->Finished(result);
        }
        return !Running().empty();
    }

private:
    // Maps each easy handle to its transfer so that Pump can find the object a completion message
    // belongs to. The map does not own the transfers; the connections do.
    static std::map<CURL*, Transfer*>& Running()
    {
        static std::map<CURL*, Transfer*> running;
        return running;
    }
    // Creates the shared handle on first use, after libcurl's global initialisation. It is null if
    // creation failed, and then Start gives up.
    CURLM* Multi()
    {
        if (!s_Multi) {
            m_Curl.m_GlobalInit(CURL_GLOBAL_DEFAULT);
            s_Multi = m_Curl.m_MultiInit();
        }
        return s_Multi;
    }
    // One timer serves all transfers. It is set up when a transfer starts and cancels itself once
    // Pump reports that none is left, so nothing is polled while idle.
    static void EnsureTimer()
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        if (s_Timer && queue.IsTimerValid(*s_Timer))
            return;
        s_Timer = queue.AddTimer(1.0 / 60.0, true, [] {
            if (!Pump(0) && s_Timer) {
                qf::MainThreadQueue::Get().CancelTimer(*s_Timer);
                s_Timer.reset();
            }
        });
    }

    // Returning a count other than the one offered makes libcurl abort the transfer; that is how
    // the owner's refusal of an oversized answer stops the download.
    static size_t OnBody(char* bytes, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t length = size * count;
        return transfer->m_Owner.didReceiveData(reinterpret_cast<const uint8_t*>(bytes), length) ? length : 0;
    }

    // libcurl calls this once per header line. The status line opens a block, the fields fill it
    // in, and the empty line closes it and passes the collected values to the owner.
    static size_t OnHeader(char* bytes, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t length = size * count;
        std::string line(bytes, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // More than one header block can arrive for a request, for example an interim 1xx answer
        // before the final one, so each status line drops what the previous block left.
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->m_Status = 0;
            transfer->m_ContentType.clear();
            transfer->m_ContentRange.clear();
            const size_t space = line.find(' ');
            // The code follows the first space: "HTTP/1.1 206 Partial Content" gives 206. Without
            // a space the status stays 0.
            if (space != std::string::npos)
                transfer->m_Status = std::atoi(line.c_str() + space + 1);
        } else if (line.empty()) {
            transfer->m_Owner.didReceiveResponse(transfer->m_Status, transfer->m_ContentType, transfer->m_ContentRange);
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            const std::string name = Lower(line.substr(0, colon));
            std::string value = Trimmed(line.substr(colon + 1));
            // "Application/ZIP; charset=x" is stored as "application/zip", the form the owner's
            // type comparisons expect.
            if (name == "content-type")
                transfer->m_ContentType = Lower(Trimmed(value.substr(0, value.find(';'))));
            else if (name == "content-range")
                transfer->m_ContentRange = value;
        }
        return length;
    }

    // A plain reference: the owner holds this transfer in theConnection and must outlive it.
    CoreNetwork& m_Owner;
    const RuckusCurl& m_Curl;
    CURL* m_Easy = nullptr;
    curl_slist* m_Headers = nullptr;
    bool m_Added = false;
    int m_Status = 0;
    std::string m_ContentType;
    std::string m_ContentRange;
    char m_ErrorBuffer[CURL_ERROR_SIZE] = {};

    static inline CURLM* s_Multi = nullptr;
    static inline std::optional<qf::MainThreadQueue::TimerId> s_Timer;
};

CoreNetwork::CoreNetwork() = default;

// Cancelling also destroys the transfer, which refers back to this object. A running download's
// bytes survive only if they go to the shared store; m_OwnResumeBytes ends with the object.
CoreNetwork::~CoreNetwork()
{
    CancelRequest();
}

// One store for the whole program, used by the connections whose usesSharedResumeBytes is set; it
// lets a later connection continue what an earlier one had received.
Value::Bytes& CoreNetwork::dCachedData()
{
    static Value::Bytes cached;
    return cached;
}

int& CoreNetwork::downloadedBytesSize()
{
    static int size = 0;
    return size;
}

bool CoreNetwork::PumpTransfers(int waitMs)
{
    return Transfer::Pump(waitMs);
}

// True from a successful Start until Release, so it already reads false once an ending has been
// handled, unless a resume has begun.
bool CoreNetwork::IsRunning() const
{
    return theConnection != nullptr;
}

Value::Bytes& CoreNetwork::ResumeBytes()
{
    return usesSharedResumeBytes ? dCachedData() : m_OwnResumeBytes;
}

bool CoreNetwork::IsResumableType() const
{
    return std::any_of(std::begin(kResumableTypes), std::end(kResumableTypes),
                       [this](const char* type) { return m_ReturnContentType == type; });
}

// Adds the version and language only to URLs that contain one of the recognised bases; others come
// back unchanged. With an existing query they go in front: "?a=1" becomes
// "?appVer=V&appLang=L&a=1".
std::string CoreNetwork::addAppVersionToURL(const std::string& url)
{
    std::string copy = url;
    const std::vector<std::string> servers = RecognisedServers();
    if (std::none_of(servers.begin(), servers.end(),
                     [&](const std::string& server) { return copy.find(server) != std::string::npos; }))
        return copy;
    const CoreUserInfo& info = mtxUserInfo();
    const std::string& version = info.m_AppVersion;
    const std::string& language = info.m_LangCode;
    const size_t hash = copy.find('#');
    const size_t question = copy.find('?');
    // A question mark counts as a query only if something follows it before the fragment. One that
    // stands after the hash belongs to the fragment.
    const bool hasQuery = question != std::string::npos && question + 1 < copy.size() &&
                          (hash == std::string::npos || question + 1 < hash) && copy[question + 1] != '#';
    if (hasQuery) {
        copy.insert(question + 1, "appVer=" + version + "&appLang=" + language + "&");
        return copy;
    }
    const std::string added = question == std::string::npos
                                  ? "?appVer=" + version + "&appLang=" + language
                                  : "&appVer=" + version + "&appLang=" + language + "&";
    const std::string fragment = hash == std::string::npos ? std::string() : copy.substr(hash + 1);
    if (!fragment.empty()) {
        // The additions go in front of the hash, because a server never receives what follows it.
        const size_t last = copy.rfind("#" + fragment);
        copy.insert(last, added);
    } else {
        copy += added;
    }
    return copy;
}

bool CoreNetwork::NetworkingURLPostRequest(const std::string& url, const Value::Bytes& body, const Value& headers)
{
    return Start(addAppVersionToURL(url), headers, "POST", &body);
}

// Remembers the URL so that a broken download can be asked for again, and adds the byte range if
// one is set. A body is passed on only for PUT.
bool CoreNetwork::NetworkingURLRequest(const std::string& url, const Value& headers, const std::string& method,
                                       const Value::Bytes& body)
{
    m_LastRequestURL = addAppVersionToURL(url);
    Value sent = headers.IsDictionary() ? headers : Value::MakeDictionary();
    if (startingByteIdx > 0) {
        // With startingByteIdx 1000 the header is "bytes=1000-", meaning everything from there on;
        // with endingByteIdx 1999 as well it is "bytes=1000-1999", both ends included.
        std::string range = "bytes=" + std::to_string(startingByteIdx) + "-";
        if (endingByteIdx > 0)
            range += std::to_string(endingByteIdx);
        sent.SetText("Range", range);
    }
    return Start(m_LastRequestURL, sent, method, method == "PUT" ? &body : nullptr);
}

bool CoreNetwork::Start(const std::string& url, const Value& headers, const std::string& method,
                        const Value::Bytes* body)
{
    // Escaping comes first so that the check below sees exactly the text that is handed to
    // libcurl.
    const std::string escaped = PercentEscaped(url);
    if (!IsSendableURL(escaped)) {
        s_NetworkLog.GetStream() << "ZORB::Request " << requestId << " refused: only https, or http to the loopback address, is sent: "
                          << MaskRequestSecrets(escaped) << '\n';
        return false;
    }
    const RuckusCurl* curl = RuckusCurl::Get();
    if (!curl) {
        s_NetworkLog.GetStream() << "ZORB::Request " << requestId << " not sent: libcurl cannot be loaded\n";
        return false;
    }
    // URL, headers and body pass through the masking functions before they are printed; any new
    // output here needs the same.
    if (IsDebugOutputEnabled()) {
        PRINT_LOG("*************************Sending Request: Begin********************");
        PRINT_LOG("REQUEST ID: " + std::to_string(requestId));
        PRINT_LOG("URL: " + MaskRequestSecrets(escaped));
        PRINT_LOG(method == "POST" ? std::string("TYPE: POST") : "TYPE: " + method);
        PRINT_LOG("HEADERS: ");
        if (headers.IsDictionary()) {
            for (const auto& [name, value] : headers.Entries())
                PRINT_LOG("KEY: " + name + " :: VALUE: " + (IsSecretHeader(name) ? std::string("***") : value.AsText()));
        }
        if (method == "POST" && body)
            PRINT_LOG("BODY: " + MaskRequestSecrets(std::string(body->begin(), body->end())));
        PRINT_LOG("*************************Sending Request: End********************");
    }
    CoreController& controller = CoreController::Get();
    controller.requestStartTime = qf::MainThreadQueue::Get().Now();
    controller.bReceivedResponse = false;
    controller.iRunningRequestId = requestId;

    // A connection runs one transfer at a time. Starting again drops a running one without keeping
    // its bytes or queueing an entry; CancelRequest is the call that keeps them.
    theConnection.reset();
    auto transfer = std::make_unique<Transfer>(*this, *curl);
    if (!transfer->Start(escaped, headers, method, body))
        return false;
    // Stored only after a successful start, so IsRunning stays false when this function returns
    // false.
    theConnection = std::move(transfer);
    goReceivedData.clear();
    m_BodyTooLarge = false;
    m_RangeStart = -1;
    return true;
}

// Runs once per header block, before that block's body. It clears the received bytes so that the
// body starts empty.
void CoreNetwork::didReceiveResponse(int status, const std::string& contentType, const std::string& contentRange)
{
    statusCode = status;
    m_ReturnContentType = contentType;
    m_RangeStart = -1;
    // "bytes START-END/SIZE"
    if (contentRange.rfind("bytes ", 0) == 0) {
        const char* digits = contentRange.c_str() + 6;
        char* end = nullptr;
        const long long start = std::strtoll(digits, &end, 10);
        if (end != digits && *end == '-' && start >= 0)
            m_RangeStart = start;
    }
    CoreController::Get().bReceivedResponse = true;
    goReceivedData.clear();
    PRINT_LOG("Request ID: " + std::to_string(requestId));
    PRINT_LOG("Response MIME Type: " + contentType);
    PRINT_LOG("Response Status Code: " + std::to_string(status));
}

bool CoreNetwork::didReceiveData(const uint8_t* bytes, size_t size)
{
    // The limit is checked before the bytes are added, so goReceivedData never grows past
    // kMaxAnswerBytes.
    if (goReceivedData.size() + size > kMaxAnswerBytes) {
        m_BodyTooLarge = true;
        return false;
    }
    goReceivedData.insert(goReceivedData.end(), bytes, bytes + size);
    downloadedBytesSize() = static_cast<int>(goReceivedData.size());
    return true;
}

// The fields that every queue entry shares, all stored as text. The callers add "response",
// "download" or "error" to show how the request ended.
Value CoreNetwork::EntryHead() const
{
    Value entry = Value::MakeDictionary();
    entry.SetText("state", std::to_string(networkState));
    entry.SetText("requestId", std::to_string(requestId));
    entry.SetText("moduleId", std::to_string(moduleId));
    entry.SetText("moduleState", std::to_string(moduleState));
    entry.SetText("itemSellId", std::to_string(itemSellId));
    if (itemIdentifier)
        entry.SetText("itemIdentifier", *itemIdentifier);
    return entry;
}

void CoreNetwork::QueueEntry(Value entry)
{
    CoreController::Get().responseQ.push_back(std::move(entry));
}

// Destroys the transfer and gives back the body's memory, which clear alone would keep. Anything
// still needed from goReceivedData must be moved or copied out first.
void CoreNetwork::Release()
{
    theConnection.reset();
    goReceivedData.clear();
    goReceivedData.shrink_to_fit();
}

// Reached whenever the transfer itself succeeded, whatever the status. Errors from 400 up go to
// the error handler, packs are queued as data, and everything else is queued as text.
void CoreNetwork::connectionDidFinishLoading()
{
    if (statusCode >= 400) {
        // An error page is never part of a pack.
        goReceivedData.clear();
        handleConnectionErrorWithDescription(std::to_string(statusCode), "", "");
        return;
    }
    // A JSON answer or one without a type is treated as text even in the download state, so it is
    // not handed on as a pack.
    const bool download =
        networkState == kDownloadItemState && !m_ReturnContentType.empty() && m_ReturnContentType != "application/json";
    if (download) {
        Value::Bytes& held = ResumeBytes();
        if (resumingDownload) {
            // Only the rest of the held bytes continues them; a whole body
            // (the server ignored the range) replaces them.
            if (statusCode == 206 && m_RangeStart == static_cast<int64_t>(held.size())) {
                held.insert(held.end(), goReceivedData.begin(), goReceivedData.end());
            } else if (statusCode == 200) {
                held = std::move(goReceivedData);
            } else {
                // Emptied so that the error handler neither adds these bytes to the held ones nor
                // tries another resume.
                goReceivedData.clear();
                handleConnectionErrorWithDescription(std::to_string(statusCode), "CoreNetwork",
                                                     "the answer does not continue the held bytes");
                return;
            }
            // The complete pack moves back to goReceivedData, so resumed and uninterrupted
            // downloads share the code below. The store is emptied so the next download does not
            // continue from old bytes.
            goReceivedData = std::move(held);
            held.clear();
            held.shrink_to_fit();
            resumingDownload = false;
        }
        Value entry = EntryHead();
        entry.SetText("download", "1");
        entry.Set("response", Value::MakeData(std::move(goReceivedData)));
        noofAttempts = 0;
        QueueEntry(std::move(entry));
        Release();
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(goReceivedData.data()), goReceivedData.size());
    Value entry = EntryHead();
    // A body that is not valid UTF-8 gives an empty response text, but the entry is still queued,
    // so the request is answered either way.
    entry.SetText("response", IsValidUtf8(text) ? Trimmed(text) : std::string());
    QueueEntry(std::move(entry));
    Release();
}

void CoreNetwork::didFailWithError(const std::string& description, const std::string& domain,
                                   const std::string& failure)
{
    handleConnectionErrorWithDescription(description, domain, failure);
}

// Either resumes a broken download or reports the failure. Resuming needs the download state,
// attempts left, a resumable type and at least one new byte; callers that want a final failure
// clear goReceivedData first.
void CoreNetwork::handleConnectionErrorWithDescription(const std::string& description, const std::string& domain,
                                                       const std::string& failure)
{
    if (networkState == kDownloadItemState && noofAttempts < kMaxDownloadResumes && !goReceivedData.empty() &&
        IsResumableType()) {
        Value::Bytes& held = ResumeBytes();
        held.insert(held.end(), goReceivedData.begin(), goReceivedData.end());
        downloadedBytesSize() = 0;
        resumingDownload = true;
        ++noofAttempts;
        PRINT_LOG("download Failed: Attempted: " + std::to_string(noofAttempts));
        // The bytes were copied to the store above, so the old transfer and its buffer can go
        // before the new request starts.
        Release();
        // The next byte wanted has the index of the held size: with 1000 bytes held, numbered 0 to
        // 999, the request asks for "bytes=1000-".
        startingByteIdx = static_cast<int>(held.size());
        const std::string url = m_LastRequestURL;
        if (NetworkingURLRequest(url, Value::MakeDictionary(), "GET"))
            return;
        // The resume could not even start: the download fails as below.
    }
    s_NetworkLog.GetStream() << "WARNING!!!! Connection Error. REQUEST ID: " << requestId
                      << " - Please check network settings and server address.\n"
                      << "WARNING!!!! Connection Error. Description: " << description << " \n"
                      << "WARNING!!!! Connection Error. Domain: " << domain << " \n"
                      << "WARNING!!!! Connection Error. Failure: " << failure << " \n"
                      << "WARNING!!!! Connection Error. State: " << GetStateName(networkState, moduleId, moduleState)
                      << " \n";
    noofAttempts = 0;
    // Start set this to false. A connection that failed before any header arrived must set it
    // here, as didReceiveResponse never ran.
    CoreController::Get().bReceivedResponse = true;
    Value entry = EntryHead();
    entry.SetText("error", "1");
    QueueEntry(std::move(entry));
    Release();
    if (networkState == 3 || networkState == 4 || networkState == 5)
        SetPreviousGetUIDFailed(true);
}

// Stops the transfer without queueing an entry, so no response or error follows. Does nothing when
// idle, which also makes a second call harmless.
void CoreNetwork::CancelRequest()
{
    if (!theConnection)
        return;
    // Bytes of a resumable pack are kept for a later request; those of any other answer are
    // dropped by Release.
    if (networkState == kDownloadItemState && !goReceivedData.empty() && IsResumableType()) {
        Value::Bytes& held = ResumeBytes();
        held.insert(held.end(), goReceivedData.begin(), goReceivedData.end());
    }
    downloadedBytesSize() = 0;
    Release();
}

} // namespace zorb
