// The daily competitions as the people and the placed objects reach them: the
// venue's dialog, the end of the entrant's stay, the time left, and the
// definitions. The live competitions register themselves at start-up; until
// then (and in programs without them) GetInstance is null.
#pragma once

#include "game/Time.h"

#include <cstdint>

namespace qf::app {

class Symbol;
struct Competition;

class ICompetitions {
public:
    ICompetitions(const ICompetitions&) = delete;
    ICompetitions& operator=(const ICompetitions&) = delete;

    // The registered competitions; null while there are none.
    static ICompetitions* GetInstance() { return s_Instance; }

    // The player opened the venue: the dialog that fits the competition's
    // state, or the pending result with its rewards.
    virtual void ShowCompetitionDialog() = 0;
    // The entrant's stay at the venue ended; `cancelled` when it was cut
    // short, which gives no place.
    virtual void EndCompetition(bool cancelled) = 0;
    // Milliseconds left of the running competition; 0 when none runs.
    virtual int64_t GetTimeToCompetitionEnd() const = 0;
    // The start dialog chose the Zeb: it goes to the venue for a day.
    virtual void StartCompetition(const Symbol& competition, const Symbol& zebId) = 0;
    // The first competition of that id, or null.
    virtual const Competition* GetCompetition(const Symbol& id) const = 0;

    // The length of a competition in seconds: one day.
    static int64_t GetCompetitionDuration() { return Time::GetDayInSecs(); }

protected:
    // Registers itself (the latest made wins) ...
    ICompetitions() { s_Instance = this; }
    // ... and stops being registered when it still is.
    virtual ~ICompetitions()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }

private:
    static inline ICompetitions* s_Instance = nullptr;
};

} // namespace qf::app
