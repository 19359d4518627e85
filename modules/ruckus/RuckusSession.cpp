// The back-end client's downloads over libcurl (loaded with the first
// request, RuckusLibraries.h). One worker thread runs the
// requests in the order they were queued, one transfer at a time, through a
// multi handle so that the owner can wake it and abort the transfer at once.
// Every transfer is bounded: one attempt, no redirects, verified TLS, a
// connect time-out, a low-speed limit and a body cap.
#include "ruckus/RuckusSession.h"

#include "netlibs/RuckusLibraries.h"
#include "zorb/ServerSettings.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace qf::ruckus {

namespace {

// The parts of an absolute URL that say where it goes.
struct RuckusEndpoint {
    std::string m_Scheme;
    std::string m_Host;
    std::string m_Port;
};

bool RuckusParseEndpoint(const RuckusCurl& curl, const std::string& url, RuckusEndpoint& endpoint)
{
    CURLU* parsed = curl.m_URL();
    if (!parsed)
        return false;
    bool ok = curl.m_URLSet(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* part = nullptr;
    auto take = [&](CURLUPart which, std::string& into, unsigned flags) {
        if (ok && curl.m_URLGet(parsed, which, &part, flags) == CURLUE_OK) {
            into = part;
            curl.m_Free(part);
            part = nullptr;
            return;
        }
        ok = false;
    };
    take(CURLUPART_SCHEME, endpoint.m_Scheme, 0);
    take(CURLUPART_HOST, endpoint.m_Host, 0);
    take(CURLUPART_PORT, endpoint.m_Port, CURLU_DEFAULT_PORT);
    curl.m_URLCleanup(parsed);
    return ok;
}

bool RuckusIsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address {};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// libcurl's process-wide set-up, once, before the first handle.
bool RuckusInitCurl(const RuckusCurl& curl)
{
    static const bool s_Initialised = curl.m_GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return s_Initialised;
}

// Where a transfer's body goes, and how much of it may come.
struct RuckusBodySink {
    MemoryBuffer m_Buffer;
    int64_t m_MaxBytes;
};

size_t RuckusWriteBody(char* bytes, size_t size, size_t count, void* user)
{
    RuckusBodySink& sink = *static_cast<RuckusBodySink*>(user);
    size_t length = size * count;
    // A body without a declared length is cut off here; returning a short
    // count fails the transfer.
    if (static_cast<int64_t>(sink.m_Buffer.GetSize() + length) > sink.m_MaxBytes)
        return 0;
    sink.m_Buffer.Append(bytes, length);
    return length;
}

} // namespace

class RuckusSession::Worker {
public:
    explicit Worker(const RuckusSettings& settings);
    ~Worker();

    void Queue(Ref<URLResource> request, bool loopback, std::string userAgent);

private:
    struct Job {
        Ref<URLResource> m_Request;
        bool m_Loopback = false;
        std::string m_UserAgent;
    };

    void Run();
    void Transfer(const Job& job);

    const RuckusSettings& m_Settings;
    // Loaded before any worker exists (RuckusSession::Send).
    const RuckusCurl& m_Curl;
    CURLM* m_Multi = nullptr;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<Job> m_Queue;
    std::atomic<bool> m_Stopping {false};
    std::thread m_Thread;
};

RuckusSession::Worker::Worker(const RuckusSettings& settings) : m_Settings(settings), m_Curl(*RuckusCurl::Get())
{
    if (RuckusInitCurl(m_Curl))
        m_Multi = m_Curl.m_MultiInit();
    m_Thread = std::thread([this] { Run(); });
}

RuckusSession::Worker::~Worker()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping.store(true);
    }
    m_Wake.notify_all();
    // Ends the worker's wait inside a transfer at once.
    if (m_Multi)
        m_Curl.m_MultiWakeup(m_Multi);
    m_Thread.join();
    if (m_Multi)
        m_Curl.m_MultiCleanup(m_Multi);
}

void RuckusSession::Worker::Queue(Ref<URLResource> request, bool loopback, std::string userAgent)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Queue.push_back(Job {std::move(request), loopback, std::move(userAgent)});
    }
    m_Wake.notify_all();
}

void RuckusSession::Worker::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Wake.wait(lock, [this] { return m_Stopping.load() || !m_Queue.empty(); });
            if (m_Stopping.load())
                break;
            job = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        Transfer(job);
    }
    // Whoever holds a request that never ran sees it settle.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Job& job : m_Queue)
        job.m_Request->Settle(false, 0, "the client was destroyed");
    m_Queue.clear();
}

void RuckusSession::Worker::Transfer(const Job& job)
{
    URLResource& request = *job.m_Request;
    CURL* easy = m_Multi ? m_Curl.m_EasyInit() : nullptr;
    if (!easy) {
        request.Settle(false, 0, "libcurl could not be set up");
        return;
    }
    const bool https = request.GetURL().rfind("https:", 0) == 0;
    m_Curl.m_EasySetOpt(easy, CURLOPT_URL, request.GetURL().c_str());
    // Only the base address's own scheme, and no redirect to anywhere else.
    m_Curl.m_EasySetOpt(easy, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    m_Curl.m_EasySetOpt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    m_Curl.m_EasySetOpt(easy, CURLOPT_MAXREDIRS, 0L);
    m_Curl.m_EasySetOpt(easy, CURLOPT_HTTPGET, 1L);
    if (!job.m_UserAgent.empty())
        m_Curl.m_EasySetOpt(easy, CURLOPT_USERAGENT, job.m_UserAgent.c_str());
    m_Curl.m_EasySetOpt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The process's signal handlers stay the game's; time-outs need no alarm.
    m_Curl.m_EasySetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    m_Curl.m_EasySetOpt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    m_Curl.m_EasySetOpt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_Settings.m_CAFile.empty())
        m_Curl.m_EasySetOpt(easy, CURLOPT_CAINFO, m_Settings.m_CAFile.c_str());
    // A proxy from the environment must not see (or break) loopback traffic.
    if (job.m_Loopback)
        m_Curl.m_EasySetOpt(easy, CURLOPT_PROXY, "");
    m_Curl.m_EasySetOpt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_Settings.m_ConnectTimeoutMs));
    m_Curl.m_EasySetOpt(easy, CURLOPT_LOW_SPEED_LIMIT, long(m_Settings.m_LowSpeedLimitBytes));
    m_Curl.m_EasySetOpt(easy, CURLOPT_LOW_SPEED_TIME, long(m_Settings.m_LowSpeedTimeSeconds));
    RuckusBodySink sink {request.GetBufferForTransfer(), m_Settings.m_MaxBodyBytes};
    m_Curl.m_EasySetOpt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_Settings.m_MaxBodyBytes));
    m_Curl.m_EasySetOpt(easy, CURLOPT_WRITEFUNCTION, &RuckusWriteBody);
    m_Curl.m_EasySetOpt(easy, CURLOPT_WRITEDATA, &sink);

    CURLcode result = CURLE_FAILED_INIT;
    bool done = false;
    bool aborted = false;
    if (m_Curl.m_MultiAddHandle(m_Multi, easy) == CURLM_OK) {
        while (!done) {
            if (m_Stopping.load()) {
                aborted = true;
                break;
            }
            int running = 0;
            if (m_Curl.m_MultiPerform(m_Multi, &running) != CURLM_OK)
                break;
            int queued = 0;
            while (CURLMsg* message = m_Curl.m_MultiInfoRead(m_Multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (!done && running == 0)
                break;
            if (!done)
                m_Curl.m_MultiPoll(m_Multi, nullptr, 0, 1000, nullptr);
        }
        m_Curl.m_MultiRemoveHandle(m_Multi, easy);
    }
    long status = 0;
    m_Curl.m_EasyGetInfo(easy, CURLINFO_RESPONSE_CODE, &status);
    m_Curl.m_EasyCleanup(easy);

    if (aborted)
        request.Settle(false, status, "the client was destroyed");
    else if (!done)
        request.Settle(false, status, "the transfer could not run");
    else if (result != CURLE_OK)
        request.Settle(false, status, m_Curl.m_EasyStrError(result));
    else if (status != 200)
        request.Settle(false, status, "HTTP status " + std::to_string(status));
    else
        request.Settle(true, status, std::string());
}

RuckusSession::RuckusSession() : m_Settings(RuckusSettings::FromApplicationProperties())
{
    const std::string server = zorb::GetRuckusServerURL();
    if (!server.empty())
        m_RuckusBase = server + "/rux";
}

RuckusSession::RuckusSession(RuckusSettings settings) : m_Settings(std::move(settings)) {}

RuckusSession::~RuckusSession() = default;

void RuckusSession::SetNimboxBaseURL(const std::string& url)
{
    m_NimboxBase = url;
    if (!m_NimboxBase.empty() && m_NimboxBase.back() == '/')
        m_NimboxBase.pop_back();
}

Ref<URLResource> RuckusSession::GetGameAsset(const std::string& path)
{
    std::string base = m_Settings.m_GameAssetBase;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    size_t start = path.find_first_not_of('/');
    std::string url = base + "/" + (start == std::string::npos ? std::string() : path.substr(start));
    Ref<URLResource> request(new URLResource(url));
    Send(request, base, "game-asset");
    return request;
}

Ref<RuckusRequestGetTime> RuckusSession::GetTime()
{
    std::string base = m_RuckusBase;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    Ref<RuckusRequestGetTime> request(new RuckusRequestGetTime(base + "/time"));
    Send(request, base, "back-end");
    return request;
}

void RuckusSession::Send(const Ref<URLResource>& request, const std::string& base, const char* what)
{
    const std::string kind(what);
    if (base.empty()) {
        request->Settle(false, 0, "no " + kind + " base address is set");
        return;
    }
    const RuckusCurl* curl = RuckusCurl::Get();
    if (!curl) {
        request->Settle(false, 0, "libcurl could not be loaded");
        return;
    }
    RuckusEndpoint baseEndpoint;
    RuckusEndpoint urlEndpoint;
    if (!RuckusParseEndpoint(*curl, base, baseEndpoint) || !RuckusParseEndpoint(*curl, request->GetURL(), urlEndpoint)) {
        request->Settle(false, 0, "the " + kind + " URL is not valid");
        return;
    }
    // The path may not lead anywhere but the base address's server.
    if (urlEndpoint.m_Scheme != baseEndpoint.m_Scheme || urlEndpoint.m_Host != baseEndpoint.m_Host
        || urlEndpoint.m_Port != baseEndpoint.m_Port) {
        request->Settle(false, 0, "the path leaves the " + kind + " server");
        return;
    }
    const bool loopback = RuckusIsLoopbackHost(baseEndpoint.m_Host);
    if (baseEndpoint.m_Scheme != "https" && !(baseEndpoint.m_Scheme == "http" && loopback)) {
        request->Settle(false, 0, "the " + kind + " base address must use https");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_WorkerLock);
        if (!m_ShutDown) {
            if (!m_Worker)
                m_Worker = std::make_unique<Worker>(m_Settings);
            m_Worker->Queue(request, loopback, m_UserAgent);
            return;
        }
    }
    request->Settle(false, 0, "the client was shut down");
}

void RuckusSession::Shutdown()
{
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard<std::mutex> lock(m_WorkerLock);
        m_ShutDown = true;
        worker = std::move(m_Worker);
    }
    // Joined outside the lock: a request settling on the worker may send
    // another one from its callback.
    worker.reset();
}

} // namespace qf::ruckus
