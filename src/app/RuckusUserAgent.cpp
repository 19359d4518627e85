// The back-end user agent, formatted as wide text and kept narrow.
#include "app/RuckusUserAgent.h"

#include "qf/Format.h"
#include "qf/Platform.h"

namespace qf::app {

CString BuildRuckusUserAgent()
{
    Platform* platform = Platform::GetPlatform();
    if (!platform)
        return CString();
    const int deviceType = int(platform->GetPhysicalDeviceType());
    return StringToCString(Format(String(L"{0}/{1} {2}/{3} ({4})"), String(L"Larkwood"),
                                  platform->GetApplicationVersion(), deviceType, platform->GetDeviceVersion(),
                                  platform->GetPhysicalName()));
}

} // namespace qf::app
