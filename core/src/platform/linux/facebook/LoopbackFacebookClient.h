// The social network's client on Linux: the session in memory, Graph
// requests and dialogs as HTTP exchanges with the address of the property
// "FacebookGraphURL", and the authorisation asked of its "/dialog/oauth",
// whose redirect comes back through the platform's opened-URL path as a
// browser would hand it back. Only https, or plain http to this machine's
// loopback address, is sent; any other address fails at once. The exchanges
// run on libcurl's multi interface from a main-thread timer, so every answer
// reaches its delegate on the main thread. Main thread only, but for the
// session's reads, which any thread may make.
#pragma once

#include "facebook/IClient.h"

#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class LoopbackFacebookClient : public facebook::IClient {
public:
    // A request waits this long for its answer unless told otherwise.
    static constexpr float kDefaultTimeoutSeconds = 60.0f;
    // The domain of the client's own failures (no answer, an answer that is
    // not JSON, an address it may not send to).
    static constexpr const char* kErrorDomain = "LoopbackFacebookClient";

    // `graphURL` without a trailing "/": requests go to graphURL + "/" + path.
    LoopbackFacebookClient(std::string appId, std::string graphURL, facebook::SessionDelegate& session);
    // Stops every exchange unanswered.
    ~LoopbackFacebookClient() override;
    LoopbackFacebookClient(const LoopbackFacebookClient&) = delete;
    LoopbackFacebookClient& operator=(const LoopbackFacebookClient&) = delete;

    // The module's client factory: the address from "FacebookGraphURL".
    static std::unique_ptr<facebook::IClient> Create(const String& appId, facebook::SessionDelegate& session);
    // Makes Create the module's client factory (the host, at start-up).
    static void Install();
    // Whether an address may be asked: https, or http to the loopback host.
    static bool IsSendableURL(const std::string& url);

    std::string GetAccessToken() const override;
    void SetAccessToken(const std::string& token) override;
    std::optional<double> GetExpirationDate() const override;
    void SetExpirationDate(std::optional<double> secondsSince1970) override;
    bool IsSessionValid() const override;
    void InvalidateSession() override;

    void Authorize(const std::vector<std::string>& permissions) override;
    void Logout() override;
    bool HandleOpenURL(const std::string& url) override;
    // POSTs "oauth/extend_token" with the session's token; the answer's
    // "access_token" and "expires_in" (seconds from now) become the session.
    void ExtendAccessToken(ExtendCompletion done) override;

    void SendRequest(const facebook::GraphRequest& request, facebook::RequestDelegate* delegate) override;
    void OpenDialog(const std::string& name, const facebook::Parameters& parameters,
                    facebook::DialogDelegate* delegate) override;

    void SetRequestTimeout(float seconds) override;
    void ResetRequestTimeout() override;

    // Moves the exchanges on, waiting up to `waitMs` for the network first,
    // and answers those that ended; false when none runs. The main thread's
    // timer calls it with 0 while exchanges run.
    bool Pump(int waitMs);
    size_t GetRunningCount() const { return m_Transfers.size(); }

    // The authorisation's redirect address ("fb" + app id + "://authorize").
    std::string AuthorizeURL() const { return "fb" + m_AppId + "://authorize"; }

    // What an exchange ended with.
    struct Answer {
        // Empty when the exchange itself failed.
        std::optional<std::string> m_Failure;
        long m_Status = 0;
        std::string m_Body;
    };
    using Completion = std::function<void(const Answer&)>;

private:
    class Transfer;

    // False when the exchange could not start (the completion is not called).
    bool Start(const std::string& url, const std::string& method, const std::string& body, Completion completion);
    void EnsureTimer();
    void StopTimer();
    void OnAuthorizeAnswer(const Answer& answer);
    // The opened URL goes to every platform delegate, the module among them.
    void HandOpenURL(const std::string& url);

    const std::string m_AppId;
    std::string m_GraphURL;
    facebook::SessionDelegate& m_Session;

    mutable std::mutex m_SessionLock;
    std::string m_Token;
    std::optional<double> m_Expiry;

    float m_TimeoutSeconds = kDefaultTimeoutSeconds;
    void* m_Multi = nullptr;
    std::map<void*, std::unique_ptr<Transfer>> m_Transfers;
    std::optional<uint64_t> m_Timer;
};

} // namespace qf
