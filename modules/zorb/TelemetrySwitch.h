// The player's usage-sharing switch of the platform SDK: the negation of the
// core's telemetry opt-out, on until the player turns it off.
#pragma once

namespace qf::zorb {

bool IsTelemetryEnabled();
// Any thread may call either; they reach the core directly.
void SetTelemetryEnabled(bool enabled);

} // namespace qf::zorb
