// The random-animation state's reading of its phase.
#include "people/live/RandomAnimComponent.h"

#include "definitions/Phase.h"

namespace qf::app {

bool RandomAnimComponent::IsBlending(const Phase& phase) const
{
    // The stored number is the chosen index plus one; without a choice the
    // phase's fallback variation answers.
    return phase.GetAnimVariation(m_Index - 1).m_MagicBlending;
}

} // namespace qf::app
