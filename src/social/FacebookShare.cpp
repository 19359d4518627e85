// Stand-ins until the social module's sharing lands: the post is only logged
// as a "share" line and reported as gone out; the social networks' clients
// fill them in.
#include "social/FacebookShare.h"

#include "qf/LogBuffer.h"

namespace qf::app {

void ShareFacebookPost(const String& text, const CString& imageName, const ShareTelemetryCallback& callback)
{
    log::info.GetStream() << "share: facebook \"" << StringToCString(text).c_str() << "\" image \""
                          << imageName.c_str() << "\"\n";
    if (callback)
        callback(true);
}

ShareTelemetryCallback FacebookShareTelemetryCallback(const CString& context)
{
    // The share's telemetry event comes with the social module.
    (void)context;
    return [](bool) {};
}

} // namespace qf::app
