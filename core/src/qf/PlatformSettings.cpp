// The process's platform settings.
#include "qf/PlatformSettings.h"

namespace qf {

PlatformSettings& PlatformSettings::Get()
{
    // Never destroyed: the platform may read it while the process exits.
    static PlatformSettings* s_Settings = new PlatformSettings;
    return *s_Settings;
}

} // namespace qf
