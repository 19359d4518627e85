// The back-end client, as far as game assets go: it turns an asset path into
// the asset server's URL and downloads requests one after another on a worker
// thread of its own, started by the first request that may go out. Destroying
// it aborts the transfer in flight, fails the requests still queued and joins
// the worker.
#pragma once

#include "qf/RefCounted.h"
#include "ruckus/RuckusSettings.h"
#include "ruckus/URLResource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qf::ruckus {

class RuckusSession {
public:
    explicit RuckusSession(RuckusSettings settings = {});
    virtual ~RuckusSession();
    RuckusSession(const RuckusSession&) = delete;
    RuckusSession& operator=(const RuckusSession&) = delete;

    // Queues a download of the game asset at `path` ("dir/name.sb") and
    // returns its request. Without a usable base address (none set, a scheme
    // other than https, or plain http to a host that is not loopback) the
    // request is already settled as failed and nothing is sent. Virtual so
    // that tests and fuzz targets can answer from memory.
    virtual Ref<URLResource> GetGameAsset(const std::string& path);

    const RuckusSettings& GetSettings() const { return m_Settings; }

    class Worker;

private:
    const RuckusSettings m_Settings;
    // Started with the first request that may go out.
    std::unique_ptr<Worker> m_Worker;
};

} // namespace qf::ruckus
