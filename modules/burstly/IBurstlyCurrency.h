// The game's facade over the ad network's virtual currency: the balance the
// player earned on the offer wall, kept by the network. The network reports
// a balance to an observer, which hands it to the game thread's queue, so
// the game hears of it on the run-loop thread.
#pragma once

namespace qf::burstly {

class BurstlyCurrencyUpdate;

class IBurstlyCurrency {
public:
    using BalanceChangedCallback = void (*)(int balance);

    // Gives the network the publisher id and a fresh observer (the callback
    // must then be set again).
    static void Init();
    // Before Init nothing is stored.
    static void SetBalanceChangedCallback(BalanceChangedCallback callback);
    // The balance check leaves at the game thread queue's next flush.
    static void UpdateBalance();
    static void UpdateBalanceInternal();
    static int GetCurrentBalance();
    static void DecreaseBalance(int amount);
    // Releases the observer; no report reaches the game afterwards.
    static void Shutdown();
    // Whether an observer is installed (between Init and Shutdown).
    static bool IsInitialised();

    IBurstlyCurrency() = delete;
};

} // namespace qf::burstly
