// Decay rates of a motive by object type.
#include "savegame/Motive.h"

namespace qf::app {

float Motive::GetDecayRate(const Symbol& typeId) const
{
    const auto found = m_DecayRates.find(typeId);
    return found == m_DecayRates.end() ? 0.0f : found->second;
}

} // namespace qf::app
