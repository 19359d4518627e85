// The competitions: one per process, made by the application while it loads;
// the scene updates it every game tick, which the competitions work builds
// (until then the update does nothing). It sits in the goals' base so that
// the town-map buildings can open its dialog.
#pragma once

#include "game/Time.h"

#include <cstdint>

namespace qf::app {

class Competitions {
public:
    Competitions() { s_Instance = this; }
    virtual ~Competitions()
    {
        if (s_Instance == this)
            s_Instance = nullptr;
    }
    Competitions(const Competitions&) = delete;
    Competitions& operator=(const Competitions&) = delete;

    // The one the application made; null before.
    static Competitions* GetInstance() { return s_Instance; }

    void Update() {}
    // The length of a competition in seconds: one day.
    static int64_t GetCompetitionDuration() { return Time::GetDayInSecs(); }
    // Opens the competition dialog that fits the current competition; the
    // competitions work builds it (nothing until then).
    virtual void ShowCompetitionDialog() {}
    // The competing person came back: an aborted competition is scheduled
    // again, otherwise its placing is decided; the competitions work builds
    // it (nothing until then).
    virtual void EndCompetition(bool aborted) { (void)aborted; }

private:
    static inline Competitions* s_Instance = nullptr;
};

} // namespace qf::app
