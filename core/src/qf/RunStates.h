// What the running game reports about itself so that the host can wait for
// it: a state that holds or not (the lot playing), events that are counted
// (saves written) and where named things stand on the game's view, for a
// host that taps them. Any thread may report or read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // Places on the view, as fractions of its width and height from its top
    // left. The host asks for a name; the game publishes the place of each
    // name asked for as it draws (`shown` false while the thing is not on
    // the view, or not there at all).
    static void AskPlace(const std::string& name);
    static std::vector<std::string> GetAskedPlaces();
    static void SetPlace(const std::string& name, bool shown, float x, float y);
    // True once the game has published the name as shown on the view.
    static bool GetPlace(const std::string& name, float& x, float& y);
    // Whether the thing of a name asked for is free as the player's taps see
    // it (a Zeb free to act, an object with room for a user), published with its
    // place (false for a name the game does not have).
    static void SetIdle(const std::string& name, bool idle);
    static bool IsIdle(const std::string& name);
    // Forgets everything reported, for a second game in one process.
    static void Reset();
};

} // namespace qf
