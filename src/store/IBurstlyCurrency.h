// The ad network's currency service: a balance the player earned by watching
// ads, kept by the service, and a callback it calls on a thread of its own
// choosing whenever the balance changes. The service is an outside component;
// this one keeps a balance that tests set, which calls the callback like the
// service would.
#pragma once

#include <functional>

namespace qf::burstly {

class IBurstlyCurrency {
public:
    using BalanceChangedCallback = std::function<void(int)>;

    static void Init();
    // Drops the callback; nothing is called after Shutdown returns.
    static void Shutdown();
    // Asks the service for the balance in the background (counted).
    static void UpdateBalance();
    static int GetCurrentBalance();
    static void DecreaseBalance(int amount);
    // Replaces the callback (an empty one clears it).
    static void SetBalanceChangedCallback(BalanceChangedCallback callback);

    // Test control: the service reports `balance` on the calling thread, as
    // the service does on its own: the balance changes, then the callback
    // runs with it.
    static void SetBalanceForTest(int balance);
    // Test control: back to no callback, a zero balance and zero counts.
    static void ResetForTest();
    static bool IsInitialised();
    static int GetUpdateBalanceCount();

    IBurstlyCurrency() = delete;
};

} // namespace qf::burstly
