// The back-end client: it turns an asset path into the asset server's URL,
// asks the back-end for its time, and downloads requests one after another on
// a worker thread of its own, started by the first request that may go out.
// Destroying it (or shutting it down) aborts the transfer in flight, fails the
// requests still queued and joins the worker.
#pragma once

#include "qf/RefCounted.h"
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusSettings.h"
#include "ruckus/URLResource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qf::ruckus {

class RuckusSession {
public:
    // The platform SDK's addresses: the back-end base is its back-end server
    // address and "/rux" (empty when that address is empty), the game-asset
    // base its game-asset address.
    RuckusSession();
    // The game-asset settings given; the back-end base is empty.
    explicit RuckusSession(RuckusSettings settings);
    virtual ~RuckusSession();
    RuckusSession(const RuckusSession&) = delete;
    RuckusSession& operator=(const RuckusSession&) = delete;

    // Queues a download of the game asset at `path` ("dir/name.sb") and
    // returns its request. Without a usable base address (none set, a scheme
    // other than https, or plain http to a host that is not loopback) the
    // request is already settled as failed and nothing is sent. Virtual so
    // that tests and fuzz targets can answer from memory.
    virtual Ref<URLResource> GetGameAsset(const std::string& path);

    // Queues a request for the back-end's time (GET base + "/time") and
    // returns it. Without a usable back-end base it is already settled as
    // failed. Virtual so that tests can answer from memory.
    virtual Ref<RuckusRequestGetTime> GetTime();

    const RuckusSettings& GetSettings() const { return m_Settings; }
    const std::string& GetRuckusBaseURL() const { return m_RuckusBase; }
    void SetRuckusBaseURL(const std::string& url) { m_RuckusBase = url; }

    // The cloud-save and friends service's base address; one trailing "/" is
    // trimmed.
    void SetNimboxBaseURL(const std::string& url);
    const std::string& GetNimboxBaseURL() const { return m_NimboxBase; }

    // The user agent sent with every request queued after it is set.
    void SetUserAgent(const std::string& userAgent) { m_UserAgent = userAgent; }
    const std::string& GetUserAgent() const { return m_UserAgent; }

    // Ends the worker as destroying the session would, so that no transfer
    // thread outlives the application's end; later requests settle as failed.
    void Shutdown();

    class Worker;

private:
    // Queues `request`, whose URL must lie on the server of `base`, or
    // settles it as failed when `base` is not a usable address.
    void Send(const Ref<URLResource>& request, const std::string& base, const char* what);

    const RuckusSettings m_Settings;
    std::string m_RuckusBase;
    std::string m_NimboxBase;
    std::string m_UserAgent = "Zebtown";
    // Started with the first request that may go out; the lock covers it and
    // the shut-down flag, as requests may be sent from any thread.
    std::mutex m_WorkerLock;
    std::unique_ptr<Worker> m_Worker;
    bool m_ShutDown = false;
};

} // namespace qf::ruckus
