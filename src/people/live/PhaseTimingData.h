// The phase-timing table: for each phase id, how the phase's length is
// found (an animation's length, the person's situation, a stored value, or
// no time at all). One per process, made while the game loads its data and
// filled from "/published/data/phase_timings.sb".
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class PhaseTimingData {
public:
    struct Timing {
        // ANIMATION, CODE, INSTANTANEOUS or VALUE.
        Symbol m_Type;
        // For ANIMATION only.
        Symbol m_Animation;
        // For VALUE only.
        int32_t m_Value = 0;
    };

    // Adds the "phases" of the database at the path; a later entry for a
    // phase replaces an earlier one. Entries of another type are skipped,
    // and a database that does not load changes nothing.
    void AddDatabase(const CString& path);

    // The phase's timing type; INSTANTANEOUS for a phase without entry.
    Symbol GetTimingType(const Symbol& phaseId) const;
    // The entry's animation when its type is ANIMATION, else empty.
    Symbol GetTimingAnimation(const Symbol& phaseId) const;

    // The game's table; null until the data loading makes it.
    static PhaseTimingData* m_Instance;

private:
    vnstl::hash_map<Symbol, Timing> m_Timings;
};

} // namespace qf::app
