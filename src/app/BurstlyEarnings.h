// The ad network's currency, earned by watching ads, paid into the player's
// lifestyle points. The currency service reports a changed balance on a
// thread of its own; the payment changes the save game, so it is handed to
// the game thread's future queue and made there.
#pragma once

namespace qf {
class FutureQueue;
}

namespace qf::app {

// The currency service's balance-changed callback, on any thread: hands the
// payment to the installed queue. Without a queue the balance stays with the
// service, to be paid on a later change.
void DistributeBurstlyEarnings(int balance);
// The game thread's queue that payments are handed to (null: none). The
// application installs its own at start-up and withdraws it before the queue
// goes.
void SetBurstlyEarningsQueue(FutureQueue* queue);
// On the game thread: when the service holds at least 1 and a save game is
// loaded, adds the balance to the lifestyle points, takes it from the
// service and asks the layer host for a save when safe. Otherwise nothing
// changes.
void PayBurstlyEarnings();

} // namespace qf::app
