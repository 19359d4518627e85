// The client's answer receivers.
#include "facebook/FutureDelegate.h"

namespace qf::facebook {

// The completion is not called, so whoever waits on the future gets no outcome from here. With a
// time-out still set the client is used once more and must be alive.
FutureDelegate::~FutureDelegate()
{
    if (m_Future && m_RequestTimeoutSet && m_Client)
        m_Client->ResetRequestTimeout();
    m_Future.reset();
    m_Callback = nullptr;
}

// Replaces whatever was held without answering it, so callers must see that hasFuture() is false
// first.
void FutureDelegate::setFuture(FutureBase* future, Completion callback)
{
    m_Future = future;
    m_Callback = callback;
}

void FutureDelegate::invokeCallback()
{
    if (!m_Future)
        return;
    // The local reference keeps the future alive through the completion, as m_Future may have held
    // the last one.
    Ref<FutureBase> future = m_Future;
    const Completion callback = m_Callback;
    if (m_RequestTimeoutSet) {
        if (m_Client)
            m_Client->ResetRequestTimeout();
        m_RequestTimeoutSet = false;
    }
    // Cleared before the call; clearing afterwards would wipe out a future the completion has just
    // attached.
    m_Future.reset();
    m_Callback = nullptr;
    if (callback)
        callback(this, future.get());
}

void FutureDelegate::setRequestTimeout(float seconds)
{
    if (!m_Future)
        return;
    if (m_Client)
        m_Client->SetRequestTimeout(seconds);
    // Set even without a client; the answer then only clears the flag.
    m_RequestTimeoutSet = true;
}

void SessionDelegate::loginFinished()
{
    m_ResultType = Result_LoginFinished;
    invokeCallback();
}

// The outcome is stored first because the completion runs inside invokeCallback and reads it from
// the delegate.
void SessionDelegate::loginFailed(int reason)
{
    m_ResultType = Result_LoginFailed;
    m_FailReason = reason;
    invokeCallback();
}

void SessionDelegate::logoutFinished()
{
    m_ResultType = Result_LoggedOut;
    invokeCallback();
}

void SessionDelegate::appResumedNoRedirect()
{
    loginFailed(Fail_ResumedWithoutAnswer);
}

void RequestDelegate::requestLoaded(const GraphRequest& request, std::shared_ptr<const rapidjson::Document> result)
{
    m_ResultType = Result_Loaded;
    m_Request = request;
    // Drops the error of an earlier request, since the delegate is reused.
    m_Error.reset();
    m_Result = std::move(result);
    invokeCallback();
}

void RequestDelegate::requestFailed(const GraphRequest& request, const ClientError& error)
{
    m_ResultType = Result_Failed;
    m_Request = request;
    m_Error = error;
    m_Result.reset();
    invokeCallback();
}

// Only records the outcome; the future stays pending until dialogClosed answers it.
void DialogDelegate::dialogCompleted(const std::string& url)
{
    m_Url = url;
    m_Error.reset();
    std::optional<URLParameterMap> query = ParseURLParameters(url);
    // A result address without parameters did not complete the dialog.
    if (query && !query->empty()) {
        m_ResultType = Result_Completed;
        setQuery(std::move(query));
    } else {
        m_ResultType = Result_NotCompleted;
        setQuery(std::nullopt);
    }
}

void DialogDelegate::dialogNotCompleted(const std::optional<std::string>& url)
{
    m_ResultType = Result_NotCompleted;
    m_Url = url;
    setQuery(std::nullopt);
    m_Error.reset();
}

// Leaves m_ResultType as the preceding call set it.
void DialogDelegate::dialogClosed(const std::string& dialog)
{
    m_Dialog = dialog;
    invokeCallback();
}

void DialogDelegate::dialogFailed(const std::string& dialog, const ClientError& error)
{
    m_ResultType = Result_Failed;
    m_Dialog = dialog;
    m_Url.reset();
    setQuery(std::nullopt);
    m_Error = error;
    invokeCallback();
}

} // namespace qf::facebook
