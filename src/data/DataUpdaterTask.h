// One download of a data update run: the data set it is for, its request to
// the back-end client and what to do with the body once it has arrived.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "symbols/DataUpdater.h"

#include <functional>

namespace qf::ruckus {
class URLResource;
} // namespace qf::ruckus

namespace qf::app {

class DataUpdater::Task {
public:
    Task(const CString& name, const Ref<ruckus::URLResource>& request);
    ~Task();

    // True once the download has settled, succeeded or failed; never blocks.
    bool IsFinished() const;

    CString m_Name;
    // The file asked for (the manifest's "filename"); tasks of data sets
    // that name the same file share one request.
    CString m_FileName;
    Ref<ruckus::URLResource> m_Request;
    // Run at most once, on the game thread, for a download that succeeded.
    std::function<void(ruckus::URLResource&)> m_Callback;
};

} // namespace qf::app
