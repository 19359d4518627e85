// The session's fields under its lock, its requests handed to the worker
// (started with the first one), and the run-loop tick that runs callbacks.
#include "ruckus/RuckusSession.h"

#include "netlibs/RuckusLibraries.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "ruckus/RuckusLobbyRequests.h"
#include "ruckus/RuckusThread.h"

#include <arpa/inet.h>
#include <utility>

namespace qf::ruckus {

namespace {

// Drops one trailing "/", as both base addresses are stored.
std::string RuckusTrimOneSlash(std::string url)
{
    // Calling back() on an empty string is undefined, so emptiness is tested first. A second slash
    // stays: "a//" becomes "a/".
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The parts of an absolute URL that say where it goes; false when it is not
// one.
bool RuckusEndpointOf(const RuckusCurl& curl, const std::string& url, std::string& endpoint, bool& allowed)
{
    CURLU* parsed = curl.m_URL();
    if (!parsed)
        return false;
    bool ok = curl.m_URLSet(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    std::string parts[3];
    const CURLUPart which[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
    for (int i = 0; i < 3 && ok; ++i) {
        char* part = nullptr;
        // The default port is asked for so that an address with its port and one without compare
        // equal: https on host h gives port 443 either way.
        ok = curl.m_URLGet(parsed, which[i], &part, i == 2 ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK;
        if (ok) {
            parts[i] = part;
            // libcurl allocated the part; it has been copied into the array and must go back
            // through libcurl's own free.
            curl.m_Free(part);
        }
    }
    // Released before the result is looked at, so a failed parse does not leak the handle.
    curl.m_URLCleanup(parsed);
    if (!ok)
        return false;
    in_addr address {};
    const std::string& host = parts[1];
    const bool loopback = host == "localhost" || host == "[::1]"
                          || (inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127);
    allowed = parts[0] == "https" || (parts[0] == "http" && loopback);
    endpoint = parts[0] + "://" + parts[1] + ":" + parts[2];
    return true;
}

} // namespace

log::LogBuffer& GetTrace()
{
    static log::LogBuffer s_Trace("ruckus", &log::trace, log::trace.IsEnabled(), false);
    return s_Trace;
}

RuckusSession::RuckusSession() : m_Settings(RuckusSettings::FromApplicationProperties())
{
    AuthenticateZORB();
    Register();
}

RuckusSession::RuckusSession(RuckusSettings settings) : RuckusSession(kPlaceholderBaseURL, std::move(settings)) {}

RuckusSession::RuckusSession(const std::string& baseURL, RuckusSettings settings) : m_Settings(std::move(settings))
{
    SetBaseURL(baseURL);
    Register();
}

// Shutdown comes first because it joins the worker, which was given a reference to this session.
// The delegate is removed only if Register added it and the platform is still initialized.
RuckusSession::~RuckusSession()
{
    Shutdown();
    if (m_Registered && Platform::IsInitialized())
        Platform::GetPlatform()->RemovePlatformDelegate(this);
}

void RuckusSession::Register()
{
    // Without a platform the session still takes requests, but no tick reaches it, so callbacks
    // wait for a direct FlushEvents.
    if (Platform* platform = Platform::GetPlatform()) {
        platform->AddPlatformDelegate(this);
        m_Registered = true;
    }
}

void RuckusSession::SetBaseURL(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_BaseURL = RuckusTrimOneSlash(url);
}

void RuckusSession::SetNimboxBaseURL(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_NimboxBaseURL = RuckusTrimOneSlash(url);
}

std::string RuckusSession::GetBaseURL() const
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    return m_BaseURL;
}

std::string RuckusSession::GetNimboxBaseURL() const
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    return m_NimboxBaseURL;
}

void RuckusSession::SetUserAgent(const std::string& userAgent)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_UserAgent = userAgent;
}

std::string RuckusSession::GetUserAgent() const
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    return m_UserAgent;
}

void RuckusSession::AuthenticateRuckus(const std::string& userId, const std::string& sessionKey)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_Credentials.m_UserID = userId;
    m_Credentials.m_SessionKey = sessionKey;
}

void RuckusSession::Authenticate(const std::string& application, const std::string& applicationUserId,
                                 const std::string& authParams)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    // Cleared and refilled under one lock, so no reader can see the new login method beside the
    // old user id or key.
    m_Credentials = Credentials {};
    m_Credentials.m_Application = application;
    m_Credentials.m_ApplicationUserID = applicationUserId;
    m_Credentials.m_AuthParams = authParams;
}

RuckusSession::Credentials RuckusSession::GetCredentials() const
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    return m_Credentials;
}

void RuckusSession::SetUserID(const std::string& userId)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_Credentials.m_UserID = userId;
}

void RuckusSession::SetSessionKey(const std::string& sessionKey)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_Credentials.m_SessionKey = sessionKey;
}

void RuckusSession::SetUserLookupFailed(bool failed)
{
    std::lock_guard<std::mutex> lock(m_FieldsLock);
    m_Credentials.m_UserLookupFailed = failed;
}

void RuckusSession::SubmitRequest(const Ref<RuckusRequestBase>& request)
{
    if (!request)
        return;
    {
        // The lock covers the shutdown test, the start of the worker and the Add, so Shutdown
        // cannot come in between and leave a request on a worker that has gone. When libcurl is
        // not available no worker is kept, and the next request tries again.
        std::lock_guard<std::recursive_mutex> lock(m_WorkerLock);
        if (!m_ShutDown) {
            if (!m_Worker) {
                const RuckusCurl* curl = RuckusCurl::Get();
                if (curl)
                    m_Worker = std::make_unique<RuckusThread>(*this, m_Settings, *curl);
            }
            if (m_Worker) {
                m_Worker->Add(request);
                return;
            }
        }
    }
    // Shut down, or libcurl could not be loaded.
    request->FinishWithoutTransfer(RuckusRequestBase::ResultFailed);
}

Ref<URLResource> RuckusSession::GetURLResource(const std::string& url)
{
    Ref<URLResource> request(new URLResource(url));
    const RuckusCurl* curl = RuckusCurl::Get();
    std::string endpoint;
    bool allowed = false;
    // The pointer is tested first because RuckusEndpointOf is handed what it points to. Each
    // refusal settles the request on the calling thread, so the caller finds it finished on
    // return.
    if (!curl)
        request->Settle(false, 0, "libcurl could not be loaded");
    else if (!RuckusEndpointOf(*curl, url, endpoint, allowed))
        request->Settle(false, 0, "the URL is not valid");
    else if (!allowed)
        request->Settle(false, 0, "the URL must use https");
    else
        SubmitRequest(request);
    return request;
}

Ref<URLResource> RuckusSession::GetGameAsset(const std::string& path)
{
    const std::string base = RuckusTrimOneSlash(m_Settings.m_GameAssetBase);
    const size_t start = path.find_first_not_of('/');
    // The slash is put in after the leading ones have been stripped from the path, so a path
    // cannot run on into the host: "@h/x" becomes "/@h/x" below the base, not a new authority.
    const std::string url = base + "/" + (start == std::string::npos ? std::string() : path.substr(start));
    const RuckusCurl* curl = RuckusCurl::Get();
    std::string baseEndpoint;
    std::string urlEndpoint;
    bool allowed = false;
    // Both addresses are reduced to scheme, host and port and have to match. Whether that scheme
    // is allowed is left to GetURLResource, which examines the URL again.
    if (base.empty() || !curl || !RuckusEndpointOf(*curl, base, baseEndpoint, allowed)
        || !RuckusEndpointOf(*curl, url, urlEndpoint, allowed) || baseEndpoint != urlEndpoint) {
        // No usable base, or a path that would leave the asset server.
        Ref<URLResource> refused(new URLResource(url));
        refused->Settle(false, 0, "no usable game-asset address for " + path);
        return refused;
    }
    return GetURLResource(url);
}

Ref<RuckusRequestGetTime> RuckusSession::GetTime()
{
    // The address is not checked here: with a bad base the request is still queued and fails
    // later, on the worker.
    Ref<RuckusRequestGetTime> request(new RuckusRequestGetTime());
    SubmitRequest(request);
    return request;
}

Ref<RuckusRequestBase> RuckusSession::CreateAuthenticationRequest()
{
    if (GetCredentials().m_Application != "zorb")
        return Ref<RuckusRequestBase>();
    return Ref<RuckusRequestBase>(new RuckusRequestZORBAuthentication(*this));
}

void RuckusSession::FlushEvents()
{
    // The lock is held while callbacks run, and it is recursive so that a callback can submit
    // another request from the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_WorkerLock);
    if (m_Worker)
        m_Worker->FlushEvents();
}

void RuckusSession::Shutdown()
{
    std::unique_ptr<RuckusThread> worker;
    {
        std::lock_guard<std::recursive_mutex> lock(m_WorkerLock);
        // With the flag set, SubmitRequest starts no new worker. A second call, such as the
        // destructor's after an explicit Shutdown, finds no worker and has nothing to stop.
        m_ShutDown = true;
        // Told under the lock: once a request fails for the shutdown, the
        // worker knows it is to stop.
        if (m_Worker)
            m_Worker->Stop();
        worker = std::move(m_Worker);
    }
    // Joined outside the lock: a callback on the run-loop thread may be
    // submitting meanwhile.
    worker.reset();
}

} // namespace qf::ruckus
