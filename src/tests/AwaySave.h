// The dev save of the starter household left alone for a day: where the build
// writes it and the times it was made for, shared by its maker, the catch-up
// tests and the catch-up benchmark.
#pragma once

#include <cstdint>

namespace zt {

// The device time the save is opened at (a Tuesday, 09:00 UTC), and how long
// before it everybody in it was last brought up to date.
constexpr int64_t kAwaySaveNowUTC = 1709629200;
constexpr int64_t kAwaySaveAwaySeconds = 86400;
// The people's shared "last_update_time", in milliseconds.
constexpr int64_t kAwaySaveLastUpdateMs = (kAwaySaveNowUTC - kAwaySaveAwaySeconds) * 1000;
// The lot they are in.
constexpr const char* kAwaySaveLot = "HOUSE_PLAYER_HOME";

} // namespace zt
