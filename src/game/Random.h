// The game's random draws over one seedable linear congruential generator.
// A namespace, which the weighted choice (ChoiceDistribution) joins.
#pragma once

#include <cstdint>

namespace qf::app::Random {

// lo plus a uniform integer in [0, hi - lo); lo when hi is not above lo.
int GetInt(int lo, int hi);
// lo plus a uniform fraction in [0, 1) times (hi - lo), computed in double and
// limited to [lo, hi].
float GetFloat(float lo, float hi);
// A fair coin.
bool GetBool();
// A uniform fraction in [0, 1): never 1.0.
double GetFraction();
// Restarts the sequence; the same seed gives the same draws.
void Seed(uint32_t seed);

} // namespace qf::app::Random
