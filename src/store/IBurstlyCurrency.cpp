// The currency service's stand-in: the balance is atomic and the callback is
// guarded, as the service calls in from another thread.
#include "store/IBurstlyCurrency.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace qf::burstly {

namespace {
std::atomic<int> s_CurrencyBalance { 0 };
std::atomic<bool> s_CurrencyInitialised { false };
std::atomic<int> s_CurrencyUpdateCount { 0 };
std::mutex s_CurrencyCallbackLock;
IBurstlyCurrency::BalanceChangedCallback s_CurrencyCallback;

IBurstlyCurrency::BalanceChangedCallback CopyCurrencyCallback()
{
    // The result is copied before the guard releases the lock, so the caller can run its copy even
    // if another thread replaces the callback meanwhile.
    std::lock_guard<std::mutex> guard(s_CurrencyCallbackLock);
    return s_CurrencyCallback;
}
} // namespace

void IBurstlyCurrency::Init()
{
    s_CurrencyInitialised.store(true);
}

void IBurstlyCurrency::Shutdown()
{
    s_CurrencyInitialised.store(false);
    SetBalanceChangedCallback({});
}

void IBurstlyCurrency::UpdateBalance()
{
    s_CurrencyUpdateCount.fetch_add(1);
}

int IBurstlyCurrency::GetCurrentBalance()
{
    return s_CurrencyBalance.load();
}

void IBurstlyCurrency::DecreaseBalance(int amount)
{
    // Changes the number without running the callback, and has no floor: a balance of 2 less 5
    // leaves -3.
    s_CurrencyBalance.fetch_sub(amount);
}

void IBurstlyCurrency::SetBalanceChangedCallback(BalanceChangedCallback callback)
{
    std::lock_guard<std::mutex> guard(s_CurrencyCallbackLock);
    // After the swap the parameter holds the old callback, which is destroyed only after the guard
    // has released the lock. Destructors of whatever it captured therefore never run under the
    // lock.
    std::swap(s_CurrencyCallback, callback);
}

void IBurstlyCurrency::SetBalanceForTest(int balance)
{
    // Stored before the callback is copied and run, so a callback that asks for the current
    // balance does not get the one from before this report.
    s_CurrencyBalance.store(balance);
    // Called outside the lock: the callback may set another one.
    if (BalanceChangedCallback callback = CopyCurrencyCallback())
        callback(balance);
}

void IBurstlyCurrency::ResetForTest()
{
    SetBalanceChangedCallback({});
    s_CurrencyBalance.store(0);
    s_CurrencyInitialised.store(false);
    s_CurrencyUpdateCount.store(0);
}

bool IBurstlyCurrency::IsInitialised()
{
    return s_CurrencyInitialised.load();
}

int IBurstlyCurrency::GetUpdateBalanceCount()
{
    return s_CurrencyUpdateCount.load();
}

} // namespace qf::burstly
