// Renews the identity auth token before it runs out: a one-shot timer on the
// main loop, reset with each new token, that starts the renewal chain when a
// user is logged in, an encrypted login token is kept and no log-in runs.
#pragma once

#include "qf/MainThreadQueue.h"

#include <optional>

namespace zorb {

class AuthTokenRenewer {
public:
    // One minute before the token's 1,200 seconds are up.
    static constexpr double kRenewAfterSeconds = 1140.0;

    ~AuthTokenRenewer() { stopTimer(); }

    // Stops any running timer and schedules one that fires
    // renewTimerExpired after `seconds`.
    void resetTimerWithInterval(double seconds);
    void resetTimer() { resetTimerWithInterval(kRenewAfterSeconds); }
    void stopTimer();
    void renewTimerExpired();
    bool isTimerRunning() const;

    // The shared instance's forms: the two resets make it when there is
    // none; the stop releases it.
    static void ResetTimer();
    static void ResetTimerWithInterval(double seconds);
    static void StopTimer();

    std::optional<qf::MainThreadQueue::TimerId> mRenewAuthTokenTimer;
};

// The shared renewer; null until a reset makes it and after a stop.
extern AuthTokenRenewer* g_AuthTokenRenewer;

} // namespace zorb
