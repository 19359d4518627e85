// The short message of a reward screen's share and the notice when none can
// go out.
#include "social/TwitterShare.h"

#include "game/IGameApplication.h"
#include "network/OnlineManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/NotificationType.h"
#include "qf/LogBuffer.h"
#include "symbols/SymbolConstants.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

// Hands tweets to the online manager and tells the player when none can go out. CanShareTweet asks
// only about availability; ShowNoTwitterDialog then asks about support to pick between its two
// reasons. ShareTweet makes neither check, so the answer is needed beforehand.
bool CanShareTweet()
{
    return OnlineManager::GetInstance().IsTwitterAvailable();
}

void ShowNoTwitterDialog()
{
    const char* body = OnlineManager::GetInstance().IsTwitterSupported() ? "STRING_ONLINE_TWITTER_UNAVAILABLE"
                                                                         : "STRING_ONLINE_TWITTER_UNSUPPORTED";
    // Without message boxes the notice is dropped.
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowMessageAtPriority(Symbol("STRING_ONLINE_HEADER_TWEET"), Symbol(body),
                                     Symbol(SOUND_UI_GENERIC_SELECTITEM), NOTIFICATION_PRIORITY_TOP);
}

void ShareTweet(const String& text, const OnlineActionCallback& callback)
{
    log::info.GetStream() << "share: twitter \"" << StringToCString(text).c_str() << "\"\n";
    IGameApplication* application = GetApplication();
    // With no application the link is empty, and the tweet is still handed over.
    const CString link = application ? application->GetTwitterShareUrl() : CString();
    OnlineManager::GetInstance().Tweet(std::wstring(text.c_str()), std::string(link.c_str()), callback,
                                       OnlineAction_InteractionMode_Interactive);
}

OnlineActionCallback TwitterShareTelemetryCallback(const CString& value)
{
    // The value is captured by copy, since the callback outlives this call.
    return [value](OnlineAction& action) { ShareTelemetryCallback(action, CString("BTN_TWITTER"), value); };
}

} // namespace qf::app
