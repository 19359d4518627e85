// Where the back-end client's settings come from in the running program: the
// application's property list, which the command line can override.
#include "ruckus/RuckusSettings.h"

#include "zorb/ServerSettings.h"

namespace qf::ruckus {

RuckusSettings RuckusSettings::FromApplicationProperties()
{
    RuckusSettings settings;
    settings.m_GameAssetBase = zorb::GetGameAssetBaseURL();
    return settings;
}

} // namespace qf::ruckus
