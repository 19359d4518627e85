// The player's usage-sharing switch of the platform SDK: on until the player
// turns it off. The SDK's settings work keeps it with the rest of its
// settings; until then it lasts for the run.
#pragma once

namespace qf::zorb {

bool IsTelemetryEnabled();
// Any thread may call either.
void SetTelemetryEnabled(bool enabled);

} // namespace qf::zorb
