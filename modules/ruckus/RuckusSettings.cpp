// Where the back-end client's settings come from in the running program: the
// application's property list, which the command line can override.
#include "ruckus/RuckusSettings.h"

#include "qf/Platform.h"

namespace qf::ruckus {

RuckusSettings RuckusSettings::FromApplicationProperties()
{
    RuckusSettings settings;
    // Creating the platform object here would read the property list before
    // the host has said where it is.
    if (Platform::IsInitialized()) {
        CString base = StringToCString(
            Platform::GetPlatform()->GetApplicationPropertyString(StringFromCString(kGameAssetBaseURLKey)));
        settings.m_GameAssetBase.assign(base.data(), base.size());
    }
    return settings;
}

} // namespace qf::ruckus
