// The usage-sharing switch, one flag for the process.
#include "zorb/TelemetrySwitch.h"

#include <atomic>

namespace qf::zorb {

namespace {
std::atomic<bool> s_TelemetryEnabled { true };
} // namespace

bool IsTelemetryEnabled()
{
    return s_TelemetryEnabled.load();
}

void SetTelemetryEnabled(bool enabled)
{
    s_TelemetryEnabled.store(enabled);
}

} // namespace qf::zorb
