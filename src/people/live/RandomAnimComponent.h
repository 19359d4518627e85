// The state of a person's random-animation phase: the variation it chose
// last, the one its partner drew, and the postures waiting to be taken
// before the variation plays.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class Phase;

class RandomAnimComponent {
public:
    // Whether the chosen variation of the phase blends into the next one;
    // one that does not is played out to its end first.
    bool IsBlending(const Phase& phase) const;

    // The index plus one of the last chosen variation (0 for none), and of
    // the partner's own draw.
    int m_Index = 0;
    int m_PartnerIndex = 0;
    Symbol m_PendingPosture;
    Symbol m_PendingPartnerPosture;
};

} // namespace qf::app
