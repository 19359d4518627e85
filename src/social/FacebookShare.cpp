// The feed post of a reward screen's share and the share telemetry.
#include "social/FacebookShare.h"

#include "game/IGameApplication.h"
#include "network/OnlineManager.h"
#include "qf/LogBuffer.h"
#include "symbols/ZebSymbol.h"
#include "ui/StringHelper.h"
#include "zorb/LogTelemetry.h"

namespace qf::app {

namespace {

// Builds a feed post from the application's share addresses and hands it to the online manager,
// and logs shares that succeeded. The two halves meet only through the callback: a caller can pass
// the one from FacebookShareTelemetryCallback to ShareFacebookPost, and it runs with the ended
// action. This helper widens narrow strings for the telemetry calls.
std::wstring ShareWideOf(const CString& text)
{
    return std::wstring(StringFromCString(text).c_str());
}

} // namespace

void ShareFacebookPost(const String& text, const CString& imageName, const OnlineActionCallback& callback)
{
    log::info.GetStream() << "share: facebook \"" << StringToCString(text).c_str() << "\" image \""
                          << imageName.c_str() << "\"\n";
    // Without an application the link and the picture folder are empty, and the post is still
    // sent.
    IGameApplication* application = GetApplication();
    const CString link = application ? application->GetFacebookShareUrl() : CString();
    const CString base = application ? application->GetFacebookImageBaseUrl() : CString();
    // One headline for every kind of share.
    const String name = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_LEADERBOARD_SHARE_FACEBOOK_TITLE"));
    // Folder and image name are joined with nothing between them, so the folder must bring its own
    // trailing slash.
    OnlineManager::GetInstance().FacebookPost(std::wstring(name.c_str()), std::wstring(text.c_str()), std::wstring(),
                                              std::string(link.c_str()),
                                              std::string(base.c_str()) + imageName.c_str(), callback,
                                              OnlineAction_InteractionMode_Interactive);
}

void ShareTelemetryCallback(const OnlineAction& action, const CString& button, const CString& value)
{
    // Any result other than success logs nothing.
    if (action.GetResult() != OnlineAction_Result_Succeeded)
        return;
    zorb::LogTelemetry(1793, 15, ShareWideOf(button), 15, ShareWideOf(value));
    if (button == CString("BTN_FACEBOOK"))
        zorb::LogTelemetry(80062, 15, L"Wall", 15, ShareWideOf(value));
}

OnlineActionCallback FacebookShareTelemetryCallback(const CString& value)
{
    // The value is captured by copy because the action may end after the caller's string is gone.
    return [value](OnlineAction& action) { ShareTelemetryCallback(action, CString("BTN_FACEBOOK"), value); };
}

} // namespace qf::app
