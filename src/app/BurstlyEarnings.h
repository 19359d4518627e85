// The ad network's currency, earned on the offer wall, paid into the
// player's lifestyle points. The currency facade reports a balance on the
// game thread, where the save game is changed.
#pragma once

namespace qf::app {

// The balance-changed callback, on the game thread. The reported number is
// not trusted: the network's balance now is paid, when it is at least 1, a
// save game is loaded and saving is allowed now. The points are added and
// the game saved before the network is told to take the balance back, so
// a crash in between leaves the balance with the network to be paid again
// rather than lost. Otherwise the balance waits with the network.
void DistributeBurstlyEarnings(int balance);

} // namespace qf::app
