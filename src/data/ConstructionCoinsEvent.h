// The game's answer to whether the timed construction-coins event runs: the
// test that prices and rewards in the third currency ask through
// CurrencyValue, installed by the application at start-up.
#pragma once

namespace qf::app {

// True when the clock is not waiting for the server's time and the trigger
// EVENT_CONSTRUCTION_COINS_TIMED is active.
bool IsConstructionCoinsEventRunning();

} // namespace qf::app
