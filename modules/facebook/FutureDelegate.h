// The receivers of the client's answers. Each holds at most one pending
// future with the completion function that turns the answer into that
// future's outcome; the request queue makes sure of that. All of it runs on
// the main thread.
#pragma once

#include "facebook/IClient.h"
#include "facebook/URLParameters.h"

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::facebook {

class FutureDelegate {
public:
    using Completion = void (*)(FutureDelegate* delegate, FutureBase* future);

    // `client` (may be null) is told about request time-outs.
    explicit FutureDelegate(IClient* client) : m_Client(client) {}
    // The client is made after its session delegate, so it is given later.
    void SetClient(IClient* client) { m_Client = client; }
    // A pending request time-out is reset; the future is let go unanswered.
    virtual ~FutureDelegate();
    FutureDelegate(const FutureDelegate&) = delete;
    FutureDelegate& operator=(const FutureDelegate&) = delete;

    void setFuture(FutureBase* future, Completion callback);
    bool hasFuture() const { return static_cast<bool>(m_Future); }
    // Frees the delegate, then hands the future to the completion function,
    // which may attach a new future at once. Without a pending future (a late
    // or repeated answer) nothing happens.
    void invokeCallback();
    // Only while a future is pending; reset when it is answered.
    void setRequestTimeout(float seconds);

    bool IsRequestTimeoutSet() const { return m_RequestTimeoutSet; }

protected:
    Ref<FutureBase> m_Future;
    Completion m_Callback = nullptr;
    bool m_RequestTimeoutSet = false;
    IClient* m_Client;
};

class SessionDelegate : public FutureDelegate {
public:
    enum ResultType : int { Result_LoginFinished = 0, Result_LoginFailed = 1, Result_LoggedOut = 2 };
    enum FailReason : int { Fail_Cancelled = 0, Fail_ResumedWithoutAnswer = 1, Fail_Other = 2 };

    using FutureDelegate::FutureDelegate;

    void loginFinished();
    void loginFailed(int reason);
    void logoutFinished();
    void appResumedNoRedirect();

    // The client's own callbacks.
    void clientDidLogin() { loginFinished(); }
    void clientDidNotLogin(bool cancelled) { loginFailed(cancelled ? Fail_Cancelled : Fail_Other); }
    void clientDidLogout() { logoutFinished(); }

    int m_ResultType = Result_LoginFinished;
    int m_FailReason = Fail_Cancelled;
};

class RequestDelegate : public FutureDelegate {
public:
    enum ResultType : int { Result_Failed = 0, Result_Loaded = 1 };

    using FutureDelegate::FutureDelegate;

    // The client's callbacks for a Graph request.
    void requestLoaded(const GraphRequest& request, std::shared_ptr<const rapidjson::Document> result);
    void requestFailed(const GraphRequest& request, const ClientError& error);

    int m_ResultType = Result_Failed;
    GraphRequest m_Request;
    std::optional<ClientError> m_Error;
    std::shared_ptr<const rapidjson::Document> m_Result;
};

class DialogDelegate : public FutureDelegate {
public:
    enum ResultType : int { Result_Completed = 0, Result_NotCompleted = 1, Result_Failed = 2 };

    using FutureDelegate::FutureDelegate;

    void setQuery(std::optional<URLParameterMap> query) { m_Query = std::move(query); }

    // The client's callbacks: a finish or a cancel comes before the close,
    // a failure alone.
    void dialogCompleted(const std::string& url);
    void dialogNotCompleted(const std::optional<std::string>& url);
    void dialogClosed(const std::string& dialog);
    void dialogFailed(const std::string& dialog, const ClientError& error);

    int m_ResultType = Result_NotCompleted;
    std::string m_Dialog;
    std::optional<std::string> m_Url;
    std::optional<URLParameterMap> m_Query;
    std::optional<ClientError> m_Error;
};

} // namespace qf::facebook
