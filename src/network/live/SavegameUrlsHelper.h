// The running save's cache of the two pre-signed storage URLs of the
// player's cloud copy (its headers URL and its download URL): used as they
// are, or fetched from the cloud save service when either is missing or a
// fresh fetch was asked for (pre-signed URLs expire). Run-loop thread only.
#pragma once

#include "qf/RefCounted.h"

#include <functional>

namespace qf::app {

namespace nimbox {
class BulkRequest;
class GetSavegameDownloadUrlsRequest;
} // namespace nimbox

class OnlineAction;

class SavegameUrlsHelper {
public:
    using Continuation = std::function<void()>;

    // Makes sure both URLs are cached for `action`, then the continuation;
    // a failed fetch halts the action instead.
    void Update(OnlineAction* action, Continuation continuation);
    // The next Update fetches new URLs even when both are cached.
    void ForceUpdateOnNextRun() { m_ForceUpdate = true; }

    bool IsForceUpdateSet() const { return m_ForceUpdate; }
    // Whether the last Update had to fetch the URLs.
    bool WasRefreshed() const { return m_Refreshed; }

private:
    void StartUpdate(OnlineAction* action);
    void AfterGetSavegameDownloadUrlsRequest(nimbox::GetSavegameDownloadUrlsRequest* request);
    void AfterBulkRequest(nimbox::BulkRequest* request);

    bool m_ForceUpdate = false;
    bool m_Refreshed = false;
    Continuation m_Continuation;
};

} // namespace qf::app
