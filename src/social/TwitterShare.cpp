// Stand-ins until the social module's short-message client lands: the
// account comes from the application's properties, a message is only logged
// as a "share" line and reported as sent; the social networks' clients fill
// them in.
#include "social/TwitterShare.h"

#include "notifications/IMessageBoxes.h"
#include "notifications/NotificationType.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "symbols/SymbolConstants.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

bool CanShareTweet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform && !platform->GetApplicationPropertyString(L"TwitterAccount").empty();
}

void ShowNoTwitterDialog()
{
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMessageAtPriority(Symbol("STRING_TWITTER_UNAVAILABLE_TITLE"), Symbol("STRING_TWITTER_UNAVAILABLE"),
                                     Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT), NOTIFICATION_PRIORITY_TOP);
}

void ShareTweet(const String& text, const ShareTelemetryCallback& callback)
{
    log::info.GetStream() << "share: twitter \"" << StringToCString(text).c_str() << "\"\n";
    if (callback)
        callback(true);
}

ShareTelemetryCallback TwitterShareTelemetryCallback(const CString& context)
{
    // The share's telemetry event comes with the social module.
    (void)context;
    return [](bool) {};
}

} // namespace qf::app
