// The worker's loop, the authentication chain and the transfer. Every
// transfer is bounded: no redirects, verified TLS, only the URL's own scheme
// (https, or plain http to a loopback host), a connect time-out, a low-speed
// limit and a body cap. The transfer runs through a multi handle over the one
// easy handle, so that Stop can wake the worker and abort it at once.
#include "ruckus/RuckusThread.h"

#include "netlibs/RuckusLibraries.h"
#include "qf/LogBuffer.h"
#include "ruckus/JSONNode.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusLobbyRequests.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/RuckusSettings.h"
#include "ruckus/XMLNode.h"
#include "zorb/ServerSettings.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qf::ruckus {

namespace {

bool RuckusIsLoopbackHost(const std::string& host)
{
    // libcurl's URL parser hands an IPv6 host back in brackets, hence the bracketed spelling
    // beside the bare one.
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    in_addr address {};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Whether the URL may be asked at all, and whether it goes to loopback.
bool RuckusCheckURL(const RuckusCurl& curl, const std::string& url, bool& loopback)
{
    CURLU* parsed = curl.m_URL();
    if (!parsed)
        return false;
    bool ok = curl.m_URLSet(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    std::string scheme;
    std::string host;
    // The first failure sticks: once ok is false no further part is read and the whole URL is
    // refused. The part is allocated by libcurl, so it is copied and then released with libcurl's
    // own free function.
    auto take = [&](CURLUPart which, std::string& into) {
        char* part = nullptr;
        if (ok && curl.m_URLGet(parsed, which, &part, 0) == CURLUE_OK) {
            into = part;
            curl.m_Free(part);
            return;
        }
        ok = false;
    };
    take(CURLUPART_SCHEME, scheme);
    take(CURLUPART_HOST, host);
    curl.m_URLCleanup(parsed);
    if (!ok)
        return false;
    // Written only when the URL parsed, so the caller has to initialise its flag.
    loopback = RuckusIsLoopbackHost(host);
    return scheme == "https" || (scheme == "http" && loopback);
}

// libcurl's process-wide set-up, once, before the first handle.
bool RuckusInitCurl(const RuckusCurl& curl)
{
    // The static makes the first call do the work, even with several workers starting at once, and
    // the outcome is kept: after a failure later workers get false as well, without another try.
    static const bool s_Initialised = curl.m_GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return s_Initialised;
}

// The names in the table include the colon, so a longer header name that merely starts like one of
// them does not match. Case is ignored, as HTTP header names have none.
bool RuckusHeaderIsSecret(const std::string& line)
{
    static const char* const s_Secrets[] = {"rux_session_key:", "rux_auth_params:", "content-md5:"};
    for (const char* secret : s_Secrets) {
        const size_t length = std::strlen(secret);
        if (line.size() >= length && strncasecmp(line.c_str(), secret, length) == 0)
            return true;
    }
    return false;
}

// Declared ahead because DoRequest installs it, while the definition stands at the end of the
// file.
int RuckusDebugCallback(CURL*, curl_infotype kind, char* text, size_t length, void*);

} // namespace

// Works line by line, because one call may carry a whole header block. A last line without a
// newline ends at the end of the text, which also ends the loop.
std::string MaskSecretHeaders(const std::string& text)
{
    std::string masked;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, next - start);
        if (RuckusHeaderIsSecret(line)) {
            const size_t colon = line.find(':');
            // The line keeps the ending it had, so "rux_session_key: abc\r\n" becomes
            // "rux_session_key: ***\r\n" and a line without an ending gets none. The colon is
            // certain to be found, since the match included it.
            const bool crlf = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
            const bool lf = !crlf && !line.empty() && line.back() == '\n';
            line = line.substr(0, colon + 1) + " ***" + (crlf ? "\r\n" : lf ? "\n" : "");
        }
        masked += line;
        start = next;
    }
    return masked;
}

// The session, the settings and the curl table are held by reference and must outlive the worker.
// If libcurl's set-up fails the handles stay null, the thread still runs, and DoRequest fails each
// transfer with CURLE_FAILED_INIT.
RuckusThread::RuckusThread(RuckusSession& session, const RuckusSettings& settings, const RuckusCurl& curl)
    : m_Session(session), m_Settings(settings), m_Curl(curl), m_ClientVersion(zorb::GetRuckusClientVersion())
{
    if (RuckusInitCurl(m_Curl)) {
        m_Handle = m_Curl.m_EasyInit();
        m_Multi = m_Curl.m_MultiInit();
    }
    // Started last, when the handles and all other members are ready, so the worker can use them
    // without a lock.
    m_Thread = std::thread([this] { Run(); });
}

// The join has to come before the clean-up, because the worker uses both handles until Run
// returns. Run itself cancels what is left in the queue.
RuckusThread::~RuckusThread()
{
    Stop();
    m_Thread.join();
    if (m_Multi)
        m_Curl.m_MultiCleanup(static_cast<CURLM*>(m_Multi));
    if (m_Handle)
        m_Curl.m_EasyCleanup(static_cast<CURL*>(m_Handle));
}

// With no base address and an empty queue, the first call leaves two entries: the server-address
// request and then the caller's. A second call while those still wait adds only its own request.
void RuckusThread::Add(const Ref<RuckusRequestBase>& request)
{
    ScopedThreadLock lock(m_Lock);
    if (m_Session.GetBaseURL().empty() && m_Queue.empty()) {
        Ref<RuckusRequestBase> server(new RuckusRequestZORBServerURL(m_Session));
        server->GetMonitor().Set(RuckusRequestBase::ProgressQueued);
        m_Queue.push_back(server);
    }
    request->GetMonitor().Change(RuckusRequestBase::ProgressNew, RuckusRequestBase::ProgressQueued);
    m_Queue.push_back(request);
    m_Wake.Set(1);
}

void RuckusThread::Stop()
{
    {
        // The flag changes under the pause lock so that it cannot flip between Pause's check and
        // its going to sleep. Otherwise the notification could be lost and the pause would run its
        // full length.
        std::lock_guard<std::mutex> lock(m_PauseLock);
        m_Running.store(false);
    }
    // The worker can be waiting in three places, and each needs its own wake: the pause between
    // passes, the idle wait in Run, and the poll inside a transfer. A multi wake-up sent just
    // before the poll still makes that poll return at once.
    m_PauseWake.notify_all();
    m_Wake.Set(1);
    if (m_Multi)
        m_Curl.m_MultiWakeup(static_cast<CURLM*>(m_Multi));
}

void RuckusThread::FlushEvents()
{
    // Held while the callbacks run, so other threads' Add calls and the worker's next look at the
    // queue wait until the last callback has returned.
    ScopedThreadLock lock(m_Lock);
    // Taken out first: a callback may add requests that finish meanwhile,
    // and those wait for the next tick.
    std::deque<Ref<RuckusRequestBase>> finished;
    finished.swap(m_Finished);
    for (const Ref<RuckusRequestBase>& request : finished)
        request->InvokeCallback();
}

void RuckusThread::Run()
{
    while (m_Running.load()) {
        m_Wake.Wait(1, 0);
        Ref<RuckusRequestBase> request;
        {
            // The lock covers only the taking of the request. It is released before the transfer,
            // so Add does not block for as long as the network takes.
            ScopedThreadLock lock(m_Lock);
            if (!m_Running.load())
                break;
            if (!m_Queue.empty()) {
                request = m_Queue.front();
                m_Queue.pop_front();
                // One request is taken per wake, so the worker wakes itself again while more are
                // waiting.
                if (!m_Queue.empty())
                    m_Wake.Set(1);
            }
        }
        if (request) {
            request->GetMonitor().Change(RuckusRequestBase::ProgressQueued, RuckusRequestBase::ProgressRunning);
            DoRequestFromQueue(*request);
        }
    }
    // What never ran is cancelled: its callback does not run.
    ScopedThreadLock lock(m_Lock);
    // Finished requests whose callbacks have not been flushed by now are dropped too, so no
    // callback runs after the worker has ended.
    for (const Ref<RuckusRequestBase>& request : m_Queue)
        request->FinishWithoutTransfer(RuckusRequestBase::ResultCancelled);
    m_Queue.clear();
    m_Finished.clear();
}

bool RuckusThread::Pause(float seconds)
{
    // The predicate is checked again after each wake, so a spurious one does not cut the pause
    // short. A zero or negative time skips the wait and just reports whether the worker goes on.
    std::unique_lock<std::mutex> lock(m_PauseLock);
    if (seconds > 0.0f)
        m_PauseWake.wait_for(lock, std::chrono::duration<float>(seconds), [this] { return IsStopping(); });
    return !IsStopping();
}

// Each "continue" below means "pause, then another pass", and each "break" is final. With a retry
// count of 3, passes 0 to 2 may work and pass 3 gives up; a count of 0 fails without any transfer.
// Failed transfers are final, while a missing user id, a missing key, a refused local answer or an
// expired key lead to another pass.
void RuckusThread::DoRequestFromQueue(RuckusRequestBase& request)
{
    const int attempts = request.GetRetryCount();
    const float pause = request.GetRetrySleep();
    const uint32_t flags = request.GetFlags();
    const bool needsUser = (flags & RuckusRequestBase::RequiresUser) != 0;
    const bool authenticated = (flags & (RuckusRequestBase::RequiresUser | RuckusRequestBase::RequiresSessionKey)) != 0;
    int32_t state = RuckusRequestBase::ResultFailed;
    for (int pass = 0;; ++pass) {
        if (pass > 0 && !Pause(pause))
            break;
        if (pass >= attempts || IsStopping()) {
            // Replaces what the last pass left, so an authenticated request that is answered 401
            // until its passes run out ends as failed, not as unauthorised.
            state = RuckusRequestBase::ResultFailed;
            break;
        }
        // The result is deliberately not looked at: what counts is whether the session has a user
        // id afterwards. If not, the lookup and creation below still get their turn.
        if (needsUser && m_Session.GetCredentials().m_UserID.empty())
            DoRequestAuthentication();
        if (needsUser && m_Session.GetCredentials().m_UserID.empty() && DoRequestUserID() != RuckusRequestBase::ResultSuccess) {
            // Makes DoRequestUserID return at once on later passes instead of asking the server
            // again.
            m_Session.SetUserLookupFailed(true);
            continue;
        }
        if (authenticated && m_Session.GetCredentials().m_SessionKey.empty()
            && DoRequestSessionKey() != RuckusRequestBase::ResultSuccess) {
            // Dropping the user id makes the next pass of a request that needs a user start again
            // from the lookup, in case the id was the reason no key was given.
            m_Session.SetUserID(std::string());
            continue;
        }
        if (flags & RuckusRequestBase::LocalOnly) {
            state = DoDummyRequest(request);
            if (state == RuckusRequestBase::ResultFailed)
                continue;
            break;
        }
        state = DoRequest(request);
        if (state == RuckusRequestBase::ResultUnauthorised && authenticated) {
            // With the key emptied, the next pass fetches a new one before repeating the request.
            m_Session.SetSessionKey(std::string());
            continue;
        }
        break;
    }
    // A request the stop interrupted is cancelled, whatever its pass gave.
    const bool cancelled = IsStopping();
    if (cancelled)
        state = RuckusRequestBase::ResultCancelled;
    // The result is stored before the monitor is set to done at the end, so whoever sees the
    // request done reads its final result.
    request.SetRequestResult(state);
    {
        ScopedThreadLock lock(m_Lock);
        // The request in hand has already left the queue, so it is not touched. This matters for a
        // login run by DoRequestAuthentication: its failure cancels what waits behind, while the
        // request that needed the login carries on.
        if (state != RuckusRequestBase::ResultSuccess && (flags & RuckusRequestBase::CancelQueueOnFailure)) {
            for (const Ref<RuckusRequestBase>& queued : m_Queue)
                queued->FinishWithoutTransfer(RuckusRequestBase::ResultCancelled);
            m_Queue.clear();
        }
        // Queued for its callback before it is published as done, so that a
        // tick after a poller saw it done runs the callback.
        if (!cancelled && request.HasCallback())
            m_Finished.push_back(Ref<RuckusRequestBase>(&request));
    }
    request.GetMonitor().Set(RuckusRequestBase::ProgressDone);
}

int32_t RuckusThread::DoRequestAuthentication()
{
    // Without a login request for the current application the step ends here. Otherwise the login
    // runs through DoRequestFromQueue, not DoRequest, so it gets its own passes and its flags can
    // cancel the queue. It was never queued, so its progress is set to running directly.
    Ref<RuckusRequestBase> authentication = m_Session.CreateAuthenticationRequest();
    if (!authentication)
        return RuckusRequestBase::ResultUnauthorised;
    authentication->GetMonitor().Set(RuckusRequestBase::ProgressRunning);
    DoRequestFromQueue(*authentication);
    return authentication->GetRequestResult();
}

int32_t RuckusThread::DoRequestUserID()
{
    // Lookup and creation are single transfers through DoRequest, without passes of their own. The
    // id found by the lookup is stored here; the creation request is given the session itself, and
    // nothing is copied out of it here.
    const RuckusSession::Credentials credentials = m_Session.GetCredentials();
    if (credentials.m_UserLookupFailed)
        return RuckusRequestBase::ResultFailed;
    Ref<RuckusRequestGetUserIndirect> lookup(
        new RuckusRequestGetUserIndirect(credentials.m_Application, credentials.m_ApplicationUserID));
    if (DoRequest(*lookup) == RuckusRequestBase::ResultSuccess) {
        m_Session.SetUserID(lookup->GetUserID());
        return RuckusRequestBase::ResultSuccess;
    }
    Ref<RuckusRequestPostUser> creation(new RuckusRequestPostUser(m_Session));
    return DoRequest(*creation);
}

int32_t RuckusThread::DoRequestSessionKey()
{
    // The token is asked for on behalf of a user, so without an id this fails before anything is
    // sent.
    if (m_Session.GetCredentials().m_UserID.empty())
        return RuckusRequestBase::ResultFailed;
    Ref<RuckusRequestGetToken> token(new RuckusRequestGetToken(m_Session));
    return DoRequest(*token);
}

int32_t RuckusThread::DoDummyRequest(RuckusRequestBase& request)
{
    // Picks the same setter a real answer would reach, but with an empty document, or a null
    // pointer and length 0 for a nimbox request. A setter of a local request must cope with that;
    // returning false asks for another pass.
    bool accepted = false;
    if (request.HasFlag(RuckusRequestBase::NimboxRequest))
        accepted = request.SetNimboxResponse(nullptr, 0);
    else if (request.HasFlag(RuckusRequestBase::JsonAnswer))
        accepted = request.SetDocument(JSONNode());
    else
        accepted = request.SetDocument(XMLNode());
    return accepted ? RuckusRequestBase::ResultSuccess : RuckusRequestBase::ResultFailed;
}

int32_t RuckusThread::DoRequest(RuckusRequestBase& request)
{
    CURL* handle = static_cast<CURL*>(m_Handle);
    CURLM* multi = static_cast<CURLM*>(m_Multi);
    if (!handle || !multi) {
        request.SetCurlError(CURLE_FAILED_INIT);
        return RuckusRequestBase::ResultFailed;
    }
    const bool nimbox = request.HasFlag(RuckusRequestBase::NimboxRequest);
    const bool authenticated = request.HasFlag(RuckusRequestBase::RequiresUser | RuckusRequestBase::RequiresSessionKey);
    const std::string base = nimbox ? m_Session.GetNimboxBaseURL() : m_Session.GetBaseURL();
    const std::string userAgent = m_Session.GetUserAgent();

    // Clears every option of the previous request, such as a fresh connection or a CA file, while
    // libcurl keeps its open connections for reuse. Whatever a transfer relies on therefore has to
    // be set again below.
    m_Curl.m_EasyReset(handle);
    m_Curl.m_EasySetOpt(handle, CURLOPT_WRITEFUNCTION, &RuckusThread::ReceiveData);
    m_Curl.m_EasySetOpt(handle, CURLOPT_WRITEDATA, this);
    m_Curl.m_EasySetOpt(handle, CURLOPT_HEADERFUNCTION, &RuckusThread::ReceiveHeader);
    m_Curl.m_EasySetOpt(handle, CURLOPT_HEADERDATA, this);
    m_Curl.m_EasySetOpt(handle, CURLOPT_DEBUGFUNCTION, &RuckusDebugCallback);
    m_Curl.m_EasySetOpt(handle, CURLOPT_DEBUGDATA, this);
    // The process's signal handlers stay the game's; time-outs need no alarm.
    m_Curl.m_EasySetOpt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!userAgent.empty())
        m_Curl.m_EasySetOpt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    if (request.HasFlag(RuckusRequestBase::FreshConnection))
        m_Curl.m_EasySetOpt(handle, CURLOPT_FRESH_CONNECT, 1L);
    m_Curl.m_EasySetOpt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A redirect answer is not followed: its 3xx status reaches the check below and fails, unless
    // the request takes raw responses.
    m_Curl.m_EasySetOpt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    m_Curl.m_EasySetOpt(handle, CURLOPT_MAXREDIRS, 0L);
    m_Curl.m_EasySetOpt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    m_Curl.m_EasySetOpt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_Settings.m_CAFile.empty())
        m_Curl.m_EasySetOpt(handle, CURLOPT_CAINFO, m_Settings.m_CAFile.c_str());
    m_Curl.m_EasySetOpt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(m_Settings.m_ConnectTimeoutMs));
    m_Curl.m_EasySetOpt(handle, CURLOPT_LOW_SPEED_LIMIT, long(m_Settings.m_LowSpeedLimitBytes));
    m_Curl.m_EasySetOpt(handle, CURLOPT_LOW_SPEED_TIME, long(m_Settings.m_LowSpeedTimeSeconds));
    // libcurl uses this to refuse a body whose declared length is too large; undeclared lengths
    // are counted in ReceiveData. The default is 64 << 20, or 67108864 bytes.
    m_Curl.m_EasySetOpt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_Settings.m_MaxBodyBytes));

    // The request writes its own headers first, then the client version and the credentials
    // follow. Nimbox requests go to another base address and get neither of the two.
    RequestBuilder builder(&m_Session, handle, base);
    request.CreateRequest(builder);
    if (!nimbox) {
        builder.SetHeader("rux_client_version", m_ClientVersion);
        if (authenticated) {
            const RuckusSession::Credentials credentials = m_Session.GetCredentials();
            builder.SetHeader("rux_uid", credentials.m_UserID);
            builder.SetHeader("rux_session_key", credentials.m_SessionKey);
        }
    }
    bool loopback = false;
    if (builder.IsRefused() || !RuckusCheckURL(m_Curl, builder.GetURL(), loopback))
        return RuckusRequestBase::ResultFailed;
    // Only the URL's own scheme, also for anything libcurl would follow.
    m_Curl.m_EasySetOpt(handle, CURLOPT_PROTOCOLS_STR, builder.GetURL().rfind("https:", 0) == 0 ? "https" : "http");
    // A proxy from the environment must not see (or break) loopback traffic.
    if (loopback)
        m_Curl.m_EasySetOpt(handle, CURLOPT_PROXY, "");
    builder.Flush();
    // Flushing can itself refuse the request, so the check is repeated before anything is sent.
    if (builder.IsRefused())
        return RuckusRequestBase::ResultFailed;
    m_Curl.m_EasySetOpt(handle, CURLOPT_VERBOSE, GetTrace().IsEnabled() ? 1L : 0L);

    m_Receive.clear();
    m_ReceivedBytes = 0;
    // The static callbacks find the request through this pointer. It is cleared after the
    // transfer, and without it ReceiveData takes no bytes.
    m_Current = &request;
    CURLcode result = CURLE_FAILED_INIT;
    bool done = false;
    if (m_Curl.m_MultiAddHandle(multi, handle) == CURLM_OK) {
        while (!done && !IsStopping()) {
            int running = 0;
            if (m_Curl.m_MultiPerform(multi, &running) != CURLM_OK)
                break;
            int queued = 0;
            while (CURLMsg* message = m_Curl.m_MultiInfoRead(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                    result = message->data.result;
                    done = true;
                }
            }
            // Nothing is running and no completion was reported, so waiting longer could not end
            // the transfer.
            if (!done && running == 0)
                break;
            if (!done)
                m_Curl.m_MultiPoll(multi, nullptr, 0, 1000, nullptr);
        }
        // Also aborts a transfer that a stop left unfinished, and frees the easy handle to be
        // reset and added again for the next request.
        m_Curl.m_MultiRemoveHandle(multi, handle);
    }
    m_Current = nullptr;
    if (!done) {
        request.SetCurlError(IsStopping() ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT);
        return RuckusRequestBase::ResultFailed;
    }
    if (result != CURLE_OK) {
        request.SetCurlError(result);
        return RuckusRequestBase::ResultFailed;
    }
    // Taken before the zero byte is added, so the byte is not counted: "<ok/>" gives length 5 in a
    // buffer of 6. Nimbox answers are handed over without it.
    const size_t length = m_Receive.size();
    if (!nimbox)
        m_Receive.push_back('\0');
    long status = 0;
    m_Curl.m_EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A raw request judges the status itself, including anything other than 200. Its body has
    // already gone to it piece by piece.
    if (request.HasFlag(RuckusRequestBase::RawResponse))
        return request.SetRawResponseCode(int(status));
    if (status != 200)
        return RuckusRequestBase::ResultFailed;
    if (nimbox)
        return request.SetNimboxResponse(m_Receive.data(), length) ? RuckusRequestBase::ResultSuccess
                                                                    : RuckusRequestBase::ResultFailed;
    if (request.HasFlag(RuckusRequestBase::JsonAnswer)) {
        JSONDocument document;
        if (!document.Parse(m_Receive.data(), length))
            return RuckusRequestBase::ResultFailed;
        return request.SetDocument(document.GetNode()) ? RuckusRequestBase::ResultSuccess
                                                       : RuckusRequestBase::ResultFailed;
    }
    return XMLParse(request);
}

int32_t RuckusThread::XMLParse(RuckusRequestBase& request)
{
    XMLDocument document;
    // The receive buffer ends in the zero byte added for the parsers.
    if (m_Receive.empty() || !document.Parse(m_Receive.data(), m_Receive.size() - 1))
        return RuckusRequestBase::ResultFailed;
    // The first top-level "error" element decides. The back-end reports a stale login as code 401
    // inside a 200 answer, and that is what sends DoRequestFromQueue for a new key; an HTTP status
    // of 401 has already failed in DoRequest. A missing or non-numeric code counts as an ordinary
    // failure.
    for (XMLNode element = document.GetNode()[nullptr]; !element.IsEmpty(); element = element.GetNextElement()) {
        if (element.GetName() != "error")
            continue;
        std::string code;
        if (element.GetAttribute("code", &code) && std::strtol(code.c_str(), nullptr, 10) == 401)
            return RuckusRequestBase::ResultUnauthorised;
        return RuckusRequestBase::ResultFailed;
    }
    return request.SetDocument(document.GetNode()) ? RuckusRequestBase::ResultSuccess : RuckusRequestBase::ResultFailed;
}

size_t RuckusThread::ReceiveData(char* bytes, size_t size, size_t count, void* user)
{
    RuckusThread& worker = *static_cast<RuckusThread*>(user);
    const size_t length = size * count;
    // A body without a declared length is cut off here; a short count fails
    // the transfer.
    worker.m_ReceivedBytes += int64_t(length);
    // A body of exactly the cap is accepted and one byte more is not. The short count surfaces in
    // DoRequest as libcurl's write error and is stored on the request.
    if (worker.m_ReceivedBytes > worker.m_Settings.m_MaxBodyBytes || !worker.m_Current)
        return 0;
    // Raw data is passed on as it arrives, before the status has been judged, and is never
    // collected in the buffer.
    if (worker.m_Current->HasFlag(RuckusRequestBase::RawResponse))
        worker.m_Current->ReceiveRawData(bytes, length);
    else
        worker.m_Receive.insert(worker.m_Receive.end(), bytes, bytes + length);
    return length;
}

size_t RuckusThread::ReceiveHeader(char* bytes, size_t size, size_t count, void* user)
{
    RuckusThread& worker = *static_cast<RuckusThread*>(user);
    const size_t length = size * count;
    if (worker.m_Current && worker.m_Current->HasFlag(RuckusRequestBase::WantsHeaders))
        worker.m_Current->ReceiveRawHeader(bytes, length);
    return length;
}

namespace {
int RuckusDebugCallback(CURL*, curl_infotype kind, char* text, size_t length, void*)
{
    // Bodies may hold saves and login values: only libcurl's own lines and
    // the header blocks are shown.
    if (kind != CURLINFO_TEXT && kind != CURLINFO_HEADER_IN && kind != CURLINFO_HEADER_OUT)
        return 0;
    log::LogBuffer& trace = GetTrace();
    if (!trace.IsEnabled())
        return 0;
    // libcurl's text is not zero-terminated, so the length has to be given. One line ending is
    // then removed, "\n" before "\r", because the trace adds its own.
    std::string line(text, length);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    trace.GetStream() << MaskSecretHeaders(line) << '\n';
    return 0;
}

} // namespace

} // namespace qf::ruckus
