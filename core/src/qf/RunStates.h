// What the running game reports about itself so that the host can wait for
// it: a state that holds or not (the lot playing) and events that are
// counted (saves written). Any thread may report or read.
#pragma once

#include <cstdint>

namespace qf {

class RunStates {
public:
    // States that come and go.
    enum State : int {
        // The game scene plays on a lot and takes the player's taps: no
        // loading, fade, game-mode change or wait for the back-end's time.
        kLotPlaying,
        kStateCount,
    };
    // Events, counted from the start of the process.
    enum Counted : int {
        // The save game was written completely to disk.
        kSaveWritten,
        kCountedCount,
    };

    static void Set(State state, bool holds);
    static bool Holds(State state);
    static void Count(Counted event);
    static uint64_t GetCount(Counted event);
    // Forgets everything reported, for a second game in one process.
    static void Reset();
};

} // namespace qf
