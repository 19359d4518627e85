// Stand-ins until the social module's sharing lands: nothing is posted and
// no share is logged.
#include "social/FacebookShare.h"

namespace qf::app {

void ShareFacebookPost(const String& text, const CString& imageName, const ShareTelemetryCallback& callback)
{
    // The feed post through the social module comes with the sharing screens.
    (void)text;
    (void)imageName;
    (void)callback;
}

ShareTelemetryCallback FacebookShareTelemetryCallback(const CString& context)
{
    // The share's telemetry event comes with the sharing screens.
    (void)context;
    return [] {};
}

} // namespace qf::app
