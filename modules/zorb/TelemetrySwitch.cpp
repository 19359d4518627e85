// The usage-sharing switch over the core's opt-out.
#include "zorb/TelemetrySwitch.h"

#include "zorb/core/ContentRequests.h"

namespace qf::zorb {

bool IsTelemetryEnabled()
{
    return !::zorb::GetLoggingDisable();
}

void SetTelemetryEnabled(bool enabled)
{
    ::zorb::SetLoggingDisable(!enabled);
}

} // namespace qf::zorb
