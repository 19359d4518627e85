/*
 * Schedules the token renewal and starts its chain when the timer fires. A reset replaces any
 * pending timer, so at most one is pending per renewer. On expiry the log-in state is checked, and
 * a renewal chain is handed to the chain manager with its done and error events. Nothing here
 * schedules again after an expiry; that takes another reset.
 */
#include "zorb/core/AuthTokenRenewer.h"

#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/KotanUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbSocial.h"

#include <memory>

namespace zorb {

AuthTokenRenewer* g_AuthTokenRenewer = nullptr;

void AuthTokenRenewer::resetTimerWithInterval(double seconds)
{
    stopTimer();
    mRenewAuthTokenTimer = qf::MainThreadQueue::Get().AddTimer(seconds, false, [this] {
        // The timer has fired, so its id is dropped before the work starts and a later stopTimer
        // has nothing stale to cancel.
        mRenewAuthTokenTimer.reset();
        renewTimerExpired();
    });
}

void AuthTokenRenewer::stopTimer()
{
    if (mRenewAuthTokenTimer)
        qf::MainThreadQueue::Get().CancelTimer(*mRenewAuthTokenTimer);
    mRenewAuthTokenTimer.reset();
}

bool AuthTokenRenewer::isTimerRunning() const
{
    return mRenewAuthTokenTimer && qf::MainThreadQueue::Get().IsTimerValid(*mRenewAuthTokenTimer);
}

void AuthTokenRenewer::renewTimerExpired()
{
    const std::optional<std::string> token = ZorbSocial().encryptedToken();
    if (!g_LoggedIn || !token || token->empty() || IsLoggingIn())
        return;
    auto chain = std::make_unique<CRRenewAuthToken>();
    chain->initWithConfluoId(mtxUserInfo().m_VNUID, *token);
    chain->initOriginalRequestId(-1, Event_RenewAuthTokenDone, Event_RenewAuthTokenError);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
}

void AuthTokenRenewer::ResetTimer()
{
    ResetTimerWithInterval(kRenewAfterSeconds);
}

void AuthTokenRenewer::ResetTimerWithInterval(double seconds)
{
    if (!g_AuthTokenRenewer)
        g_AuthTokenRenewer = new AuthTokenRenewer();
    g_AuthTokenRenewer->resetTimerWithInterval(seconds);
}

void AuthTokenRenewer::StopTimer()
{
    // The destructor cancels the timer, whose callback holds this object's pointer. Deleting null
    // does nothing, so stopping twice is fine.
    delete g_AuthTokenRenewer;
    g_AuthTokenRenewer = nullptr;
}

} // namespace zorb
