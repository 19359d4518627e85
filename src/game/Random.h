// The game's static random draws, from one generator shared by every thread
// that draws. `GetInt` excludes its upper end (the application's `Rand`
// includes it); each caller uses the one it needs.
#pragma once

#include "game/RandomGenerator.h"

#include <cstdint>

namespace qf::app::Random {

// Seeded from the clock when the program's static objects are made.
extern RandomGenerator s_Rng;

// low + a uniform value below high - low: high is never returned. One step
// always, also when there is no range (then low).
int GetInt(int low, int high);
// 0 to 99.
int GetPercent();
// low + u * (high - low) for a fraction u in [0, 1], computed in double and
// limited to [low, high]; then made a float.
float GetFloat(float low, float high);
// Bit 47 of one step's value.
bool GetBool();
// Restarts the sequence (the generator's seed rules); the same seed gives
// the same draws.
void Seed(uint32_t seed);

} // namespace qf::app::Random
