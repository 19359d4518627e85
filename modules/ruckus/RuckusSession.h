// A client session of the game back-end: where its requests go, who the
// player is on the back-end, and the worker thread that performs the
// session's requests one at a time, in the order they were added. Finished
// requests run their callbacks on the run-loop thread, at the session's
// run-loop tick. Destroying the session (or shutting it down) aborts the
// transfer in flight, cancels the requests still queued and joins the worker.
#pragma once

#include "qf/IPlatformDelegate.h"
#include "qf/RefCounted.h"
#include "ruckus/RuckusRequestGetTime.h"
#include "ruckus/RuckusSettings.h"
#include "ruckus/URLResource.h"

#include <memory>
#include <mutex>
#include <string>

namespace qf::log {
class LogBuffer;
}

namespace qf::ruckus {

class RuckusThread;

// The back-end client's trace channel "ruckus": libcurl's own account of
// every transfer, secrets masked. Enabled when the engine's trace channel is.
log::LogBuffer& GetTrace();

class RuckusSession : public IPlatformDelegate {
public:
    // The base address of a session that reaches the back-end only through
    // absolute URLs and its nimbox base; nothing is ever sent to it.
    static constexpr const char* kPlaceholderBaseURL = "placeholder:";
    // The nimbox base until the application sets the session's own.
    static constexpr const char* kDefaultNimboxBaseURL = "http://127.0.0.1:8079";

    // The back-end session: settings from the application's properties, the
    // platform SDK's login; its base address stays empty until the first
    // request fetches it from the platform SDK.
    RuckusSession();
    // A session with the placeholder base address and these settings (the
    // HTTP session, and tests that set the base themselves).
    explicit RuckusSession(RuckusSettings settings);
    RuckusSession(const std::string& baseURL, RuckusSettings settings);
    ~RuckusSession() override;
    RuckusSession(const RuckusSession&) = delete;
    RuckusSession& operator=(const RuckusSession&) = delete;

    // Who the player is on the back-end, copied under the session's lock.
    struct Credentials {
        std::string m_UserID;
        std::string m_SessionKey;
        bool m_UserLookupFailed = false;
        std::string m_Application;
        std::string m_ApplicationUserID;
        std::string m_AuthParams;
    };

    // --- addresses ----------------------------------------------------------

    // One trailing "/" is dropped (a second one stays).
    void SetBaseURL(const std::string& url);
    void SetNimboxBaseURL(const std::string& url);
    std::string GetBaseURL() const;
    std::string GetNimboxBaseURL() const;
    // Sent as the User-Agent with every transfer when not empty.
    void SetUserAgent(const std::string& userAgent);
    std::string GetUserAgent() const;
    const RuckusSettings& GetSettings() const { return m_Settings; }

    // --- credentials ----------------------------------------------------------

    void AuthenticateRuckus(const std::string& userId, const std::string& sessionKey);
    // Stores the login method and clears the user id, the key and the failed
    // lookup, so that the next authenticated request runs the chain.
    void Authenticate(const std::string& application, const std::string& applicationUserId,
                      const std::string& authParams);
    void AuthenticateZORB() { Authenticate("zorb", std::string(), std::string()); }
    Credentials GetCredentials() const;
    void SetUserID(const std::string& userId);
    void SetSessionKey(const std::string& sessionKey);
    void SetUserLookupFailed(bool failed);

    // --- requests -------------------------------------------------------------

    // Queues the request on the worker. After Shutdown it fails at once.
    void SubmitRequest(const Ref<RuckusRequestBase>& request);
    // A download of an absolute URL. A URL that is not https (plain http
    // only to a loopback host) fails at once, before returning.
    Ref<URLResource> GetURLResource(const std::string& url);
    // A download of the game asset at `path` ("dir/name.sb"), below the
    // settings' game-asset base; fails at once without a usable base or when
    // the path would leave its server. Virtual so that tests and fuzz targets
    // can answer from memory.
    virtual Ref<URLResource> GetGameAsset(const std::string& path);
    // The back-end's time (GET base + "/time"). Virtual so that tests can
    // answer from memory.
    virtual Ref<RuckusRequestGetTime> GetTime();
    // The platform login's request, for the "zorb" login only; null
    // otherwise.
    virtual Ref<RuckusRequestBase> CreateAuthenticationRequest();

    // Runs the callbacks of the requests that finished since the last tick.
    void FlushEvents();
    // Ends the worker as destroying the session would; later requests fail.
    void Shutdown();

    // --- platform delegate: only the run-loop tick matters ---------------------
    void OnRunLoopTick() override { FlushEvents(); }
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}

private:
    void Register();

    const RuckusSettings m_Settings;
    // The worker reads these during its transfers while the game may set
    // them: every access takes the lock.
    mutable std::mutex m_FieldsLock;
    std::string m_BaseURL;
    std::string m_NimboxBaseURL = kDefaultNimboxBaseURL;
    std::string m_UserAgent = "Zebtown";
    Credentials m_Credentials;
    // Started with the first request, so that libcurl loads only then.
    std::recursive_mutex m_WorkerLock;
    std::unique_ptr<RuckusThread> m_Worker;
    bool m_ShutDown = false;
    bool m_Registered = false;
};

} // namespace qf::ruckus
